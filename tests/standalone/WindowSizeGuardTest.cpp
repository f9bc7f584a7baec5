/*
 * Checks WindowSizeGuard::constrain. It takes a requested window, the window before it and the
 * edges being dragged. It returns a window whose picture, the window less its decoration, keeps
 * the 820 : 626 ratio within the size limits and fits the screen. Each expected picture width is
 * the rounded product of its height and the ratio, so an answer fed back in must come out
 * unchanged.
 */
#include "standalone/WindowSizeGuard.h"

#include <gtest/gtest.h>

namespace
{
// The helper below reads these as a picture width of 656 to 1640 and a height of 500 to 1252, at a
// ratio of 820 / 626; since 500 × 820 / 626 rounds to 655, the smallest picture on the ratio is
// 656 × 501.
const WindowSizeGuard::PictureLimits editorLimits { 656, 500, 1640, 1252, 820.0 / 626.0 };
const juce::Rectangle<int> screen { 0, 0, 1920, 1080 };
const juce::BorderSize<int> noDecoration {};
// A title bar and the muted-input strip above the picture, a thin border around.
const juce::BorderSize<int> wrapperDecoration { 64, 4, 4, 4 };

// No edge is dragged: the size is set from outside rather than by the mouse.
const WindowSizeGuard::DraggedEdges fromOutside {};

std::string describe (juce::Rectangle<int> r)
{
    return r.toString().toStdString();
}

void expectPictureAtTheRatioWithinTheLimits (juce::Rectangle<int> window, juce::BorderSize<int> decoration)
{
    const auto picture = decoration.subtractedFrom (window);
    EXPECT_GE (picture.getWidth(), 656) << describe (window);
    EXPECT_LE (picture.getWidth(), 1640) << describe (window);
    EXPECT_GE (picture.getHeight(), 500) << describe (window);
    EXPECT_LE (picture.getHeight(), 1252) << describe (window);
    // For example, a picture 700 high must be 917 wide, since 700 × 820 / 626 = 916.9, rounded up.
    EXPECT_EQ (picture.getWidth(), juce::roundToInt (picture.getHeight() * 820.0 / 626.0)) << describe (window);
}
} // namespace

TEST (WindowSizeGuard, ASizeFromOutsideGetsTheLargestPictureThatFitsInIt)
{
    struct Case
    {
        const char* what;
        juce::Rectangle<int> screen, requested;
        juce::BorderSize<int> decoration;
        juce::Rectangle<int> expected;
    };

    // With decoration, a 1400 × 700 request leaves a picture 632 high (700 − 64 − 4), 828 wide,
    // plus 8 of border gives 836; on the 1080 screen a huge request is cut to height 1080 and
    // width 1415 and moved up to y 0.
    const Case cases[] = {
        { "the reference size stays", screen, { 10, 10, 820, 626 }, noDecoration, { 10, 10, 820, 626 } },
        { "too wide: the height decides", screen, { 10, 10, 1400, 700 }, noDecoration, { 10, 10, 917, 700 } },
        { "too tall: the width decides", screen, { 10, 10, 900, 1000 }, noDecoration, { 10, 10, 900, 687 } },
        { "too small: the smallest picture", screen, { 10, 10, 300, 200 }, noDecoration, { 10, 10, 656, 501 } },
        { "huge: as large as the screen allows, moved into it", screen, { 10, 10, 3000, 3000 }, noDecoration,
          { 10, 0, 1415, 1080 } },
        { "huge on a huge screen: the largest picture", { 0, 0, 3840, 2160 }, { 10, 10, 3000, 3000 }, noDecoration,
          { 10, 10, 1640, 1252 } },
        { "a screen smaller than the smallest picture", { 0, 0, 640, 480 }, { 10, 10, 820, 626 }, noDecoration, { 0, 0, 656, 501 } },
        { "decoration is added around the picture", screen, { 10, 10, 1400, 700 }, wrapperDecoration, { 10, 10, 836, 700 } },
        { "the screen holds picture and decoration", { 0, 0, 1280, 1024 }, { 100, 50, 3000, 3000 }, wrapperDecoration,
          { 20, 0, 1260, 1024 } },
        { "a screen with a panel on top", { 0, 30, 1280, 994 }, { 100, 50, 3000, 3000 }, wrapperDecoration, { 59, 30, 1221, 994 } },
    };

    for (const auto& c : cases)
    {
        const WindowSizeGuard guard (editorLimits, c.decoration, c.screen);
        const auto result = guard.constrain (c.requested, { 0, 0, 820, 626 }, fromOutside);
        EXPECT_EQ (result, c.expected) << c.what << ": got " << describe (result);
        expectPictureAtTheRatioWithinTheLimits (result, c.decoration);
    }
}

