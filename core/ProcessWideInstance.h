#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace qm
{
/** Holds a process-wide object that lives exactly as long as someone holds a strong reference:
    the first caller creates it, the last holder destroys it, and a caller after that creates a
    new one. Meant to be a function-local static, so it outlives every holder it hands out.
*/
template <typename Object>
class ProcessWideInstance
{
public:
    /** The live object, or a new one from create() (which returns a std::shared_ptr<Object>). */
    template <typename Create>
    std::shared_ptr<Object> getOrCreate (Create&& create)
    {
        const juce::SpinLock::ScopedLockType scopedLock (lock);

        if (auto existing = instance.lock())
            return existing;

        std::shared_ptr<Object> created = create();
        instance = created;
        return created;
    }

private:
    juce::SpinLock lock;
    std::weak_ptr<Object> instance;
};
} // namespace qm
