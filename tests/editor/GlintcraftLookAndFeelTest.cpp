/*
 * Each fixture below derives from LookAndFeelTest, whose GlintcraftLookAndFeel is built from the
 * test parameter before the fixture's own members, so every drawing helper already has the right
 * form. Knob, LinearSlider, Button and Label each add fixed geometry and a draw helper that calls
 * one look-and-feel method into an image, and the tests sample that image with isBlank, meanLevel,
 * near and onCircle. The four instantiations at the end run each fixture once per Artwork value,
 * named by formName. One plain test at the end checks tiny button plates with the default,
 * artwork-carrying look-and-feel.
 */
#include "editor/GlintcraftFonts.h"
#include "editor/GlintcraftLookAndFeel.h"
#include "ImageTestHelpers.h"

#include <gtest/gtest.h>

// Every control is drawn into an image by JUCE's software renderer and judged by
// the pixels that carry its meaning. Each behaviour is checked twice: with the
// embedded artwork, and in the vector form drawn when the artwork is missing.
namespace
{
// Expected colours: accent for lit ticks, the knob pointer, the slider fill and lit button text;
// tickInactive for the grey that replaces them when a control is disabled.
const juce::Colour accent { 0xff80d7be };
const juce::Colour tickInactive { 0xff4a4d54 };

// The test parameter: embedded builds the default look-and-feel, missing builds it with the
// WithoutArtwork tag.
enum class Artwork
{
    embedded,
    missing
};

template <typename Draw>
juce::Image render (int width, int height, juce::Colour background, Draw&& draw)
{
    // Cleared ARGB image, so wherever a transparent background is used and nothing is drawn the
    // alpha stays 0, which isBlank and the alpha checks depend on.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    draw (g);
    return image;
}

// True only when every pixel has zero alpha; an image of zero width or height counts as blank.
bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

// Mean of the three channels over an area, 0 to 255.
float meanLevel (const juce::Image& image, juce::Rectangle<int> area)
{
    // Summed in double over possibly thousands of pixels; the area must be non-empty, or the
    // division below is by zero.
    double sum = 0.0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            sum += c.getRed() + c.getGreen() + c.getBlue();
        }

    // Divided by three channels and the pixel count: an area of pure white gives 3 × 255 × N / 3N
    // = 255, pure black gives 0.
    return (float) (sum / (3.0 * area.getWidth() * area.getHeight()));
}

// Alpha is compared too, so a half-transparent pixel never matches an opaque colour, whatever its
// RGB.
bool near (juce::Colour actual, juce::Colour expected, int tolerance)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
           && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance
           && std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance;
}

// Angle runs clockwise from 12 o'clock because screen y grows downward: angle 0 gives (cx, cy −
// r), π/2 gives (cx + r, cy). This is the same convention as the rotary start and end angles.
juce::Point<int> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return juce::Point<float> (centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle)).roundToInt();
}

// A control inside a parent, so that tests can disable it the way the editor does:
// through the parent.
template <typename Control>
struct Parented
{
    Parented()
    {
        // Making the control a child lets parent.setEnabled (false) turn the control's isEnabled()
        // false without touching the control itself.
        parent.addAndMakeVisible (control);
    }

    juce::Component parent;
    Control control;
};

class LookAndFeelTest : public ::testing::TestWithParam<Artwork>
{
protected:
    // Built in the member initialiser, so it exists before any derived fixture's constructor or
    // test body draws with it.
    std::unique_ptr<GlintcraftLookAndFeel> lookAndFeel = GetParam() == Artwork::embedded
                                                             ? std::make_unique<GlintcraftLookAndFeel>()
                                                             : std::make_unique<GlintcraftLookAndFeel> (GlintcraftLookAndFeel::WithoutArtwork {});

    bool withArtwork() const { return GetParam() == Artwork::embedded; }
};

// Suffixes for the parameterised test names; they must stay alphanumeric for googletest to accept
// them.
std::string formName (const ::testing::TestParamInfo<Artwork>& info)
{
    return info.param == Artwork::embedded ? "WithArtwork" : "VectorOnly";
}

