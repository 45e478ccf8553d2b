#include "PluginModule.h"

#include "Vst3Interfaces.h"

namespace qm::host
{
namespace
{
    /** The shared object inside a bundle: Contents/<architecture>-linux/<name>.so. */
    juce::File findModuleBinary (const juce::File& bundleToSearch)
    {
        // Returns the first .so of the first matching folder; a bundle with none gives an empty
        // File, which later fails to open.
        for (const auto& folder : bundleToSearch.getChildFile ("Contents").findChildFiles (juce::File::findDirectories, false, "*-linux"))
            for (const auto& binary : folder.findChildFiles (juce::File::findFiles, false, "*.so"))
                return binary;

        return {};
    }

    juce::String fromFixedText (const char* text, size_t capacity)
    {
        // Fixed-size SDK text fields need not end in a terminator, so strnlen stops at the field's
        // capacity.
        return juce::String::fromUTF8 (text, static_cast<int> (strnlen (text, capacity)));
    }
} // namespace

PluginModule::PluginModule (const juce::File& bundleToLoad) :
    bundle (bundleToLoad)
{
    if (! bundle.exists())
    {
        error = "no such VST3 bundle: " + bundle.getFullPathName();
        return;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
    {
        error = "not a loadable VST3 module: " + bundle.getFullPathName();
        return;
    }

    // Only the first description is kept; further classes of the module are not instantiable here.
    description = *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> PluginModule::createInstance (double sampleRate, int blockSize, juce::String& errorMessage)
{
    if (! isLoaded())
    {
        errorMessage = error;
        return {};
    }

    auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, errorMessage);

    // Gives a reason when the format fails without one, so callers always get a message with
    // nullptr.
    if (instance == nullptr && errorMessage.isEmpty())
        errorMessage = "the module could not create an instance of " + description.name;

    return instance;
}

juce::File PluginModule::getModuleBinary() const
{
    return findModuleBinary (bundle);
}

juce::Array<FactoryClass> PluginModule::getFactoryClasses() const
{
    juce::Array<FactoryClass> classes;
    juce::DynamicLibrary library;

    // An unopenable or missing binary gives an empty list, not an error.
    if (! library.open (getModuleBinary().getFullPathName()))
        return classes;

    using GetFactory = Steinberg::IPluginFactory* (*) ();
    const auto getFactory = reinterpret_cast<GetFactory> (library.getFunction ("GetPluginFactory"));

    if (getFactory == nullptr)
        return classes;

    auto* factory = getFactory();

    if (factory == nullptr)
        return classes;

    Steinberg::IPluginFactory2* factory2 = nullptr;

    // Factories without the extended interface keep factory2 null, so it is neither used nor
    // released.
    if (factory->queryInterface (Steinberg::IPluginFactory2::iid, reinterpret_cast<void**> (&factory2)) != Steinberg::kResultOk)
        factory2 = nullptr;

    for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
    {
        FactoryClass entry;
        Steinberg::PClassInfo2 info2;

        // When the extended info fails, the basic info is tried; such entries leave subCategories,
        // vendor and version empty.
        if (factory2 != nullptr && factory2->getClassInfo2 (i, &info2) == Steinberg::kResultOk)
        {
            entry.category = fromFixedText (info2.category, sizeof (info2.category));
            entry.name = fromFixedText (info2.name, sizeof (info2.name));
            entry.subCategories = fromFixedText (info2.subCategories, sizeof (info2.subCategories));
            entry.vendor = fromFixedText (info2.vendor, sizeof (info2.vendor));
            entry.version = fromFixedText (info2.version, sizeof (info2.version));
        }
        else
        {
            Steinberg::PClassInfo info;

            // A class neither call describes is skipped, so the list can hold fewer entries than
            // countClasses.
            if (factory->getClassInfo (i, &info) != Steinberg::kResultOk)
                continue;

            entry.category = fromFixedText (info.category, sizeof (info.category));
            entry.name = fromFixedText (info.name, sizeof (info.name));
        }

        classes.add (entry);
    }

    // Both factory references are released before the library object closes at return.
    if (factory2 != nullptr)
        factory2->release();

    factory->release();
    return classes;
}

} // namespace qm::host
