/*
 * Pins the editor's layout to its 820 by 626 reference design and checks how it scales. At the
 * reference size every named child has exact bounds; at the smallest and largest windows selected
 * measures are scaled. Across widths, the knob row and the dead/balanced/fresh captions split
 * leftover pixels in a fixed way. The fixture supplies the editor and an inspector that finds
 * children by name and reports their bounds in window coordinates, the string art area and the
 * logo area. Further tests cover embedded typefaces, width-only font scaling, a height-only resize
 * and the constrainer limits.
 */
#include "EditorTestHelpers.h"

namespace
{
struct ExpectedBounds
{
    // Component name as the inspector looks it up.
    const char* child;
    juce::Rectangle<int> bounds;
};

// The design at its reference size, 820 by 626.
const ExpectedBounds referenceLayout[] {
    { "brandLabel", { 34, 0, 180, 78 } },
    { "bypassButton", { 708, 24, 78, 30 } },
    { "abButton", { 626, 24, 70, 30 } },
    { "versionLabel", { 544, 0, 70, 78 } },
    { "titleLabel", { 30, 90, 610, 40 } },
    { "taglineLabel", { 30, 132, 610, 18 } },
    { "guitarButton", { 338, 112, 69, 25 } },
    { "bassButton", { 413, 112, 69, 25 } },
    { "monitorLabel", { 640, 90, 150, 14 } },
    { "normalButton", { 643, 112, 69, 25 } },
    { "deltaButton", { 718, 112, 69, 25 } },
    { "stringAgeLabel", { 42, 186, 281, 26 } },
    { "macroControlLabel", { 323, 186, 281, 26 } },
    { "revivalLabel", { 243, 247, 160, 16 } },
    { "macroValueLabel", { 243, 263, 160, 42 } },
    { "macroSlider", { 42, 340, 562, 42 } },
    { "deadLabel", { 42, 389, 187, 15 } },
    { "balancedLabel", { 229, 389, 188, 15 } },
    { "freshLabel", { 417, 389, 187, 15 } },
    { "ioLabel", { 652, 184, 136, 22 } },
    { "inputMeter", { 677, 206, 19, 82 } },
    { "inLabel", { 652, 293, 68, 14 } },
    { "outputMeter", { 745, 206, 19, 82 } },
    { "outLabel", { 720, 293, 68, 14 } },
    { "mixLabel", { 652, 324, 136, 14 } },
    { "mixSlider", { 694, 342, 52, 52 } },
    { "mixValueLabel", { 691, 398, 58, 27 } },
    { "sparkLabel", { 28, 462, 169, 14 } },
    { "sparkSlider", { 82, 477, 60, 60 } },
    { "sparkValueLabel", { 86, 538, 53, 21 } },
    { "biteLabel", { 226, 462, 169, 14 } },
    { "biteSlider", { 280, 477, 60, 60 } },
    { "biteValueLabel", { 284, 538, 53, 21 } },
    { "shimmerLabel", { 424, 462, 169, 14 } },
    { "shimmerSlider", { 478, 477, 60, 60 } },
    { "shimmerValueLabel", { 482, 538, 53, 21 } },
    { "bloomLabel", { 622, 462, 170, 14 } },
    { "bloomSlider", { 677, 477, 60, 60 } },
    { "bloomValueLabel", { 681, 538, 53, 21 } },
};

const char* const knobNameLabels[] { "sparkLabel", "biteLabel", "shimmerLabel", "bloomLabel" };

// Scales a measure from the 820-wide reference by the window width and rounds to the nearest
// pixel: at width 656, 10 becomes 8 and 9 becomes round (7.2) = 7.
int scaled (int width, float referenceMeasure)
{
    return juce::roundToInt (referenceMeasure * (float) width / 820.0f);
}

// A knob cell is its name label's width plus the cell's side insets.
int knobCellWidth (const GlintcraftEditorInspector& inspector, const char* nameLabel, int width)
{
    // The insets are 10 reference pixels per side; at 820 the spark label's 169 gives a 189-wide
    // cell.
    return inspector.child (nameLabel).getWidth() + 2 * scaled (width, 10.0f);
}

class EditorLayout : public EditorFixture
{
protected:
    juce::Rectangle<int> boundsOf (const char* child) const { return inspector.boundsInWindow (child); }
};
} // namespace

TEST_F (EditorLayout, ReproducesTheReferenceDesignAt820By626)
{
    // Every exact bound below assumes the fixture opens at the reference size.
    ASSERT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 820, 626));

    for (const auto& expected : referenceLayout)
        EXPECT_EQ (boundsOf (expected.child), expected.bounds) << expected.child;

    EXPECT_EQ (inspector.stringArtArea(), juce::Rectangle<int> (42, 212, 562, 128));
    EXPECT_EQ (inspector.logoArea(), juce::Rectangle<float> (387.0f, 23.0f, 46.0f, 32.0f));
}

