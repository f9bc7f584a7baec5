/*
 * Checks the images and fonts compiled into BinaryData. Each PNG must decode at its expected size
 * and alpha. Its header and chunk list are read straight from the bytes and must show plain 8-bit,
 * non-interlaced RGB or RGBA with no text chunks. The logo must be near-white shape carried by
 * alpha, and each font must yield a typeface. headerOf and chunkTypes read fixed byte offsets of
 * the PNG layout, so they assume the data starts with the 8-byte signature followed by an IHDR
 * chunk.
 */
#include "BinaryData.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
// One expected image: its BinaryData bytes and size, its decoded width and height, and whether it
// has an alpha channel.
struct ImageResource
{
    const char* name;
    const char* data;
    int size;
    int width, height;
    bool alpha;
};

const ImageResource images[] {
    { "background_panel", BinaryData::background_panel_png, BinaryData::background_panel_pngSize, 820, 626, false },
    { "button_on", BinaryData::button_on_png, BinaryData::button_on_pngSize, 1325, 499, true },
    { "button_off", BinaryData::button_off_png, BinaryData::button_off_pngSize, 1280, 441, true },
    { "guitarbass_on", BinaryData::guitarbass_on_png, BinaryData::guitarbass_on_pngSize, 1305, 591, true },
    { "guitarbass_off", BinaryData::guitarbass_off_png, BinaryData::guitarbass_off_pngSize, 1297, 572, true },
    { "knob_face", BinaryData::knob_face_png, BinaryData::knob_face_pngSize, 743, 748, true },
    { "slider_thumb", BinaryData::slider_thumb_png, BinaryData::slider_thumb_pngSize, 599, 603, true },
    { "ostrel_logo", BinaryData::ostrel_logo_png, BinaryData::ostrel_logo_pngSize, 592, 380, true },
};

// Reads a 32-bit unsigned big-endian integer, the byte order PNG uses for lengths and sizes; p
// needs four readable bytes.
juce::uint32 bigEndian (const juce::uint8* p)
{
    return (juce::uint32) p[0] << 24 | (juce::uint32) p[1] << 16 | (juce::uint32) p[2] << 8 | p[3];
}

// The chunk types of a PNG file, in order, checked for structure on the way.
std::vector<std::string> chunkTypes (const ImageResource& image)
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (image.data);
    const auto size = (size_t) image.size;
    std::vector<std::string> types;

    // Starts after the 8-byte signature. Each chunk is a 4-byte length, a 4-byte type, length
    // bytes of data and a 4-byte CRC, hence a step of 12 + length. The loop ends once fewer than
    // 12 bytes remain, so a length running past the end stops the walk.
    for (size_t offset = 8; offset + 12 <= size;)
    {
        const auto length = bigEndian (bytes + offset);
        // The type is the four ASCII bytes that follow the length.
        types.emplace_back (reinterpret_cast<const char*> (bytes + offset + 4), 4);
        offset += 12 + length;
    }

    return types;
}

struct Header
{
    juce::uint32 width, height;
    int bitDepth, colourType, interlace;
};

Header headerOf (const ImageResource& image)
{
    // The signature plus IHDR's length and type put its data at offset 16: width, height, then bit
    // depth at +8, colour type at +9 and interlace method at +12.
    const auto* ihdr = reinterpret_cast<const juce::uint8*> (image.data) + 16;
    return { bigEndian (ihdr), bigEndian (ihdr + 4), ihdr[8], ihdr[9], ihdr[12] };
}
} // namespace

TEST (EmbeddedResources, EveryImageDecodesAtItsSize)
{
    for (const auto& resource : images)
    {
        const auto image = juce::ImageFileFormat::loadFrom (resource.data, (size_t) resource.size);
        ASSERT_TRUE (image.isValid()) << resource.name;
        EXPECT_EQ (image.getWidth(), resource.width) << resource.name;
        EXPECT_EQ (image.getHeight(), resource.height) << resource.name;
        EXPECT_EQ (image.hasAlphaChannel(), resource.alpha) << resource.name;
    }
}

TEST (EmbeddedResources, ImagesArePlainEightBitPngs)
{
    for (const auto& resource : images)
    {
        const auto header = headerOf (resource);
        EXPECT_EQ (header.bitDepth, 8) << resource.name;
        // In PNG, colour type 6 is RGBA and 2 is RGB.
        EXPECT_EQ (header.colourType, resource.alpha ? 6 : 2) << resource.name << ": RGBA or RGB";
        EXPECT_EQ (header.interlace, 0) << resource.name;

        const auto types = chunkTypes (resource);
        ASSERT_FALSE (types.empty()) << resource.name;
        EXPECT_EQ (types.front(), "IHDR") << resource.name;
        EXPECT_EQ (types.back(), "IEND") << resource.name;

        // tEXt, zTXt and iTXt are PNG's text metadata chunks; none may be embedded.
        for (const auto& type : types)
            EXPECT_TRUE (type != "tEXt" && type != "zTXt" && type != "iTXt") << resource.name << " has " << type;
    }
}

TEST (EmbeddedResources, LogoIsAWhiteShapeCarriedByAlpha)
{
    const auto logo = juce::ImageFileFormat::loadFrom (BinaryData::ostrel_logo_png, BinaryData::ostrel_logo_pngSize);
    auto covered = 0;

    for (int y = 0; y < logo.getHeight(); ++y)
    {
        for (int x = 0; x < logo.getWidth(); ++x)
        {
            const auto pixel = logo.getPixelAt (x, y);

            // White within what 8-bit premultiplied alpha can carry.
            if (pixel.getAlpha() > 0)
            {
                ASSERT_GE (juce::jmin (pixel.getRed(), pixel.getGreen(), pixel.getBlue()), 245) << x << ", " << y;
            }

            // Only fully opaque pixels count toward coverage.
            if (pixel.getAlpha() == 255)
                ++covered;
        }
    }

    // Fully opaque pixels as a share of all pixels in the logo.
    const auto share = (float) covered / (float) (logo.getWidth() * logo.getHeight());
    EXPECT_GT (share, 0.05f) << "a mark, not a speck";
    EXPECT_LT (share, 0.6f) << "a shape, not a filled plate";
}

TEST (EmbeddedResources, EveryFontMakesATypeface)
{
    const std::pair<const char*, int> fonts[] {
        { BinaryData::OxaniumVariable_ttf, BinaryData::OxaniumVariable_ttfSize },
        { BinaryData::BarlowCondensedLight_ttf, BinaryData::BarlowCondensedLight_ttfSize },
        { BinaryData::BarlowCondensedMedium_ttf, BinaryData::BarlowCondensedMedium_ttfSize },
        { BinaryData::RajdhaniMedium_ttf, BinaryData::RajdhaniMedium_ttfSize },
    };

    for (const auto& [data, size] : fonts)
    {
        // A null result means the bytes could not be turned into a typeface.
        const auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        ASSERT_NE (typeface, nullptr);
        EXPECT_TRUE (typeface->getName().isNotEmpty());
    }
}
