#include "editor/GlintcraftFonts.h"

#include <gtest/gtest.h>

namespace
{
struct Role
{
    const char* name;
    juce::Font (*getter) (float);
    const char* family;
    const char* style;
};

const Role roles[] {
    { "display", GlintcraftFonts::display, "Oxanium", "ExtraLight" },
    { "light", GlintcraftFonts::light, "Barlow Condensed", "Light" },
    { "medium", GlintcraftFonts::medium, "Barlow Condensed", "Medium" },
    { "readout", GlintcraftFonts::readout, "Rajdhani", "Medium" },
};
} // namespace

TEST (GlintcraftFonts, EveryRoleHasItsEmbeddedFaceAtTheExactHeight)
{
    // Heights the window uses, fractional ones kept, and one scaled to a wide window.
    for (const auto& role : roles)
    {
        for (auto height : { 9.5f, 12.5f, 33.0f, 66.0f })
        {
            const auto font = role.getter (height);
            EXPECT_EQ (font.getHeight(), height) << role.name;
            EXPECT_EQ (font.getTypefaceName(), juce::String (role.family)) << role.name;
            EXPECT_EQ (font.getTypefaceStyle(), juce::String (role.style)) << role.name;
            EXPECT_FALSE (font.isBold() || font.isItalic() || font.isUnderlined()) << role.name;
            EXPECT_EQ (font.getExtraKerningFactor(), 0.0f) << role.name;
        }
    }
}

TEST (GlintcraftFonts, TypefacesAreParsedOnceAndShared)
{
    for (const auto& role : roles)
    {
        const auto typeface = role.getter (10.0f).getTypefacePtr();
        ASSERT_NE (typeface, nullptr) << role.name;
        EXPECT_EQ (role.getter (20.0f).getTypefacePtr(), typeface) << role.name;
    }
}

TEST (GlintcraftFonts, TextIsShapedWithTheEmbeddedGlyphs)
{
    // Barlow Condensed is far narrower than any default sans-serif: text set with a
    // fallback face instead of the embedded one would be much wider.
    const juce::String caption ("MACRO CONTROL");
    const auto condensed = juce::GlyphArrangement::getStringWidth (GlintcraftFonts::medium (20.0f), caption);
    const auto fallback = juce::GlyphArrangement::getStringWidth (juce::Font (juce::FontOptions (20.0f)), caption);

    EXPECT_GT (condensed, 0.0f);
    EXPECT_LT (condensed, fallback * 0.85f);
}
