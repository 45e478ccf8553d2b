#include "host/CommandLine.h"
#include "host/OutputFile.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <new>

int main (int argc, char** argv)
{
    // First of all, so that no signal that ends the process can leave a temporary file behind.
    qm::host::installOutputSignalHandlers();

    // The commands end an allocation failure of their own with this line; this catches one while
    // the framework starts or the arguments are read.
    try
    {
        // The host's thread is the message thread: hosting a VST3 module needs the message manager.
        juce::ScopedJuceInitialiser_GUI juceInitialiser;

        juce::StringArray arguments;

        for (int i = 1; i < argc; ++i)
            arguments.add (juce::String::fromUTF8 (argv[i]));

        return qm::host::runCommandLine (arguments, std::cout, std::cerr);
    }
    catch (const std::bad_alloc&)
    {
        std::cerr << "quillhost: out of memory" << std::endl;
        return 1;
    }
}
