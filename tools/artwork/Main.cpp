#include "Artwork.h"
#include "ArtworkTools.h"

#include <iostream>

namespace
{
// The desktop icon at the sizes of the hicolor theme, as FOLDER/hicolor/NxN/apps/glintcraft.png.
// The build runs this; the icons are installed, never committed.
int writeIcons (const juce::File& folder)
{
    for (const int size : { 16, 22, 24, 32, 48, 64, 128, 256, 512 })
    {
        const auto sizeName = juce::String (size) + "x" + juce::String (size);
        const auto file = folder.getChildFile ("hicolor/" + sizeName + "/apps/glintcraft.png");

        if (! file.getParentDirectory().createDirectory() || ! artwork::writePng (artwork::appIcon (size), file))
        {
            std::cerr << "glintcraft-artwork: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
}

// Renders the product's artwork into the resources folder given on the command
// line, or with --icons the desktop icons into the folder given after it.
// Everything is seeded, so a second run rewrites identical files.
int main (int argc, char* argv[])
{
    if (argc == 3 && juce::String (argv[1]) == "--icons")
        return writeIcons (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    if (argc != 2)
    {
        std::cerr << "usage: glintcraft-artwork <resources folder>\n"
                     "       glintcraft-artwork --icons <folder>\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (! folder.createDirectory())
    {
        std::cerr << "glintcraft-artwork: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    struct Item
    {
        const char* fileName;
        std::function<juce::Image()> render;
    };

    const Item items[] {
        { "background_panel.png", artwork::backgroundPanel },
        { "button_on.png", [] { return artwork::buttonPlate (artwork::PlateKind::button, true); } },
        { "button_off.png", [] { return artwork::buttonPlate (artwork::PlateKind::button, false); } },
        { "guitarbass_on.png", [] { return artwork::buttonPlate (artwork::PlateKind::selector, true); } },
        { "guitarbass_off.png", [] { return artwork::buttonPlate (artwork::PlateKind::selector, false); } },
        { "knob_face.png", artwork::knobFace },
        { "slider_thumb.png", artwork::sliderThumb },
        { "ostrel_logo.png", artwork::logo },
    };

    for (const auto& item : items)
    {
        const auto file = folder.getChildFile (item.fileName);
        const auto image = item.render();

        if (! artwork::writePng (image, file))
        {
            std::cerr << "glintcraft-artwork: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << item.fileName << "  " << image.getWidth() << " x " << image.getHeight()
                  << "  " << file.getSize() << " bytes\n";
    }

    return 0;
}