TEST_F (EditorLayout, ScalesEveryMeasureAtTheSmallestWindow)
{
    // 656 by 500 is the constrainer's minimum, a scale of 0.8.
    editor->setSize (656, 500);

    EXPECT_EQ (boundsOf ("brandLabel"), juce::Rectangle<int> (27, 0, 144, 62));
    EXPECT_EQ (inspector.stringArtArea(), juce::Rectangle<int> (33, 169, 451, 103));
    EXPECT_EQ (boundsOf ("macroSlider"), juce::Rectangle<int> (33, 272, 451, 34));

    // At 656 the row is 656 - 2 × 14 = 628 wide with 7-pixel gaps, so each cell gets (628 - 21) /
    // 4 = 151 and the fourth takes the rest, 628 - 3 × 158 = 154.
    const int expectedCellWidths[] { 151, 151, 151, 154 };

    for (size_t i = 0; i < std::size (knobNameLabels); ++i)
        EXPECT_EQ (knobCellWidth (inspector, knobNameLabels[i], 656), expectedCellWidths[i]) << knobNameLabels[i];

    // The cells are 95 high from y 360; the 78-high content block is centred in their 81-high inner part.
    EXPECT_EQ (boundsOf ("sparkLabel").getY(), 368);
}

TEST_F (EditorLayout, DoublesAtTheLargestWindowExceptWhereCentringRoundsDown)
{
    editor->setSize (1640, 1252);

    // The doubled reference would be (676, 224, 138, 50) and (164, 954, 120, 120); these two are
    // expected one pixel off from it.
    EXPECT_EQ (boundsOf ("guitarButton"), juce::Rectangle<int> (676, 223, 138, 50));
    EXPECT_EQ (boundsOf ("sparkSlider"), juce::Rectangle<int> (165, 953, 120, 120));

    for (const auto* child : { "brandLabel", "bypassButton", "titleLabel", "stringAgeLabel", "macroSlider", "deadLabel", "ioLabel" })
    {
        const auto reference = std::find_if (std::begin (referenceLayout), std::end (referenceLayout),
                                             [child] (const auto& e) { return juce::String (e.child) == child; });
        // Rectangle's multiply doubles position and size alike.
        EXPECT_EQ (boundsOf (child), reference->bounds * 2) << child;
    }

    EXPECT_EQ (inspector.logoArea(), juce::Rectangle<float> (774.0f, 46.0f, 92.0f, 64.0f));
}

TEST_F (EditorLayout, RemaindersGoToTheFourthKnobCellAndToBalanced)
{
    for (const auto width : { 656, 700, 777, 820, 901, 1000, 1333, 1640 })
    {
        // The height follows the reference ratio, rounded, so each width is checked at its proper
        // shape.
        editor->setSize (width, juce::roundToInt (width * 626.0 / 820.0));
        SCOPED_TRACE (width);

        const auto gap = scaled (width, 9.0f);
        const auto rowWidth = width - 2 * scaled (width, 18.0f);
        // Integer division leaves up to 3 pixels over, which the fourth cell takes: at 820 the row
        // is 784, cells are (784 - 27) / 4 = 189 and the fourth is 784 - 594 = 190.
        const auto cellWidth = (rowWidth - 3 * gap) / 4;

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (knobCellWidth (inspector, knobNameLabels[i], width), cellWidth);

        EXPECT_EQ (knobCellWidth (inspector, knobNameLabels[3], width), rowWidth - 3 * (cellWidth + gap));

        const auto dead = boundsOf ("deadLabel");
        const auto balanced = boundsOf ("balancedLabel");
        const auto fresh = boundsOf ("freshLabel");
        EXPECT_EQ (dead.getWidth(), fresh.getWidth());
        // The outer captions get a third of the string art width, rounded down, and balanced takes
        // the remainder: at 820, 562 splits as 187, 188, 187.
        EXPECT_EQ (dead.getWidth(), inspector.stringArtArea().getWidth() / 3);
        EXPECT_EQ (dead.getRight(), balanced.getX());
        EXPECT_EQ (balanced.getRight(), fresh.getX());
        EXPECT_EQ (fresh.getRight(), inspector.stringArtArea().getRight());

        // Meters keep their scaled size, captions 5 below them, and the logo stays mid-window.
        for (const auto& [meter, caption] : { std::pair { "inputMeter", "inLabel" }, std::pair { "outputMeter", "outLabel" } })
        {
            EXPECT_EQ (boundsOf (meter).getWidth(), scaled (width, 19.0f));
            EXPECT_EQ (boundsOf (meter).getHeight(), scaled (width, 82.0f));
            EXPECT_EQ (boundsOf (caption).getY(), boundsOf (meter).getBottom() + scaled (width, 5.0f));
        }

        // At 820 the reference logo spans 387 to 433, centred on 410.
        EXPECT_FLOAT_EQ (inspector.logoArea().getCentreX(), (float) width * 0.5f);
    }
}

