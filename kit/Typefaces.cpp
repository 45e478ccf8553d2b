/*
 * Checks embedded font data and turns it into typefaces and fonts. `loadTypefaceFromMemory` checks
 * the sfnt header and table directory before the platform reader sees the bytes. The `Typefaces`
 * singleton loads the sans and mono faces at construction. It hands the wordmark pair to a
 * separate function-local static, and clears that pair again when it is destroyed. `makeSansFont`
 * and `makeMonoFont` reach their faces through the singleton, while `makeWordmarkFont` reads only
 * the static pair. Each of the three falls back to a default font of the requested height when its
 * typeface is missing.
 */
#include "Typefaces.h"

#include "KitFontData.h"

#include <set>

namespace mw::ui
{
namespace
{
    // The caller must make sure four bytes are readable at `bytes`. The read does not depend on
    // alignment.
    juce::uint32 readBigEndian32 (const juce::uint8* bytes)
    {
        return juce::ByteOrder::bigEndianInt (bytes);
    }

    juce::uint16 readBigEndian16 (const juce::uint8* bytes)
    {
        return juce::ByteOrder::bigEndianShort (bytes);
    }

    // The structure of an sfnt font file: a 12-byte header (version, table count and three search
    // fields), then one 16-byte record per table (tag, checksum, offset, length).
    bool isCompleteFontFile (const void* data, size_t size)
    {
        constexpr size_t headerSize = 12;
        constexpr size_t tableCountOffset = 4;
        constexpr size_t tableRecordSize = 16;
        // Inside a record the tag sits at 0 and the checksum at 4, ahead of the offset and length
        // fields.
        constexpr size_t recordOffsetField = 8;
        constexpr size_t recordLengthField = 12;

        // Null data, or data too short for the header, is rejected before any byte is read.
        if (data == nullptr || size < headerSize)
            return false;

        const auto* bytes = static_cast<const juce::uint8*> (data);
        const auto version = readBigEndian32 (bytes);

        constexpr juce::uint32 trueTypeVersion = 0x00010000;
        constexpr juce::uint32 appleTrueTypeVersion = 0x74727565; // 'true'
        constexpr juce::uint32 openTypeCffVersion = 0x4f54544f; // 'OTTO'

        if (version != trueTypeVersion && version != appleTrueTypeVersion && version != openTypeCffVersion)
            return false;

        // The table count is 16 bits wide, so `numTables * tableRecordSize` cannot overflow. For
        // example, 10 tables need 12 + 160 = 172 bytes.
        const size_t numTables = readBigEndian16 (bytes + tableCountOffset);

        if (numTables == 0 || headerSize + numTables * tableRecordSize > size)
            return false;

        std::set<juce::uint32> tags;

        for (size_t index = 0; index < numTables; ++index)
        {
            const auto* record = bytes + headerSize + index * tableRecordSize;
            const size_t offset = readBigEndian32 (record + recordOffsetField);
            const size_t length = readBigEndian32 (record + recordLengthField);

            // Comparing the length against `size - offset` avoids the wrap-around that `offset +
            // length` could cause. The subtraction cannot underflow because `offset > size` is
            // tested first. For example, with size 1000, offset 900 and length 200, the length
            // exceeds 100 and the file is rejected.
            if (offset > size || length > size - offset)
                return false;

            // A set collapses duplicate tags, so it only records which tags are present.
            tags.insert (readBigEndian32 (record));
        }

        // The tables without which no platform reader can map characters to outlines.
        for (const char* required : { "cmap", "head", "hhea", "hmtx", "maxp", "name" })
            if (tags.count (readBigEndian32 (reinterpret_cast<const juce::uint8*> (required))) == 0)
                return false;

        return true;
    }
} // namespace

juce::Typeface::Ptr loadTypefaceFromMemory (const void* data, size_t size)
{
    if (! isCompleteFontFile (data, size))
        return {};

    auto typeface = juce::Typeface::createSystemTypefaceFor (data, size);

    // Some platforms hand back an empty typeface rather than null when they cannot read the data.
    if (typeface == nullptr || typeface->getName().isEmpty())
        return {};

    return typeface;
}

juce::Font makeFontFromTypeface (const juce::Typeface::Ptr& typeface, float height)
{
    // A null typeface gives a default font of the same height, so callers never have to test for
    // one.
    if (typeface == nullptr)
        return juce::Font (height);

    return juce::Font (typeface).withHeight (height);
}

//==============================================================================
JUCE_IMPLEMENT_SINGLETON (Typefaces)

Typefaces::Typefaces()
{
    // Construction calls none of the font functions: they would ask for the instance being built.
    sansRegular = loadTypefaceFromMemory (KitFontData::IBMPlexSansCondensedRegular_ttf,
                                          KitFontData::IBMPlexSansCondensedRegular_ttfSize);
    sansMedium = loadTypefaceFromMemory (KitFontData::IBMPlexSansCondensedMedium_ttf,
                                         KitFontData::IBMPlexSansCondensedMedium_ttfSize);
    sansSemiBold = loadTypefaceFromMemory (KitFontData::IBMPlexSansCondensedSemiBold_ttf,
                                           KitFontData::IBMPlexSansCondensedSemiBold_ttfSize);
    monoRegular = loadTypefaceFromMemory (KitFontData::IBMPlexMonoRegular_ttf,
                                          KitFontData::IBMPlexMonoRegular_ttfSize);
    monoMedium = loadTypefaceFromMemory (KitFontData::IBMPlexMonoMedium_ttf,
                                         KitFontData::IBMPlexMonoMedium_ttfSize);

    // The wordmark faces go into the shared pair, not into members, so `makeWordmarkFont` never
    // needs the singleton. If either load fails, that side stays null and the fallback font is
    // used.
    auto wordmarkBold = loadTypefaceFromMemory (KitFontData::InterBold_ttf, KitFontData::InterBold_ttfSize);
    auto wordmarkRegular = loadTypefaceFromMemory (KitFontData::InterRegular_ttf, KitFontData::InterRegular_ttfSize);
    setWordmarkTypefaces (std::move (wordmarkRegular), std::move (wordmarkBold));
}

Typefaces::~Typefaces()
{
    // Clearing the pair releases the wordmark typefaces together with the singleton instead of
    // leaving them in the static until shutdown.
    setWordmarkTypefaces (nullptr, nullptr);
    clearSingletonInstance();
}

//==============================================================================
juce::Font makeSansFont (float height, int weight)
{
    // `getInstance` builds the singleton on first use. A null result gives the default font.
    auto* typefaces = Typefaces::getInstance();

    if (typefaces == nullptr)
        return juce::Font (height);

    // A weight outside the regular to semi-bold range is clamped to the nearer end. An in-range
    // weight that is neither medium nor semi-bold picks regular.
    switch (juce::jlimit (static_cast<int> (sansRegularWeight), static_cast<int> (sansSemiBoldWeight), weight))
    {
        case sansMediumWeight:
            return makeFontFromTypeface (typefaces->sansMedium, height);
        case sansSemiBoldWeight:
            return makeFontFromTypeface (typefaces->sansSemiBold, height);
        default:
            return makeFontFromTypeface (typefaces->sansRegular, height);
    }
}

juce::Font makeMonoFont (float height, bool medium)
{
    auto* typefaces = Typefaces::getInstance();

    if (typefaces == nullptr)
        return juce::Font (height);

    return makeFontFromTypeface (medium ? typefaces->monoMedium : typefaces->monoRegular, height);
}

//==============================================================================
WordmarkTypefaces& getWordmarkTypefaces()
{
    // Both pointers start null until the `Typefaces` constructor fills them.
    static WordmarkTypefaces pair;
    return pair;
}

void setWordmarkTypefaces (juce::Typeface::Ptr regular, juce::Typeface::Ptr bold)
{
    auto& pair = getWordmarkTypefaces();
    // The swap moves the new pointers in and leaves the old ones in the parameters, which release
    // them when the function returns.
    std::swap (pair.regular, regular);
    std::swap (pair.bold, bold);
}

juce::Font makeWordmarkFont (float height, bool bold)
{
    // The wordmark's letters stand well apart: 0.42 of the height of extra space between them.
    constexpr float wordmarkKerning = 0.42f;

    const auto& pair = getWordmarkTypefaces();
    const auto& typeface = bold ? pair.bold : pair.regular;

    // Without a loaded face, the default font is used, with the bold style flag set for the bold
    // variant.
    auto font = typeface != nullptr ? juce::Font (typeface).withHeight (height)
                                    : juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);

    // The extra kerning is applied in both branches, so even the fallback keeps the wordmark's
    // letter spacing.
    return font.withExtraKerningFactor (wordmarkKerning);
}
} // namespace mw::ui
