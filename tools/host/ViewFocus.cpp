// The framework's X11 declarations (its window system and Display) are only visible with this.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ViewFocus.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace qm::host
{
namespace
{
    // The XEmbed protocol's focus-out message.
    constexpr long xembedFocusOut = 5;

    // Searches depth first, the editor itself before its children, so the first XEmbed component
    // met in that order is the one used; nullptr when the tree holds none.
    juce::XEmbedComponent* findEmbedding (juce::Component& component)
    {
        if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (&component))
            return embedding;

        for (auto* child : component.getChildren())
            if (auto* embedding = findEmbedding (*child))
                return embedding;

        return nullptr;
    }
} // namespace

bool tellViewItLostTheFocus (juce::Component& editor)
{
    auto* embedding = findEmbedding (editor);
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    // A host window ID of 0 means no X window has been given to the embedded view yet, so there is
    // no window to query.
    if (embedding == nullptr || display == nullptr || embedding->getHostWindowID() == 0)
        return false;

    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;

    // XQueryTree returns 0 on failure.
    if (XQueryTree (display, static_cast<::Window> (embedding->getHostWindowID()), &root, &parent, &children, &count) == 0)
        return false;

    const auto xembed = XInternAtom (display, "_XEMBED", False);

    for (unsigned int i = 0; i < count; ++i)
    {
        // One client message per child; format 32 makes data.l the message's longs: the time
        // first, then the XEmbed message code.
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = children[i];
        event.xclient.message_type = xembed;
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = xembedFocusOut;
        XSendEvent (display, children[i], False, NoEventMask, &event);
    }

    if (children != nullptr)
        XFree (children);

    // Flushes the sent events to the server before returning.
    XSync (display, False);
    // True only when at least one window was told; a host window with no children gives false.
    return count > 0;
}

} // namespace qm::host
