#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The sizes the app's window may take. The picture inside it (the editor) keeps
// its own limits and fixed ratio, and the whole window, decoration included,
// stays within the screen's usable area. One rule serves every way a size can
// arrive: a drag of an edge or corner, a window manager, a script. Sizes are
// chosen from the picture's height, its width following by rounding, so any
// result passed in again comes back unchanged.
class WindowSizeGuard
{
public:
    struct PictureLimits
    {
        int minimumWidth, minimumHeight, maximumWidth, maximumHeight;
        double aspectRatio; // width / height
    };

    // The edges a drag moves; none for a size set from outside the window.
    struct DraggedEdges
    {
        bool top = false, left = false, bottom = false, right = false;
    };

    // decoration: what the window adds around the picture (frame, title bar,
    // the wrapper's notification strip). usableArea: the screen less panels.
    WindowSizeGuard (PictureLimits limits, juce::BorderSize<int> decoration, juce::Rectangle<int> usableArea);

    // The window bounds to use instead of REQUESTED. A drag keeps the edges it
    // does not move and stops growing at the edge of the usable area; a size
    // from outside gets the largest picture that fits in it. A window whose
    // size changes from PREVIOUS without a drag is moved back inside the usable
    // area; a plain move keeps the position it was given.
    juce::Rectangle<int> constrain (juce::Rectangle<int> requested, juce::Rectangle<int> previous, DraggedEdges edges) const;

    // The picture inside a window of these bounds.
    juce::Rectangle<int> pictureIn (juce::Rectangle<int> window) const { return decoration.subtractedFrom (window); }

private:
    int widthForHeight (int height) const;
    int tallestHeightWithin (int width) const;

    PictureLimits limits;
    juce::BorderSize<int> decoration;
    juce::Rectangle<int> usableArea;
    int minimumHeight, maximumHeight;
};
