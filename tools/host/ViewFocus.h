#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qm::host
{
/** Tells the plug-in's view inside an editor of the framework's VST3 hosting that it gained or lost
    the keyboard focus, as a DAW's XEmbed socket tells the window embedded in it: XEMBED_FOCUS_IN or
    XEMBED_FOCUS_OUT to each window in the one the host gave the view. The framework's embedding
    component sends a VST3 view none of them here. False when the editor holds no embedded window.
    Message thread; the X display must be open. */
bool tellViewAboutFocus (juce::Component& editor, bool focused);
} // namespace qm::host
