#include "GlintcraftFonts.h"

#include "BinaryData.h"

namespace GlintcraftFonts
{
namespace
{
    // Parsing a font file takes far longer than a repaint may, and every parse
    // registers one more copy of the face with the font system; so each typeface
    // is made on first use and kept for the rest of the run.
    struct EmbeddedTypefaces
    {
        static juce::Typeface::Ptr create (const char* data, int size)
        {
            return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        }

        juce::Typeface::Ptr display = create (BinaryData::OxaniumVariable_ttf, BinaryData::OxaniumVariable_ttfSize);
        juce::Typeface::Ptr light = create (BinaryData::BarlowCondensedLight_ttf, BinaryData::BarlowCondensedLight_ttfSize);
        juce::Typeface::Ptr medium = create (BinaryData::BarlowCondensedMedium_ttf, BinaryData::BarlowCondensedMedium_ttfSize);
        juce::Typeface::Ptr readout = create (BinaryData::RajdhaniMedium_ttf, BinaryData::RajdhaniMedium_ttfSize);
    };

    const EmbeddedTypefaces& typefaces()
    {
        static const EmbeddedTypefaces embedded;
        return embedded;
    }

    juce::Font fromTypeface (juce::Typeface::Ptr typeface, float height)
    {
        // Should the platform refuse an embedded face, the text still shows, in
        // JUCE's default sans-serif.
        if (typeface == nullptr)
            return juce::Font (juce::FontOptions (height));

        juce::Font font { juce::FontOptions (typeface) };
        font.setHeight (height);
        return font;
    }
}

juce::Font display (float height) { return fromTypeface (typefaces().display, height); }
juce::Font light (float height)   { return fromTypeface (typefaces().light, height); }
juce::Font medium (float height)  { return fromTypeface (typefaces().medium, height); }
juce::Font readout (float height) { return fromTypeface (typefaces().readout, height); }
}