//==============================================================================
class Knob : public LookAndFeelTest
{
protected:
    Parented<juce::Slider> knob;
    // The slider's default rotary angles, used both to draw and to predict where ticks and pointer
    // lie.
    juce::Slider::RotaryParameters rotary = knob.control.getRotaryParameters();

    static constexpr int width = 240;
    static constexpr int height = 200;

    // The knob sits centred in the area reduced by 4, sized by its smaller side.
    const juce::Point<float> centre { width * 0.5f, height * 0.5f };
    // The smaller side is the height: (200 − 8) × 0.5 = 96 pixels, and the knob face is 96 × 0.72
    // ≈ 69.1 pixels.
    const float radius = (height - 8) * 0.5f;
    const float knobRadius = radius * 0.72f;

    float angleAt (float proportion) const
    {
        // Linear in proportion: 0 gives the start angle, 1 the end angle, 0.5 the middle.
        return rotary.startAngleRadians + proportion * (rotary.endAngleRadians - rotary.startAngleRadians);
    }

    juce::Image draw (float proportion)
    {
        return render (width, height, juce::Colours::black, [&] (juce::Graphics& g)
        {
            lookAndFeel->drawRotarySlider (g, 0, 0, width, height, proportion,
                                           rotary.startAngleRadians, rotary.endAngleRadians, knob.control);
        });
    }

    // The most strongly coloured pixel near the middle of each tick, over black.
    std::vector<juce::Colour> tickColours (const juce::Image& image) const
    {
        std::vector<juce::Colour> colours;

        // Eleven ticks, at proportions 0, 0.1 … 1.0, sampled 0.93 × 96 ≈ 89.3 pixels out from the
        // centre. A 3 × 3 neighbourhood absorbs rounding of the tick position.
        for (int i = 0; i <= 10; ++i)
        {
            const auto p = onCircle (centre, radius * 0.93f, angleAt ((float) i / 10.0f));
            // Starts as transparent black, so if no neighbouring pixel has any green it stays
            // black and fails both isLit and isSlate in litTicks.
            juce::Colour strongest;

            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (image.getPixelAt (p.x + dx, p.y + dy).getGreen() > strongest.getGreen())
                        strongest = image.getPixelAt (p.x + dx, p.y + dy);

            colours.push_back (strongest);
        }

        return colours;
    }

    // Lit ticks are cyan-green, unlit ones slate grey, with no more green than red.
    static bool isLit (juce::Colour tick) { return tick.getGreen() - tick.getRed() > 30; }
    // Green above 40 keeps the black background out; a green excess between 10 and 30 is neither
    // lit nor slate and makes litTicks report a failure.
    static bool isSlate (juce::Colour tick) { return tick.getGreen() > 40 && tick.getGreen() - tick.getRed() < 10; }

    // One entry per tick, in order from the start angle; each tick must be clearly lit or clearly
    // slate.
    std::vector<bool> litTicks (const juce::Image& image) const
    {
        std::vector<bool> lit;

        for (auto tick : tickColours (image))
        {
            EXPECT_TRUE (isLit (tick) || isSlate (tick)) << tick.toDisplayString (true);
            lit.push_back (isLit (tick));
        }

        return lit;
    }

    // The angle, clockwise from 12 o'clock, around which the face shows its accent
    // light half-way out from the centre: where its indicator or pointer lies. The
    // light is averaged over the circle, so that a bar's two edges balance out.
    float indicatorAngle (const juce::Image& image) const
    {
        auto sine = 0.0;
        auto cosine = 0.0;

        // 720 steps of π/360, half a degree each, cover the full circle at half the face radius.
        for (int step = 0; step < 720; ++step)
        {
            const auto angle = (float) step * juce::MathConstants<float>::pi / 360.0f;
            const auto p = onCircle (centre, knobRadius * 0.5f, angle);
            const auto c = image.getPixelAt (p.x, p.y);
            // Only pixels whose green exceeds red by more than 20 count, so grey parts of the face
            // weigh nothing.
            const auto light = juce::jmax (0, (int) c.getGreen() - (int) c.getRed() - 20);

            sine += light * std::sin ((double) angle);
            cosine += light * std::cos ((double) angle);
        }

        // The circular mean: atan2 of the summed sines and cosines lies in (−π, π], so callers
        // compare it modulo 2π.
        return (float) std::atan2 (sine, cosine);
    }
};