TEST (WindowSizeGuard, ItsOwnAnswersComeBackUnchanged)
{
    // The window checks every size it ends up with, also those the guard
    // chose during a drag: any answer that moved again would make it jump.
    const WindowSizeGuard guard (editorLimits, wrapperDecoration, { 0, 0, 1280, 1024 });
    // The cases show the edge order as top, left, bottom, right: the second entry drags the
    // bottom-right corner, the last the top-left.
    const WindowSizeGuard::DraggedEdges drags[] = { fromOutside, { false, false, true, true }, { false, false, false, true },
                                                    { false, false, true, false }, { true, true, false, false } };

    // Steps of 37 and 41 spread the sizes over the whole range without landing only on round
    // numbers.
    for (int width = 200; width <= 2000; width += 37)
        for (int height = 150; height <= 1600; height += 41)
            for (const auto& edges : drags)
            {
                const auto first = guard.constrain ({ 120, 80, width, height }, { 120, 80, 828, 690 }, edges);
                // The answer is fed back as both the requested and the previous window, as the
                // window does when it checks the size it ended up with.
                const auto second = guard.constrain (first, first, fromOutside);
                ASSERT_EQ (second, first) << width << " x " << height;
                expectPictureAtTheRatioWithinTheLimits (first, wrapperDecoration);
            }
}

TEST (WindowSizeGuard, ADragKeepsItsFixedEdgesAndStopsAtTheScreenEdge)
{
    const WindowSizeGuard guard (editorLimits, noDecoration, screen);
    const juce::Rectangle<int> before { 300, 200, 820, 626 };

    const auto corner = guard.constrain ({ 300, 200, 2500, 2500 }, before, { false, false, true, true });
    EXPECT_EQ (corner.getTopLeft(), before.getTopLeft());
    EXPECT_LE (corner.getBottom(), screen.getBottom()) << describe (corner);
    EXPECT_LE (corner.getRight(), screen.getRight()) << describe (corner);
    // The window is 880 high from y 200 to the screen bottom, so 1153 wide, which still fits to
    // the right.
    EXPECT_EQ (corner.getHeight(), screen.getBottom() - 200) << "grows until it meets the screen edge";

    const auto topLeftCorner = guard.constrain ({ 100, 100, 1020, 726 }, before, { true, true, false, false });
    EXPECT_EQ (topLeftCorner.getBottomRight(), before.getBottomRight()) << describe (topLeftCorner);

    struct Case
    {
        const char* what;
        juce::Rectangle<int> requested;
        WindowSizeGuard::DraggedEdges edges;
        juce::Rectangle<int> expected;
    };

    // The free space is measured from the fixed edge: for a left or top drag
    // that is the right or bottom edge, which stays where it was.
    const Case cases[] = {
        { "right edge: the height follows the width", { 300, 200, 1000, 626 }, { false, false, false, true },
          { 300, 200, 999, 763 } },
        { "a corner dragged smaller than the smallest picture", { 300, 200, 100, 100 }, { false, false, true, true },
          { 300, 200, 656, 501 } },
        { "left edge past the screen: stops at the screen's left edge", { -500, 200, 1620, 626 }, { false, true, false, false },
          { 0, 200, 1120, 855 } },
        { "top edge past the screen: stops at the screen's top edge", { 300, -300, 820, 1126 }, { true, false, false, false },
          { 300, 0, 1082, 826 } },
    };

    // The right-edge case rounds twice: a width of 1000 gives height 763.4 → 763, and the width
    // taken back from that height is 999. A left drag past the screen keeps the right edge at
    // 1120, so it gets 1120 × 855.
    for (const auto& c : cases)
    {
        const auto result = guard.constrain (c.requested, before, c.edges);
        EXPECT_EQ (result, c.expected) << c.what << ": got " << describe (result);
        EXPECT_TRUE (screen.contains (result)) << c.what << ": got " << describe (result);
    }
}

TEST (WindowSizeGuard, AMoveKeepsThePositionItWasGivenEvenOffTheScreen)
{
    const WindowSizeGuard guard (editorLimits, noDecoration, screen);
    const juce::Rectangle<int> movedPartlyOff { 1500, 900, 820, 626 };

    // Unlike a size from outside, which the huge case moves into the screen, an unchanged size
    // keeps its position, even with 400 of its width past the right edge.
    EXPECT_EQ (guard.constrain (movedPartlyOff, { 100, 100, 820, 626 }, fromOutside), movedPartlyOff);
}
