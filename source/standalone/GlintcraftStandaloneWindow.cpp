#include "GlintcraftStandaloneWindow.h"

GlintcraftStandaloneWindow::GlintcraftStandaloneWindow (const juce::String& title, juce::Colour backgroundColour,
                                                        std::unique_ptr<juce::StandalonePluginHolder> holder)
    : StandaloneFilterWindow (title, backgroundColour, std::move (holder))
{
    // Options, minimise and close: a key pressed after clicking one of them
    // must not press it again.
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setWantsKeyboardFocus (false);

    setConstrainer (&sizeConstrainer);
    // The wrapper placed the window before the guard was in: a screen smaller
    // than the editor's default size shrinks it now.
    triggerAsyncUpdate();
}

GlintcraftStandaloneWindow::~GlintcraftStandaloneWindow()
{
    cancelPendingUpdate();
    setConstrainer (nullptr);
}

void GlintcraftStandaloneWindow::resized()
{
    const auto guard = makeSizeGuard();
    const auto outer = outerBounds();

    // A size outside the rules came from outside the window. Laying the editor
    // out for it would be wasted, and worse: JUCE would fit the editor and the
    // window to it while handling the window system's report, without sending
    // the new size back, leaving a cropped picture. The update replaces it.
    if (guard.has_value() && correctionsInARow < maximumCorrectionsInARow
        && guard->constrain (outer, outer, {}).withZeroOrigin() != outer.withZeroOrigin())
    {
        triggerAsyncUpdate();
        return;
    }

    // Before the layout: the editor must fit the new size, which may lie
    // beyond the corner handle's last maximum.
    if (guard.has_value())
        if (auto* editor = getAudioProcessor()->getActiveEditor())
            limitEditorCornerToScreen (*guard, *editor);

    StandaloneFilterWindow::resized();
    triggerAsyncUpdate();
}

void GlintcraftStandaloneWindow::moved()
{
    StandaloneFilterWindow::moved();
    // The room left for the corner handle changes with the position.
    triggerAsyncUpdate();
}

void GlintcraftStandaloneWindow::closeButtonPressed()
{
    if (onCloseButton != nullptr)
        onCloseButton();
    else
        StandaloneFilterWindow::closeButtonPressed();
}

void GlintcraftStandaloneWindow::handleAsyncUpdate()
{
    const auto guard = makeSizeGuard();
    if (! guard.has_value())
        return;

    // As size hints: the smallest window, and the largest this screen holds.
    const auto smallest = guard->constrain ({ 0, 0, 1, 1 }, {}, {});
    const auto largest = guard->constrain ({ 0, 0, 1 << 20, 1 << 20 }, {}, {});
    sizeConstrainer.setSizeLimits (smallest.getWidth(), smallest.getHeight(), largest.getWidth(), largest.getHeight());

    const auto outer = outerBounds();
    const auto wanted = guard->constrain (outer, {}, {});

    if (wanted == outer)
    {
        correctionsInARow = 0;

        if (auto* editor = getAudioProcessor()->getActiveEditor())
            limitEditorCornerToScreen (*guard, *editor);

        return;
    }

    if (correctionsInARow < maximumCorrectionsInARow)
    {
        ++correctionsInARow;
        setBounds (nativeFrame().subtractedFrom (wanted));
    }
}

juce::BorderSize<int> GlintcraftStandaloneWindow::nativeFrame() const
{
    if (auto* peer = getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;

    return {};
}

void GlintcraftStandaloneWindow::limitEditorCornerToScreen (const WindowSizeGuard& guard, juce::AudioProcessorEditor& editor)
{
    // The editor's corner handle resizes the editor within the editor's own
    // limits, which know nothing of the screen. Its maximum becomes the largest
    // picture that fits between the window's top left and the screen's far
    // edges, but never less than the picture the window holds now.
    const auto outer = outerBounds();
    const auto dragFar = outer.withSize (1 << 20, 1 << 20);
    const auto largest = guard.pictureIn (guard.constrain (dragFar, outer, { false, false, true, true }));

    const auto current = guard.pictureIn (outer);

    editor.getConstrainer()->setSizeLimits (editorLimits.minimumWidth, editorLimits.minimumHeight,
                                            juce::jmax (largest.getWidth(), current.getWidth()),
                                            juce::jmax (largest.getHeight(), current.getHeight()));
}

std::optional<WindowSizeGuard> GlintcraftStandaloneWindow::makeSizeGuard()
{
    auto* processor = getAudioProcessor();
    auto* editor = processor != nullptr ? processor->getActiveEditor() : nullptr;
    auto* content = getContentComponent();
    const auto* constrainer = editor != nullptr ? editor->getConstrainer() : nullptr;

    if (constrainer == nullptr || content == nullptr || constrainer->getFixedAspectRatio() <= 0.0)
        return {};

    if (editor != limitedEditor)
    {
        limitedEditor = editor;
        editorLimits = { constrainer->getMinimumWidth(), constrainer->getMinimumHeight(), constrainer->getMaximumWidth(),
                         constrainer->getMaximumHeight(), constrainer->getFixedAspectRatio() };
    }

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    if (display == nullptr)
        return {};

    // Around the editor: the frame, the title bar and border, and the strip the
    // wrapper shows above the editor while audio input is muted. The wrapper
    // keeps its content the editor's size plus that strip; measured from the
    // two sizes, the strip is right even before a new window size is laid out.
    const juce::BorderSize<int> strip { content->getHeight() - editor->getHeight(), content->getWidth() - editor->getWidth(), 0, 0 };
    const auto decoration = nativeFrame().addedTo (getContentComponentBorder()).addedTo (strip);

    return WindowSizeGuard (editorLimits, decoration, display->userArea);
}

void GlintcraftStandaloneWindow::SizeConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                                               const juce::Rectangle<int>&, bool stretchingTop, bool stretchingLeft,
                                                               bool stretchingBottom, bool stretchingRight)
{
    if (const auto guard = window.makeSizeGuard())
        bounds = guard->constrain (bounds, previous, { stretchingTop, stretchingLeft, stretchingBottom, stretchingRight });
}
