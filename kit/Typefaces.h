#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mw::ui
{
/** The kit's typefaces, loaded once per process from the fonts compiled into the module.

    Created on first use (safe from any thread) and deleted by the framework at shutdown. The
    typefaces are read-only after construction and shared by reference count, so a font made from
    one stays valid after the instance is gone. A typeface whose data cannot be read stays null;
    the font functions then fall back to the framework's default font.
*/
class Typefaces : public juce::DeletedAtShutdown
{
public:
    ~Typefaces() override;

    JUCE_DECLARE_SINGLETON (Typefaces, false)

    juce::Typeface::Ptr sansRegular;
    juce::Typeface::Ptr sansMedium;
    juce::Typeface::Ptr sansSemiBold;
    juce::Typeface::Ptr monoRegular;
    juce::Typeface::Ptr monoMedium;

private:
    Typefaces();

    JUCE_DECLARE_NON_COPYABLE (Typefaces)
};

/** Family names that the kit's look-and-feel maps to the kit typefaces. They are keys of that
    mapping, not the names inside the font files.
*/
inline const juce::String sansFamilyName { "MW Sans" };
inline const juce::String monoFamilyName { "MW Mono" };

/** Weights of the sans face. */
enum SansWeight
{
    sansRegularWeight = 0,
    sansMediumWeight = 1,
    sansSemiBoldWeight = 2
};

/** The sans face at a height; weight 0 is Regular, 1 Medium, 2 SemiBold (others are clamped). */
juce::Font makeSansFont (float height, int weight = sansRegularWeight);

/** The mono face at a height, Regular or Medium. */
juce::Font makeMonoFont (float height, bool medium = false);

/** A font of the typeface at the height, or the default font of that height when the typeface is
    missing: a face that failed to load never takes the editor down.
*/
juce::Font makeFontFromTypeface (const juce::Typeface::Ptr& typeface, float height);

/** Reads a TrueType or OpenType font file held in memory. Returns null when the data is not a
    complete font file (checked here first, as the framework's font readers do not all survive
    damaged data) or when the platform cannot read it.
*/
juce::Typeface::Ptr loadTypefaceFromMemory (const void* data, size_t size);

/** The typeface pair of the maker wordmark; empty until the `Typefaces` instance fills it. */
struct WordmarkTypefaces
{
    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr bold;
};

/** The process's wordmark pair. Message thread only. */
WordmarkTypefaces& getWordmarkTypefaces();

/** Swaps the given typefaces into the wordmark pair; the previous ones are released. */
void setWordmarkTypefaces (juce::Typeface::Ptr regular, juce::Typeface::Ptr bold);

/** The wordmark face at a height, with the wordmark's wide letter spacing. Without wordmark
    typefaces, the framework's default font of that height (bold or plain).
*/
juce::Font makeWordmarkFont (float height, bool bold);
} // namespace mw::ui
