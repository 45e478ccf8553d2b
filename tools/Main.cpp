#include "host/CommandLine.h"
#include "host/OutputFile.h"
#include "host/Utf8Text.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <new>

#include <climits>
#include <unistd.h>

namespace
{
/** The first argument that is not well-formed UTF-8, or 0 when all are: the framework's strings would
    read such bytes past their end. Checked on the raw bytes, before any becomes a string. */
int findArgumentThatIsNotUtf8 (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (! qm::host::isValidUtf8 (argv[i]))
            return i;

    return 0;
}

/** Whether the working folder's path, which relative paths are joined to (and which the framework
    reads as UTF-8 when it names the host), is well-formed UTF-8; a folder whose path cannot be read
    is left to the command, which reports what it cannot reach. */
bool workingFolderIsUtf8()
{
    char path[PATH_MAX];
    return ::getcwd (path, sizeof (path)) == nullptr || qm::host::isValidUtf8 (path);
}
} // namespace

int main (int argc, char** argv)
{
    // First of all, so that no signal that ends the process can leave a temporary file behind.
    qm::host::installOutputSignalHandlers();

    // The framework names the host to a plug-in after the program's file as the dynamic loader
    // reports it, which is this argv[0]: a fixed name instead, whatever name the program was started
    // under (a link's, or one that is not UTF-8, which ended the process with an exception).
    static char hostName[] = "quillhost";

    if (argc > 0)
        argv[0] = hostName;

    if (const auto index = findArgumentThatIsNotUtf8 (argc, argv); index != 0)
    {
        std::cerr << "quillhost: argument " << index << " is not valid UTF-8: \"" << qm::host::escapedForMessage (argv[index]) << "\"" << std::endl;
        return qm::host::exitUsage;
    }

    if (! workingFolderIsUtf8())
    {
        std::cerr << "quillhost: the working folder's path is not valid UTF-8" << std::endl;
        return qm::host::exitFailure;
    }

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