TEST_F (EditorLayout, AHeightOnlyChangeMovesNothingSidewaysAndShrinksTheKnobRowFirst)
{
    // A host that ignores the constrainer may do this.
    const auto fontBefore = inspector.label ("titleLabel").getFont();
    const auto knobRowLabelBefore = boundsOf ("sparkLabel");
    const auto mixBefore = boundsOf ("mixSlider");

    // setBounds skips the constrainer, so the width stays 820 and only the height drops.
    editor->setBounds (0, 0, 820, 580);

    EXPECT_EQ (inspector.label ("titleLabel").getFont(), fontBefore);
    EXPECT_EQ (boundsOf ("mixSlider"), mixBefore) << "rows above the knob row are untouched";
    EXPECT_EQ (boundsOf ("sparkLabel").getX(), knobRowLabelBefore.getX());
    EXPECT_EQ (boundsOf ("sparkLabel").getWidth(), knobRowLabelBefore.getWidth());
    // The knob row moves up to absorb the lost height, while its horizontal placement is kept.
    EXPECT_LT (boundsOf ("sparkLabel").getY(), knobRowLabelBefore.getY());
}

TEST_F (EditorLayout, EveryLabelIsSetInItsEmbeddedFace)
{
    const std::pair<const char*, const char*> faces[] {
        { "brandLabel", "Barlow Condensed Light" }, { "titleLabel", "Oxanium ExtraLight" },
        { "taglineLabel", "Barlow Condensed Light" }, { "versionLabel", "Barlow Condensed Light" },
        { "stringAgeLabel", "Oxanium ExtraLight" }, { "macroControlLabel", "Barlow Condensed Medium" },
        { "revivalLabel", "Barlow Condensed Medium" }, { "macroValueLabel", "Rajdhani Medium" },
        { "deadLabel", "Barlow Condensed Medium" }, { "balancedLabel", "Barlow Condensed Medium" },
        { "freshLabel", "Barlow Condensed Medium" }, { "sparkLabel", "Barlow Condensed Medium" },
        { "bloomLabel", "Barlow Condensed Medium" }, { "sparkValueLabel", "Rajdhani Medium" },
        { "bloomValueLabel", "Rajdhani Medium" }, { "ioLabel", "Oxanium ExtraLight" },
        { "inLabel", "Barlow Condensed Medium" }, { "outLabel", "Barlow Condensed Medium" },
        { "monitorLabel", "Barlow Condensed Medium" }, { "mixLabel", "Barlow Condensed Medium" },
        { "mixValueLabel", "Rajdhani Medium" },
    };

    for (const auto& [label, face] : faces)
    {
        const auto font = inspector.label (label).getFont();
        // The expected string is typeface name and style joined by a space.
        EXPECT_EQ (font.getTypefaceName() + " " + font.getTypefaceStyle(), face) << label;
    }
}

TEST_F (EditorLayout, FontsScaleWithTheWidthAlone)
{
    // At 820 the title is 33 high; doubling the width to 1640 doubles it to 66.
    EXPECT_FLOAT_EQ (inspector.label ("titleLabel").getFont().getHeight(), 33.0f);
    EXPECT_FLOAT_EQ (inspector.label ("macroControlLabel").getFont().getHeight(), 9.5f);

    editor->setSize (1640, 1252);
    EXPECT_FLOAT_EQ (inspector.label ("titleLabel").getFont().getHeight(), 66.0f);
    EXPECT_FLOAT_EQ (inspector.label ("mixValueLabel").getFont().getHeight(), 29.0f);
}

TEST_F (EditorLayout, ConstrainerKeepsLimitsAndRatio)
{
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 656);
    EXPECT_EQ (constrainer->getMinimumHeight(), 500);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1640);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1252);
    // The ratio is that of the reference design.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 820.0 / 626.0);
    EXPECT_TRUE (editor->isResizable());

    // The requests are far below the minimum, far above the maximum, too wide for their height,
    // too tall for their width, and an in-range size off the ratio.
    const juce::Rectangle<int> requests[] { { 0, 0, 100, 80 }, { 0, 0, 3000, 2400 }, { 0, 0, 1000, 626 },
                                            { 0, 0, 820, 1200 }, { 0, 0, 1200, 900 } };

    for (const auto& request : requests)
    {
        editor->setBoundsConstrained (request);
        const auto size = editor->getBounds();
        SCOPED_TRACE (request.toString());

        EXPECT_GE (size.getWidth(), 656);
        EXPECT_LE (size.getWidth(), 1640);
        EXPECT_GE (size.getHeight(), 500);
        EXPECT_LE (size.getHeight(), 1252);
        // The height must be within one pixel of the width scaled by 626 / 820, allowing for
        // rounding.
        EXPECT_NEAR ((double) size.getWidth() / 820.0 * 626.0, size.getHeight(), 1.0);
    }
}
