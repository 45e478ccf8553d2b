#pragma once

#include "PluginModule.h"

namespace qm::host
{
/** One check of the host-level stress run: what professional plug-in validators do to a plug-in,
    run through the VST3 host interfaces on the built bundle. Each check creates its own instances,
    stops at the first fault and reports it as one line. */
struct StressCheck
{
    const char* name;
    /** True when the check drives the plug-in from more than one thread. */
    bool usesThreads;
    std::function<juce::Result (PluginModule&, juce::Random&)> run;
};

/** The checks, in the order the stress run takes them:
    - "automation": at 44.1, 48 and 96 kHz, block sizes from 1 to 4096 (powers of two and others),
      random parameter values before every block, loud, quiet and denormal input: no NaN, infinity
      or denormal in the output;
    - "sweep": every parameter across its range in 201 steps, each text parsed again by the plug-in
      to a value that shows the same text where the plug-in's own parser reads the parameter's texts
      (at both ends and three points between), and every fourth text read back by the host;
    - "state": state get, set, get gives identical bytes, also through a new instance;
    - "threads": parameters set from a second thread while the audio thread processes;
    - "instances": several instances created and destroyed in a row, and several alive at once;
    - "prepare": repeated preparation with changing rates and block sizes, including blocks larger
      than an earlier preparation, and processing after releaseResources and a new preparation;
    - "allocations": no heap allocation by the plug-in on the audio thread inside a processing
      call, in the standard mode, each high-quality mode, both, and bypassed, while other
      parameters move; the framework's VST3 client allocates once per input bus in every call
      itself, which is allowed (left out of builds with AddressSanitizer or ThreadSanitizer, which
      own the allocator).
*/
const std::vector<StressCheck>& getStressChecks();

/** Runs every check with a fixed seed, logging one line per check; stops at the first failure. */
juce::Result runStress (PluginModule& module, const std::function<void (const juce::String&)>& log);

} // namespace qm::host