TEST_P (Knob, LightsEveryTickUpToTheValue)
{
    // Converts an angle into a proportion: with the default range of 1.6π ≈ 5.03 rad, 0.0005 /
    // range is half a milliradian of travel.
    const auto range = rotary.endAngleRadians - rotary.startAngleRadians;

    struct Case
    {
        const char* description;
        float proportion;
        int lit;
    };

    // Proportion 0.3 lands exactly on the fourth tick (index 3). The last two cases pin how close
    // to a tick the value must come before it lights: half a milliradian short is enough, three is
    // not.
    const Case cases[] {
        { "minimum: the first tick only", 0.0f, 1 },
        { "middle", 0.5f, 6 },
        { "maximum: all eleven", 1.0f, 11 },
        { "exactly on the fourth tick", 0.3f, 4 },
        { "half a milliradian short of it still lights it", 0.3f - 0.0005f / range, 4 },
        { "three milliradians short of it does not", 0.3f - 0.003f / range, 3 },
    };

    for (const auto& c : cases)
    {
        std::vector<bool> expected (11, false);
        // The first c.lit ticks are expected lit, the rest unlit: for 0.5, ticks 0 to 5 give six.
        std::fill_n (expected.begin(), c.lit, true);
        EXPECT_EQ (litTicks (draw (c.proportion)), expected) << c.description;
    }
}

TEST_P (Knob, DisabledKnobShowsNoLight)
{
    const auto enabledImage = draw (1.0f);
    // Disabled through the parent, after the enabled picture is taken, so both pictures come from
    // the same knob.
    knob.parent.setEnabled (false);
    const auto disabledImage = draw (1.0f);

    for (auto tick : tickColours (disabledImage))
        EXPECT_TRUE (isSlate (tick)) << "every tick slate grey, even at the maximum: " << tick.toDisplayString (true);

    // A square about 83 pixels wide centred on the face; over black, half opacity should halve its
    // mean level.
    const auto face = juce::Rectangle<float> (knobRadius * 1.2f, knobRadius * 1.2f).withCentre (centre).toNearestInt();

    if (withArtwork())
    {
        EXPECT_NEAR (meanLevel (disabledImage, face) / meanLevel (enabledImage, face), 0.5f, 0.03f)
            << "the face image at half opacity over black";
    }
    else
    {
        // The pointer is sampled at half the face radius at the maximum angle, where enabled it
        // shows the accent.
        const auto pointer = onCircle (centre, knobRadius * 0.5f, angleAt (1.0f));
        EXPECT_TRUE (near (enabledImage.getPixelAt (pointer.x, pointer.y), accent, 6));
        EXPECT_TRUE (near (disabledImage.getPixelAt (pointer.x, pointer.y), tickInactive, 6)) << "grey pointer";

        // A 6 × 3 strip three pixels inside the top edge of the face, where the highlight lies.
        const auto top = juce::Rectangle<int> ((int) centre.x - 3, (int) (centre.y - knobRadius) + 3, 6, 3);
        EXPECT_LT (meanLevel (disabledImage, top), meanLevel (enabledImage, top) * 0.75f) << "darker highlight";
    }
}

TEST_P (Knob, FaceTurnsWithTheValue)
{
    // JUCE's default range runs from 1.2 pi to 2.8 pi, symmetric about 12 o'clock:
    // the face is upright in the middle and turned by -0.8 pi and +0.8 pi at the ends.
    for (auto proportion : { 0.0f, 0.25f, 0.5f, 0.8f, 1.0f })
    {
        const auto expected = angleAt (proportion);
        const auto found = indicatorAngle (draw (proportion));
        // std::remainder wraps the error into [−π, π]: at proportion 1 the expected angle is 2.8π,
        // atan2 returns about 0.8π, and the difference of −2π becomes 0.
        const auto error = std::remainder (found - expected, juce::MathConstants<float>::twoPi);
        EXPECT_NEAR (error, 0.0f, 0.05f) << "at proportion " << proportion;
    }
}

