#include "DefaultLookAndFeelScope.h"

#include "Typefaces.h"

#include "ProcessWideInstance.h"

namespace mw::ui
{
std::shared_ptr<DefaultLookAndFeelScope> DefaultLookAndFeelScope::acquire()
{
    static qm::ProcessWideInstance<DefaultLookAndFeelScope> holder;

    // The constructor is private: std::make_shared cannot reach it.
    return holder.getOrCreate ([]
                               { return std::shared_ptr<DefaultLookAndFeelScope> (new DefaultLookAndFeelScope()); });
}

DefaultLookAndFeelScope::DefaultLookAndFeelScope()
{
    Typefaces::getInstance();
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    // Fonts already resolved through the previous default would otherwise keep their typefaces.
    juce::Typeface::clearTypefaceCache();
}

DefaultLookAndFeelScope::~DefaultLookAndFeelScope()
{
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    juce::Typeface::clearTypefaceCache();
}
} // namespace mw::ui
