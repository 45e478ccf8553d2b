#pragma once

#include "MurkwellLookAndFeel.h"

#include <memory>

namespace mw::ui
{
/** Makes a `MurkwellLookAndFeel` the process's default look-and-feel for as long as any editor
    holds the scope, so that every font that names a family or uses the default one, in any window
    of the process, is looked up through the kit's typeface mapping.

    At most one scope exists per process: `acquire` hands every caller the same one, the first
    caller creates it and the last holder to let go destroys it, which gives the default back to
    the framework (unless someone else has installed another default meanwhile).
*/
class DefaultLookAndFeelScope
{
public:
    static std::shared_ptr<DefaultLookAndFeelScope> acquire();

    ~DefaultLookAndFeelScope();

    MurkwellLookAndFeel& getLookAndFeel() noexcept { return lookAndFeel; }

private:
    DefaultLookAndFeelScope();

    MurkwellLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (DefaultLookAndFeelScope)
};
} // namespace mw::ui