TEST_P (Knob, CollapsedAreaDrawsNothing)
{
    // Each size has a side of 8 or less, so reducing the area by 4 on every side leaves nothing to
    // draw.
    for (auto size : { juce::Point<int> (8, 8), juce::Point<int> (8, 100), juce::Point<int> (100, 6) })
    {
        const auto image = render (size.x, size.y, juce::Colours::transparentBlack, [&] (juce::Graphics& g)
        {
            lookAndFeel->drawRotarySlider (g, 0, 0, size.x, size.y, 0.5f,
                                           rotary.startAngleRadians, rotary.endAngleRadians, knob.control);
        });

        EXPECT_TRUE (isBlank (image)) << size.x << " x " << size.y;
    }
}

//==============================================================================
class LinearSlider : public LookAndFeelTest
{
protected:
    Parented<juce::Slider> slider;

    // The macro slider's proportions: a track 10 high through the middle, the
    // thumb's radius 0.42 of the height.
    static constexpr int imageWidth = 420;
    static constexpr int x = 60;
    static constexpr int width = 300;
    static constexpr int height = 42;
    static constexpr int centreY = height / 2;
    // 0.42 × 42 = 17.64 pixels; centreY is row 21.
    static constexpr float thumbRadius = 0.42f * height;

    juce::Image draw (float sliderPos)
    {
        return render (imageWidth, height, juce::Colours::transparentBlack, [&] (juce::Graphics& g)
        {
            lookAndFeel->drawLinearSlider (g, x, 0, width, height, sliderPos, (float) x, (float) (x + width),
                                           juce::Slider::LinearHorizontal, slider.control);
        });
    }

    // Columns that the thumb (with its glow or enlarged cap) may cover.
    static bool underThumb (int column, float sliderPos)
    {
        // Columns whose centres lie within 17.64 × 1.12 + 9 ≈ 28.8 pixels of the thumb position
        // are skipped.
        return std::abs ((float) column + 0.5f - sliderPos) < thumbRadius * 1.12f + 9.0f;
    }
};

TEST_P (LinearSlider, FillStaysOnTheTrack)
{
    // The last two positions lie past either end of the track, to check that the fill is clamped
    // to it.
    const float positions[] { x, x + 3.0f, x + 150.0f, x + width, x + width + 40.0f, x - 40.0f };

    for (auto pos : positions)
    {
        const auto image = draw (pos);
        // Clamped as the fill is expected to be: for x − 40 the fill ends at x, so no column
        // qualifies as fill and every checked column from x + 7 to x + width − 7 must show bare
        // track.
        const auto fillEnd = juce::jlimit ((float) x, (float) (x + width), pos);

        for (int column = 0; column < imageWidth; ++column)
        {
            if (underThumb (column, pos))
                continue;

            // Beyond a pixel outside the track nothing may be drawn; two pixels around the fill
            // end and six at each track end are left out for antialiasing and rounded ends. ASSERT
            // stops at the first bad pixel instead of reporting hundreds.
            if (column < x - 1 || column > x + width + 1)
            {
                for (int row = 0; row < height; ++row)
                    ASSERT_EQ (image.getPixelAt (column, row).getAlpha(), 0)
                        << "drawn off the track at " << column << ", " << row << " with the thumb at " << pos;
            }
            else if (column > x + 6 && (float) column < fillEnd - 2.0f)
            {
                ASSERT_TRUE (near (image.getPixelAt (column, centreY), accent, 2))
                    << "fill at column " << column << " with the thumb at " << pos;
            }
            else if ((float) column > fillEnd + 2.0f && column < x + width - 6)
            {
                ASSERT_TRUE (near (image.getPixelAt (column, centreY), juce::Colour (0xff17191c), 2))
                    << "bare track at column " << column << " with the thumb at " << pos;
            }
        }
    }
}

TEST_P (LinearSlider, ThumbOverhangsTheTrackEnds)
{
    const auto atMinimum = draw ((float) x);
    const auto atMaximum = draw ((float) (x + width));

    // int (17.64 × 0.6) = 10 pixels beyond the track end, the thumb must still be almost opaque.
    EXPECT_GT (atMinimum.getPixelAt (x - (int) (thumbRadius * 0.6f), centreY).getAlpha(), 200);
    EXPECT_GT (atMaximum.getPixelAt (x + width + (int) (thumbRadius * 0.6f), centreY).getAlpha(), 200);
}

