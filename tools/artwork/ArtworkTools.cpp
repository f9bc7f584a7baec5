#include "ArtworkTools.h"

namespace artwork
{
namespace
{
    float signedNoise (juce::Random& random)
    {
        return random.nextFloat() * 2.0f - 1.0f;
    }

    // Running mean over a window of 2 * radius + 1 samples, wrapping at the ends so
    // that a row's streaks have no seam; rescaled to unit RMS so that the contrast
    // does not depend on the window.
    std::vector<float> smoothed (const std::vector<float>& values, int radius)
    {
        const auto n = (int) values.size();
        std::vector<float> out (values.size());
        auto at = [&] (int i) { return values[(size_t) ((i % n + n) % n)]; };

        auto sum = 0.0f;

        for (int i = -radius; i <= radius; ++i)
            sum += at (i);

        auto energy = 0.0f;

        for (int i = 0; i < n; ++i)
        {
            out[(size_t) i] = sum;
            energy += sum * sum;
            sum += at (i + radius + 1) - at (i - radius);
        }

        const auto rms = std::sqrt (energy / (float) n);

        for (auto& v : out)
            v = rms > 0.0f ? v / rms : 0.0f;

        return out;
    }

    juce::Colour shaded (juce::Colour base, float amount)
    {
        const auto gain = juce::jmax (0.0f, 1.0f + amount);
        auto channel = [gain] (juce::uint8 c)
        {
            return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) c * gain));
        };

        return juce::Colour::fromRGB (channel (base.getRed()), channel (base.getGreen()), channel (base.getBlue()));
    }
}

juce::Image brushedMetal (int width, int height, juce::Colour base, float contrast, juce::int64 seed)
{
    juce::Random random (seed);
    juce::Image image (juce::Image::ARGB, width, height, false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    std::vector<float> row ((size_t) width);
    auto rowTone = 0.0f;

    for (int y = 0; y < height; ++y)
    {
        // Neighbouring rows share most of their tone, as one pass of the brush
        // marks several of them; the streaks along the row are what catches the eye.
        rowTone = 0.75f * rowTone + 0.25f * signedNoise (random);

        for (auto& v : row)
            v = signedNoise (random);

        const auto streaks = smoothed (row, 40);

        for (int x = 0; x < width; ++x)
        {
            const auto grain = signedNoise (random);
            const auto amount = contrast * (0.9f * rowTone + 0.45f * streaks[(size_t) x] + 0.3f * grain);
            pixels.setPixelColour (x, y, shaded (base, amount));
        }
    }

    return image;
}

juce::Image conicalMetal (int width, int height, juce::Colour base, float contrast, float sheen, juce::int64 seed)
{
    juce::Random random (seed);

    // One value per ring of one pixel, lightly smoothed: the tool marks of the lathe.
    const auto rings = (int) std::ceil (std::hypot ((float) width, (float) height) * 0.5f) + 2;
    std::vector<float> ringNoise ((size_t) rings);

    for (auto& v : ringNoise)
        v = signedNoise (random);

    ringNoise = smoothed (ringNoise, 1);

    juce::Image image (juce::Image::ARGB, width, height, false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    const auto cx = (float) width * 0.5f;
    const auto cy = (float) height * 0.5f;
    const auto radius = juce::jmax (cx, cy);

    // The light comes from the upper left, so the bright lobes sit there and lower right.
    const auto lightAngle = -0.6f;

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Distances are taken in units of the half sizes so that an image that is not
            // quite square still holds a circle once it is stretched to a square.
            const auto dx = ((float) x + 0.5f - cx) / cx * radius;
            const auto dy = ((float) y + 0.5f - cy) / cy * radius;
            const auto r = std::hypot (dx, dy);
            const auto angle = std::atan2 (dx, -dy);

            const auto lobe = std::cos (2.0f * (angle - lightAngle));
            const auto shine = sheen * (0.55f * lobe + 0.45f * lobe * lobe * lobe);
            const auto ring = ringNoise[(size_t) juce::jmin (rings - 1, (int) r)];
            const auto grain = signedNoise (random);

            pixels.setPixelColour (x, y, shaded (base, shine + contrast * (0.6f * ring + 0.25f * grain)));
        }
    }

    return image;
}

void glow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float radius, juce::Point<int> offset)
{
    juce::DropShadow (colour, juce::jmax (1, juce::roundToInt (radius)), offset).drawForPath (g, path);
}

juce::Path strokeOf (const juce::Path& path, float thickness, float accuracy)
{
    juce::Path stroked;
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (stroked, path, {}, accuracy);
    return stroked;
}

void innerShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float radius,
                  juce::Point<int> offset)
{
    const auto margin = radius * 3.0f + (float) juce::jmax (std::abs (offset.x), std::abs (offset.y));

    juce::Path outside;
    outside.addRectangle (path.getBounds().expanded (margin));
    outside.addPath (path);
    outside.setUsingNonZeroWinding (false);

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (path);
    glow (g, outside, colour, radius, offset);
}

juce::ColourGradient vertical (juce::Colour top, juce::Colour bottom, juce::Rectangle<float> area)
{
    return { top, area.getCentreX(), area.getY(), bottom, area.getCentreX(), area.getBottom(), false };
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so start from nothing.
    if (file.existsAsFile() && ! file.deleteFile())
        return false;

    juce::FileOutputStream out (file);

    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
        return false;

    out.flush();
    return out.getStatus().wasOk();
}
}
