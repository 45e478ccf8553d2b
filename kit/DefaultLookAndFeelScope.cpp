#include "DefaultLookAndFeelScope.h"

#include "Typefaces.h"

namespace mw::ui
{
std::shared_ptr<DefaultLookAndFeelScope> DefaultLookAndFeelScope::acquire()
{
    static juce::SpinLock lock;
    static std::weak_ptr<DefaultLookAndFeelScope> current;

    const juce::SpinLock::ScopedLockType scopedLock (lock);

    if (auto existing = current.lock())
        return existing;

    std::shared_ptr<DefaultLookAndFeelScope> scope (new DefaultLookAndFeelScope());
    current = scope;
    return scope;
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
