#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qm::host
{
/** Tells the plug-in's view inside an editor of the framework's VST3 hosting that it lost the
    keyboard focus, as a DAW's XEmbed socket tells the window embedded in it when it hides the
    plug-in window (Ardour's does): XEMBED_FOCUS_OUT to each window in the one the host gave the
    view. The framework's embedding component sends a VST3 view no focus message here. The view is
    never told that it has the focus: a plug-in that believes itself the active application shows
    tooltips wherever the pointer rests, over what a screenshot shows. False when the editor holds no
    embedded window. Message thread; the X display must be open. */
bool tellViewItLostTheFocus (juce::Component& editor);
} // namespace qm::host
