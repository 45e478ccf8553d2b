// quillgallery: draws every sibling widget of the kit in each of its states into PNG files, one per
// widget and state, named page-state.png. Needs no display: everything is drawn into images.
//
//   quillgallery [output folder]      (default: the build's screenshots/sibling folder)
//   quillgallery --help

#include "GalleryPages.h"

#include <iostream>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char** argv)
{
    // As the project's host does: help goes to standard output, a wrong command line ends with one
    // line and exit code 2. A folder whose name starts with "-" is reached as "./-name".
    const std::string usage = "usage: quillgallery [output folder]";
    const std::string argument = argc == 2 ? argv[1] : "";

    if (argument == "--help" || argument == "-h")
    {
        std::cout << usage << "\n";
        return 0;
    }

    if (argc > 2 || argument.rfind ("-", 0) == 0)
    {
        std::cerr << "quillgallery: " << (argc > 2 ? std::string ("too many arguments") : "unknown option " + argument) << "; " << usage << "\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto folder = argc == 2 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]) : juce::File (QUILLGALLERY_DEFAULT_FOLDER);

    if (! folder.createDirectory())
    {
        std::cerr << "quillgallery: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    int written = 0;

    for (const auto& page : gallery::allPages())
    {
        // Each page starts from the defaults.
        kelo::testing::SiblingTestHost host;

        for (const auto& shot : page.draw (host))
        {
            const auto file = folder.getChildFile (page.name + "-" + shot.state + ".png");

            if (! shot.image.isValid() || ! writePng (shot.image, file))
            {
                std::cerr << "quillgallery: cannot write " << file.getFullPathName() << "\n";
                return 1;
            }

            ++written;
        }
    }

    std::cout << "quillgallery: " << written << " images in " << folder.getFullPathName() << "\n";
    return 0;
}