TEST_P (LinearSlider, DisabledParentGreysTheSlider)
{
    const auto pos = x + 200.0f;
    const auto enabledImage = draw (pos);
    slider.parent.setEnabled (false);
    const auto disabledImage = draw (pos);

    // Column 100 lies inside the fill, which runs to 260 with the thumb there.
    EXPECT_TRUE (near (disabledImage.getPixelAt (x + 40, centreY), tickInactive, 2)) << "grey fill";

    // Above the track, inside the thumb.
    const auto capX = (int) pos;
    // Row 21 − int (12.35) = 9, above the track but inside the thumb.
    const auto capY = centreY - (int) (thumbRadius * 0.7f);

    if (withArtwork())
    {
        EXPECT_EQ (enabledImage.getPixelAt (capX, capY).getAlpha(), 255);
        // 0.6 × 255 = 153.
        EXPECT_NEAR (disabledImage.getPixelAt (capX, capY).getAlpha(), 153, 3) << "thumb image at 0.6 opacity";
    }
    else
    {
        // int (260 + 17.64 + 4) = 281, just past the thumb's edge, sampled at row 13.
        const auto glowX = (int) (pos + thumbRadius + 4.0f);
        EXPECT_GT (enabledImage.getPixelAt (glowX, centreY - 8).getAlpha(), 0) << "glow when enabled";
        EXPECT_EQ (disabledImage.getPixelAt (glowX, centreY - 8).getAlpha(), 0) << "no glow when disabled";

        // Row int (21 − 17.64) = 3, the top of the thumb's outline.
        const auto rimY = (int) ((float) centreY - thumbRadius);
        EXPECT_TRUE (near (enabledImage.getPixelAt (capX, rimY), accent, 12));
        EXPECT_TRUE (near (disabledImage.getPixelAt (capX, rimY), tickInactive, 12)) << "grey outline";
    }
}

//==============================================================================
class Button : public LookAndFeelTest
{
protected:
    Parented<juce::TextButton> button;

    Button()
    {
        button.parent.setBounds (0, 0, 100, 40);
        // The button fills the 80 × 30 image that background() renders into.
        button.control.setBounds (0, 0, 80, 30);
        button.control.setButtonText ("BYPASS");
    }

    juce::Image background (bool highlighted = false, bool down = false)
    {
        return render (80, 30, juce::Colours::transparentBlack, [&] (juce::Graphics& g)
        {
            lookAndFeel->drawButtonBackground (g, button.control, juce::Colours::red, highlighted, down);
        });
    }

    // Drawn large, so that the glyphs' strokes cover whole pixels.
    juce::Image text()
    {
        // Leaves the button at 200 × 80 for the rest of the test.
        button.control.setBounds (0, 0, 200, 80);
        return render (200, 80, juce::Colours::transparentBlack, [&] (juce::Graphics& g)
        {
            lookAndFeel->drawButtonText (g, button.control, false, false);
        });
    }

    void setToggle (bool on) { button.control.setToggleState (on, juce::dontSendNotification); }

    // A 20 × 10 area in the middle of the 80 × 30 plate.
    const juce::Rectangle<int> middle { 30, 10, 20, 10 };
};

TEST_P (Button, AlwaysActiveButtonIsLitWhateverItsToggle)
{
    setToggle (true);
    const auto lit = background();
    setToggle (false);
    const auto unlit = background();

    // Set only after both reference pictures exist; the assertion first proves that lit and unlit
    // differ, or the comparisons after it would prove nothing.
    button.control.getProperties().set (GlintcraftLookAndFeel::alwaysActiveProperty, true);
    ASSERT_FALSE (samePixels (lit, unlit));
    EXPECT_TRUE (samePixels (background(), lit));

    EXPECT_TRUE (samePixels (background (true, false), lit)) << "no hover tint on a lit plate";
    EXPECT_TRUE (samePixels (background (false, true), lit)) << "no press tint on a lit plate";
    EXPECT_TRUE (samePixels (background (true, true), lit));
}

