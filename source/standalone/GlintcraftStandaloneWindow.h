#pragma once

#include "StandaloneWrapper.h"
#include "WindowSizeGuard.h"

#include <functional>
#include <optional>

// JUCE's standalone window, holding its size to the editor's limits and ratio
// and to the screen, whoever sets the size: a drag of its edges goes through
// the guard before it happens, window managers get the limits as size hints,
// and a size set from outside (a window manager that ignores the hints, a
// script) is replaced as soon as it arrives, so the picture is never cropped.
// Its own buttons take no keyboard focus either.
class GlintcraftStandaloneWindow : public juce::StandaloneFilterWindow,
                                   private juce::AsyncUpdater
{
public:
    GlintcraftStandaloneWindow (const juce::String& title, juce::Colour backgroundColour,
                                std::unique_ptr<juce::StandalonePluginHolder> pluginHolder);
    ~GlintcraftStandaloneWindow() override;

    void resized() override;
    void moved() override;
    void closeButtonPressed() override;

    // What the close button does instead of quitting the app, when set.
    std::function<void()> onCloseButton;

private:
    class SizeConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        explicit SizeConstrainer (GlintcraftStandaloneWindow& windowToGuard) : window (windowToGuard) {}

        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                          bool stretchingTop, bool stretchingLeft, bool stretchingBottom, bool stretchingRight) override;

    private:
        GlintcraftStandaloneWindow& window;
    };

    // Works on the window's outer bounds, the window manager's frame included.
    std::optional<WindowSizeGuard> makeSizeGuard();
    void limitEditorCornerToScreen (const WindowSizeGuard& guard, juce::AudioProcessorEditor& editor);
    juce::BorderSize<int> nativeFrame() const;
    juce::Rectangle<int> outerBounds() const { return nativeFrame().addedTo (getBounds()); }

    void handleAsyncUpdate() override;

    SizeConstrainer sizeConstrainer { *this };

    // The editor's own limits, read before the corner handle's maximum is
    // lowered to fit the screen; "Reset to default state" brings a new editor.
    const juce::AudioProcessorEditor* limitedEditor = nullptr;
    WindowSizeGuard::PictureLimits editorLimits {};

    // A window manager that insists on its own size would otherwise be answered forever.
    static constexpr int maximumCorrectionsInARow = 3;
    int correctionsInARow = 0;
};
