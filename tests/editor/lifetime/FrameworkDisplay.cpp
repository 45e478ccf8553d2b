// Hands out the framework's Xlib connection; the define, placed before any include, has the GUI
// module declare its X window system.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "FrameworkDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qmtest
{
void* getFrameworkDisplay()
{
    // Without creating the window system, so asking while the framework's windowing is down starts
    // nothing and gives nullptr.
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}
} // namespace qmtest