TEST_P (Button, HoverAndPressTintOnlyUnlitButtons)
{
    const auto plain = background();
    const auto hovered = background (true, false);
    const auto pressed = background (false, true);

    EXPECT_GT (meanLevel (hovered, middle), meanLevel (plain, middle));
    EXPECT_GT (meanLevel (pressed, middle), meanLevel (hovered, middle));
    // With both flags set, the picture must equal the pressed one exactly.
    EXPECT_TRUE (samePixels (background (true, true), pressed)) << "the press tint wins";
}

TEST_P (Button, InstrumentButtonsHaveTheirOwnPlates)
{
    for (auto on : { false, true })
    {
        setToggle (on);
        // Removed at the start of each pass, so the second pass draws an unmarked reference even
        // though the first pass marked the button.
        button.control.getProperties().remove (GlintcraftLookAndFeel::instrumentButtonProperty);
        const auto ordinary = background();
        GlintcraftLookAndFeel::markAsInstrumentButton (button.control);

        // The vector form has one plate for every button.
        EXPECT_EQ (samePixels (background(), ordinary), ! withArtwork()) << (on ? "lit" : "unlit");
    }
}

TEST_P (Button, DisabledButtonIsDimmed)
{
    for (auto on : { false, true })
    {
        setToggle (on);
        // Re-enabled each pass, since the previous pass left the parent disabled.
        button.parent.setEnabled (true);
        const auto enabled = background();
        button.parent.setEnabled (false);
        const auto disabled = background();

        const auto before = enabled.getPixelAt (40, 15);
        const auto after = disabled.getPixelAt (40, 15);

        if (withArtwork())
        {
            // The centre pixel of the plate must be opaque when enabled and half transparent when
            // disabled.
            ASSERT_EQ (before.getAlpha(), 255);
            EXPECT_NEAR (after.getAlpha(), 128, 1) << "plate at half opacity, " << (on ? "lit" : "unlit");
        }
        else
        {
            // In the vector form the disabled plate is the enabled one with a translucent dark
            // veil laid over it.
            EXPECT_TRUE (near (after, before.overlaidWith (juce::Colour (0x8c17191c)), 2))
                << "veiled, " << (on ? "lit" : "unlit");
        }
    }
}

TEST_P (Button, TextColourFollowsTheStateAndHalvesWhenDisabled)
{
    struct Case
    {
        const char* description;
        bool on, alwaysActive, enabled;
        juce::uint32 colour;
    };

    // Each disabled colour keeps the enabled one's RGB with half its alpha: 0xff becomes 0x80,
    // 0xd9 (217) becomes 0x6c (108).
    const Case cases[] {
        { "on", true, false, true, 0xff80d7be },
        { "off", false, false, true, 0xd9ffffff },
        { "off but always active", false, true, true, 0xff80d7be },
        { "on, disabled", true, false, false, 0x8080d7be },
        { "off, disabled", false, false, false, 0x6cffffff },
    };

    for (const auto& c : cases)
    {
        setToggle (c.on);
        button.parent.setEnabled (c.enabled);
        // Enablement and the property are reset each pass, so no case inherits the previous one's
        // state.
        button.control.getProperties().remove (GlintcraftLookAndFeel::alwaysActiveProperty);

        if (c.alwaysActive)
            button.control.getProperties().set (GlintcraftLookAndFeel::alwaysActiveProperty, true);

        // The most opaque pixel lies inside a stroke of a glyph: the text colour itself.
        const auto image = text();
        // Starts transparent, so the first drawn pixel replaces it; an image with nothing drawn
        // leaves it transparent and fails the check.
        juce::Colour strongest;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                    strongest = image.getPixelAt (x, y);

        EXPECT_TRUE (near (strongest, juce::Colour (c.colour), 2))
            << c.description << ": " << strongest.toDisplayString (true) << " instead of "
            << juce::Colour (c.colour).toDisplayString (true);
    }
}

TEST_P (Button, TextIsSetInTheMediumFaceAtNearlyHalfTheHeight)
{
    const auto font = lookAndFeel->getTextButtonFont (button.control, 30);
    // 0.47 × 30 = 14.1.
    EXPECT_FLOAT_EQ (font.getHeight(), 0.47f * 30.0f);
    // Compared by typeface pointer, which works because every medium font shares one parsed
    // typeface.
    EXPECT_EQ (font.getTypefacePtr(), GlintcraftFonts::medium (10.0f).getTypefacePtr());
}

