#include "WindowSizeGuard.h"

WindowSizeGuard::WindowSizeGuard (PictureLimits pictureLimits, juce::BorderSize<int> windowDecoration, juce::Rectangle<int> usable)
    : limits (pictureLimits), decoration (windowDecoration), usableArea (usable)
{
    // The limits as heights whose rounded widths also keep the width limits:
    // 656 x 500 is not quite at 820:626, so the smallest picture is 656 x 501.
    minimumHeight = juce::jmax (limits.minimumHeight, 1);
    while (widthForHeight (minimumHeight) < limits.minimumWidth)
        ++minimumHeight;

    maximumHeight = juce::jmax (minimumHeight, juce::jmin (limits.maximumHeight, tallestHeightWithin (limits.maximumWidth)));
}

int WindowSizeGuard::widthForHeight (int height) const
{
    return juce::roundToInt (height * limits.aspectRatio);
}

int WindowSizeGuard::tallestHeightWithin (int width) const
{
    if (width <= 0)
        return 0;

    auto height = (int) (width / limits.aspectRatio) + 1;
    while (height > 0 && widthForHeight (height) > width)
        --height;

    return height;
}

juce::Rectangle<int> WindowSizeGuard::constrain (juce::Rectangle<int> requested, juce::Rectangle<int> previous, DraggedEdges edges) const
{
    const bool horizontal = edges.left || edges.right;
    const bool vertical = edges.top || edges.bottom;
    const bool dragging = horizontal || vertical;

    // A drag keeps its fixed edges where they are, so only the space beyond
    // them is free; any other size may use the whole usable area.
    auto spaceWidth = usableArea.getWidth();
    auto spaceHeight = usableArea.getHeight();
    if (dragging)
    {
        const auto freeWidth = edges.left ? requested.getRight() - usableArea.getX() : usableArea.getRight() - requested.getX();
        const auto freeHeight = edges.top ? requested.getBottom() - usableArea.getY() : usableArea.getBottom() - requested.getY();
        spaceWidth = juce::jmin (spaceWidth, freeWidth);
        spaceHeight = juce::jmin (spaceHeight, freeHeight);
    }

    const auto screenHeight = juce::jmin (tallestHeightWithin (spaceWidth - decoration.getLeftAndRight()),
                                          spaceHeight - decoration.getTopAndBottom());
    // Never below the smallest picture, even on a screen too small for it: a
    // window that reaches past the screen still shows all of its picture.
    const auto largestHeight = juce::jlimit (minimumHeight, maximumHeight, screenHeight);

    const auto picture = decoration.subtractedFrom (requested);
    const auto heightFollowingWidth = tallestHeightWithin (picture.getWidth());

    int height;
    if (vertical && ! horizontal)
        height = picture.getHeight();
    else if (horizontal && ! vertical)
        height = heightFollowingWidth;
    else if (dragging) // a corner: the edge that moved furthest leads
        height = juce::jmax (picture.getHeight(), heightFollowingWidth);
    else // from outside: the largest picture that fits in the size asked for
        height = juce::jmin (picture.getHeight(), heightFollowingWidth);

    height = juce::jlimit (minimumHeight, largestHeight, height);

    const auto width = widthForHeight (height) + decoration.getLeftAndRight();
    const auto windowHeight = height + decoration.getTopAndBottom();

    juce::Rectangle<int> result { edges.left ? requested.getRight() - width : requested.getX(),
                                  edges.top ? requested.getBottom() - windowHeight : requested.getY(),
                                  width, windowHeight };

    if (! dragging && result.withZeroOrigin() != previous.withZeroOrigin())
    {
        // Where the window is larger than the area, its top left stays visible.
        const auto rightmost = juce::jmax (usableArea.getX(), usableArea.getRight() - width);
        const auto lowest = juce::jmax (usableArea.getY(), usableArea.getBottom() - windowHeight);
        result.setPosition (juce::jlimit (usableArea.getX(), rightmost, result.getX()),
                            juce::jlimit (usableArea.getY(), lowest, result.getY()));
    }

    return result;
}
