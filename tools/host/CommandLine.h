#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

namespace qm::host
{
/** Exit codes of the host's commands. */
enum ExitCode
{
    exitSuccess = 0,
    exitFailure = 1, // the command ran into bad input or a plug-in failure
    exitUsage = 2 // the command line itself was wrong
};

/** Runs one host command ("describe", "render", "state save", "state load", "tone", "stress", "editor")
    with its arguments (without the program name). Results go to out; a failure is one line on err.
    Must run on the message thread. */
int runCommandLine (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);

/** The usage text printed by "help" and after a usage error. */
juce::String getUsageText();

} // namespace qm::host
