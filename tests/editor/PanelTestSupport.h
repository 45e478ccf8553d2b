#pragma once

#include "kit/GestureCounter.h"
#include "kit/ImageTestHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qmtest
{
/** Records every repaint that reaches a component (its own or one of its children's): the
    framework hands each repaint to a component's cached image first. Remove it before painting, as
    a component with a cached image paints through it. */
class RepaintProbe
{
public:
    explicit RepaintProbe (juce::Component& c) :
        component (c)
    {
        component.setVisible (true);
        // The component owns (and deletes) its cached image; the recorder only writes into areas.
        recorder = new Recorder (*this);
        component.setCachedComponentImage (recorder);
        // Showing the component and installing the recorder repaint it: only later repaints count.
        clear();
    }

    ~RepaintProbe() { detach(); }

    void detach()
    {
        if (recorder != nullptr && component.getCachedComponentImage() == recorder)
            component.setCachedComponentImage (nullptr);

        recorder = nullptr;
    }

    bool repainted() const { return ! areas.isEmpty(); }
    bool repaintedOver (juce::Rectangle<int> area) const { return areas.containsRectangle (area); }
    void clear() { areas.clear(); }

private:
    struct Recorder : juce::CachedComponentImage
    {
        explicit Recorder (RepaintProbe& p) :
            probe (p) {}

        void paint (juce::Graphics&) override {}
        bool invalidateAll() override
        {
            probe.areas.add (probe.component.getLocalBounds());
            return true;
        }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            probe.areas.add (area);
            return true;
        }
        void releaseResources() override {}

        RepaintProbe& probe;
    };

    juce::Component& component;
    Recorder* recorder = nullptr;
    juce::RectangleList<int> areas;
};

/** The component and its children drawn into a fresh transparent image of its size. */
inline juce::Image render (juce::Component& component)
{
    return kittest::paintAlone (component);
}
} // namespace qmtest
