#include "Artwork.h"
#include "ArtworkTools.h"

#include <iostream>

// Renders the product's artwork into the resources folder given on the command
// line. Everything is seeded, so a second run rewrites identical files.
int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: glintcraft-artwork <resources folder>\n";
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