//==============================================================================
class Label : public LookAndFeelTest
{
protected:
    juce::Label label { {}, "42 %" };

    Label()
    {
        label.setBounds (0, 0, 80, 24);
        label.setJustificationType (juce::Justification::centred);
        // White text on the white background that draw() fills, so unmarked text is invisible
        // unless something dark is drawn behind it.
        label.setColour (juce::Label::textColourId, juce::Colours::white);
    }

    juce::Image draw (juce::LookAndFeel& drawer)
    {
        return render (80, 24, juce::Colours::white, [&] (juce::Graphics& g) { drawer.drawLabel (g, label); });
    }
};

TEST_P (Label, FieldValueSitsOnADarkField)
{
    GlintcraftLookAndFeel::markAsFieldValue (label);
    const auto image = draw (*lookAndFeel);

    // Column 4 lies beside the centred text, inside the field; column 0 is its outline; the corner
    // pixel stays close to the white background because the field is rounded.
    EXPECT_TRUE (near (image.getPixelAt (4, 12), juce::Colours::white.overlaidWith (juce::Colour (0xd1030407)), 2))
        << "field fill beside the text";
    EXPECT_TRUE (near (image.getPixelAt (0, 12), juce::Colour (0xff303540), 2)) << "field outline";
    EXPECT_TRUE (near (image.getPixelAt (0, 0), juce::Colours::white, 8)) << "rounded corner";
    // Columns 28 to 51 hold the text, columns 4 to 13 only the field; the text area must be
    // brighter by more than 20 levels.
    EXPECT_GT (meanLevel (image, { 28, 6, 24, 12 }), meanLevel (image, { 4, 6, 10, 12 }) + 20.0f)
        << "light text on the field";
}

TEST_P (Label, UnmarkedLabelDrawsAsJuceDoes)
{
    // A stock JUCE look-and-feel as reference: an unmarked label must be drawn pixel for pixel the
    // same.
    juce::LookAndFeel_V4 plain;
    EXPECT_TRUE (samePixels (draw (*lookAndFeel), draw (plain)));
}

// Each fixture runs once with artwork and once in vector form.
INSTANTIATE_TEST_SUITE_P (GlintcraftLookAndFeel, Knob, ::testing::Values (Artwork::embedded, Artwork::missing), formName);
INSTANTIATE_TEST_SUITE_P (GlintcraftLookAndFeel, LinearSlider, ::testing::Values (Artwork::embedded, Artwork::missing), formName);
INSTANTIATE_TEST_SUITE_P (GlintcraftLookAndFeel, Button, ::testing::Values (Artwork::embedded, Artwork::missing), formName);
INSTANTIATE_TEST_SUITE_P (GlintcraftLookAndFeel, Label, ::testing::Values (Artwork::embedded, Artwork::missing), formName);
} // namespace

// A plate squeezed to nothing draws nothing, lit or not, hovered or not.
TEST (GlintcraftLookAndFeelPlates, ButtonsOfTwoPixelsOrLessDrawNoPlateImage)
{
    // Default-constructed, so the plate images are in use; the button has no parent and stays
    // enabled.
    GlintcraftLookAndFeel lookAndFeel;
    juce::TextButton button;

    // Each size has a side of two pixels or less.
    for (auto size : { juce::Point<int> (2, 30), juce::Point<int> (80, 2), juce::Point<int> (1, 1) })
    {
        button.setSize (size.x, size.y);

        for (auto on : { false, true })
        {
            button.setToggleState (on, juce::dontSendNotification);
            const auto image = render (size.x, size.y, juce::Colours::transparentBlack, [&] (juce::Graphics& g)
            {
                // Hovered and pressed both set, the state most likely to add tints.
                lookAndFeel.drawButtonBackground (g, button, {}, true, true);
            });

            EXPECT_TRUE (isBlank (image)) << size.x << " x " << size.y << (on ? ", lit" : ", unlit");
        }
    }
}
