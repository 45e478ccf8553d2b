/*
 * Checks the embedded typefaces and the fonts made from them. This covers the five kit faces held
 * by the Typefaces singleton, the wordmark pair, the font helpers, how the loader treats damaged
 * data, the two-line wordmark drawing, and how the kit look-and-feel and DefaultLookAndFeelScope
 * map font requests to kit faces. Most tests reach the faces through the singleton.
 * WordmarkPairFixture saves the process-wide wordmark pair and puts it back afterwards, so a test
 * that clears the pair leaves later tests unaffected. One test deletes the singleton and has eight
 * threads recreate it at the same moment.
 */
#include "DefaultLookAndFeelScope.h"
#include "ImageTestHelpers.h"
#include "MakerWordmark.h"
#include "MurkwellLookAndFeel.h"
#include "Palette.h"
#include "Typefaces.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Each test that needs the kit faces goes through here, so an absent singleton is recorded as a
// test failure.
mw::ui::Typefaces& typefaces()
{
    auto* instance = mw::ui::Typefaces::getInstance();
    EXPECT_NE (instance, nullptr);
    return *instance;
}

// Reads a font file from the directory the build passes in as a macro. When loading fails it
// records a failure and returns an empty block.
juce::MemoryBlock readFontFile (const char* name)
{
    juce::MemoryBlock data;
    EXPECT_TRUE (juce::File (QUILLMONT_FONT_DIR).getChildFile (name).loadFileAsData (data)) << name;
    return data;
}

/** Keeps the process's wordmark pair as it was before the test. */
class WordmarkPairFixture : public ::testing::Test
{
protected:
    // getInstance() is called before the pair is read, so the saved pair is the one in effect once
    // the kit faces exist.
    void SetUp() override
    {
        mw::ui::Typefaces::getInstance();
        saved = mw::ui::getWordmarkTypefaces();
    }

    // Both saved faces are restored, including after a test that set them to null.
    void TearDown() override { mw::ui::setWordmarkTypefaces (saved.regular, saved.bold); }

    mw::ui::WordmarkTypefaces saved;
};
} // namespace

TEST (Typefaces, LoadEveryFaceFromTheModuleData)
{
    struct Row
    {
        juce::Typeface::Ptr typeface;
        const char* family;
        const char* style;
    };

    auto& kit = typefaces();
    const auto& wordmark = mw::ui::getWordmarkTypefaces();

    // These are the five kit faces and the two wordmark faces, each with the family and style
    // names its data must report.
    for (const auto& row : { Row { kit.sansRegular, "IBM Plex Sans Condensed", "Regular" },
                             Row { kit.sansMedium, "IBM Plex Sans Condensed", "Medium" },
                             Row { kit.sansSemiBold, "IBM Plex Sans Condensed", "SemiBold" },
                             Row { kit.monoRegular, "IBM Plex Mono", "Regular" },
                             Row { kit.monoMedium, "IBM Plex Mono", "Medium" },
                             Row { wordmark.regular, "Inter", "Regular" },
                             Row { wordmark.bold, "Inter", "Bold" } })
    {
        SCOPED_TRACE (juce::String (row.family) + " " + row.style);
        ASSERT_NE (row.typeface, nullptr);
        EXPECT_EQ (row.typeface->getName(), row.family);
        EXPECT_EQ (row.typeface->getStyle(), row.style);

        // Glyphs come out of the embedded outlines, not a substitute.
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        // A single character must map to exactly one glyph whose outline is not empty.
        row.typeface->getGlyphPositions ("K", glyphs, offsets);
        ASSERT_EQ (glyphs.size(), 1);

        juce::Path glyph;
        EXPECT_TRUE (row.typeface->getOutlineForGlyph (glyphs[0], glyph));
        EXPECT_FALSE (glyph.isEmpty());
    }
}

// Eight threads wait at a countdown barrier and then call getInstance() together. Every pointer
// they see must equal the one a later caller gets.
TEST (Typefaces, AreOnePerProcessWhenManyThreadsAskFirst)
{
    // Gone as after the framework's shutdown: the next callers make the instance again, all at once.
    mw::ui::Typefaces::deleteInstance();

    constexpr size_t numThreads = 8;
    std::array<mw::ui::Typefaces*, numThreads> seen {};
    std::atomic<size_t> notYetStarted { numThreads };
    std::vector<std::thread> threads;

    const auto askWithTheOthers = [&seen, &notYetStarted] (size_t index)
    {
        // Each thread counts itself in, then spins until all eight have started, so the first
        // calls to getInstance() overlap as closely as the scheduler allows.
        notYetStarted.fetch_sub (1);

        while (notYetStarted.load() > 0)
            std::this_thread::yield();

        seen[index] = mw::ui::Typefaces::getInstance();
    };

    for (size_t i = 0; i < numThreads; ++i)
        threads.emplace_back (askWithTheOthers, i);

    for (auto& thread : threads)
        thread.join();

    auto* instance = mw::ui::Typefaces::getInstance();
    ASSERT_NE (instance, nullptr);

    for (size_t i = 0; i < numThreads; ++i)
        EXPECT_EQ (seen[i], instance) << "thread " << i;

    // The fonts of every later caller come from that one instance's faces.
    EXPECT_EQ (mw::ui::makeSansFont (13.0f).getTypefacePtr(), instance->sansRegular);
    EXPECT_EQ (mw::ui::makeMonoFont (13.0f, true).getTypefacePtr(), instance->monoMedium);
}

TEST (Typefaces, FontFunctionsUseTheEmbeddedFaces)
{
    struct Row
    {
        const char* name;
        juce::Font font;
        juce::Typeface::Ptr expected;
        float height;
    };

    auto& kit = typefaces();

    // Sans weights 0, 1 and 2 pick regular, medium and semibold. Out-of-range weights clamp, so -3
    // gives regular and 9 gives semibold. The height passes through unchanged in every row.
    for (const auto& row : { Row { "sans 0", mw::ui::makeSansFont (14.0f, 0), kit.sansRegular, 14.0f },
                             Row { "sans 1", mw::ui::makeSansFont (11.5f, 1), kit.sansMedium, 11.5f },
                             Row { "sans 2", mw::ui::makeSansFont (30.0f, 2), kit.sansSemiBold, 30.0f },
                             Row { "sans below range", mw::ui::makeSansFont (12.0f, -3), kit.sansRegular, 12.0f },
                             Row { "sans above range", mw::ui::makeSansFont (12.0f, 9), kit.sansSemiBold, 12.0f },
                             Row { "mono regular", mw::ui::makeMonoFont (12.0f, false), kit.monoRegular, 12.0f },
                             Row { "mono medium", mw::ui::makeMonoFont (9.0f, true), kit.monoMedium, 9.0f } })
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (row.font.getTypefacePtr(), row.expected);
        EXPECT_FLOAT_EQ (row.font.getHeight(), row.height);
    }
}

TEST (Typefaces, FontOfAMissingFaceIsTheDefaultFontOfThatHeight)
{
    // With no typeface, the font falls back to the default sans-serif family at the requested
    // height and still resolves to a real typeface.
    const auto font = mw::ui::makeFontFromTypeface (nullptr, 17.0f);

    EXPECT_FLOAT_EQ (font.getHeight(), 17.0f);
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_NE (font.getTypefacePtr(), nullptr);
}

TEST (Typefaces, DamagedFontDataLoadsNothing)
{
    const auto complete = readFontFile ("IBMPlexMono-Regular.ttf");
    // The size is checked above 4096 so that cutting the data to 4096 bytes below really removes
    // tables.
    ASSERT_GT (complete.getSize(), 4096u);

    const auto loaded = mw::ui::loadTypefaceFromMemory (complete.getData(), complete.getSize());
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->getName(), "IBM Plex Mono");

    // Header and table directory intact, tables cut off.
    EXPECT_EQ (mw::ui::loadTypefaceFromMemory (complete.getData(), 4096), nullptr);

    const char text[] = "definitely not a font file, just some text that is long enough";
    EXPECT_EQ (mw::ui::loadTypefaceFromMemory (text, sizeof (text)), nullptr);
    EXPECT_EQ (mw::ui::loadTypefaceFromMemory (nullptr, 100), nullptr);
    EXPECT_EQ (mw::ui::loadTypefaceFromMemory (complete.getData(), 0), nullptr);

    // A TrueType header announcing 20 tables that are not there.
    const juce::uint8 header[] = { 0, 1, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ (mw::ui::loadTypefaceFromMemory (header, sizeof (header)), nullptr);

    // A table whose offset and length wrap past the end of the data.
    juce::MemoryBlock wrapping (complete);
    // The table records start after the 12-byte offset table. Bytes 8 to 15 of a record are its
    // 32-bit offset and length, so setting all of them to 0xff makes offset plus length,
    // 0xffffffff + 0xffffffff, wrap past 2^32.
    auto* firstRecord = static_cast<juce::uint8*> (wrapping.getData()) + 12;
    for (int byte = 8; byte < 16; ++byte)
        firstRecord[byte] = 0xff;
    EXPECT_EQ (mw::ui::loadTypefaceFromMemory (wrapping.getData(), wrapping.getSize()), nullptr);
}

//==============================================================================
TEST_F (WordmarkPairFixture, WordmarkFontsUseTheInterPairWithWideSpacing)
{
    // Both weights use the pair's own face at the requested height, with the same extra kerning of
    // 0.42.
    const auto& pair = mw::ui::getWordmarkTypefaces();

    for (bool bold : { false, true })
    {
        const auto font = mw::ui::makeWordmarkFont (20.0f, bold);
        EXPECT_EQ (font.getTypefacePtr(), bold ? pair.bold : pair.regular);
        EXPECT_FLOAT_EQ (font.getHeight(), 20.0f);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.42f);
    }
}

TEST_F (WordmarkPairFixture, WordmarkFallsBackToTheDefaultFontWithoutItsFaces)
{
    // The local pointer holds its own reference to the bold face. When the pair drops the face,
    // the count falls by exactly one and the face stays alive for the check.
    juce::Typeface::Ptr heldElsewhere = saved.bold;
    const auto countBefore = heldElsewhere->getReferenceCount();

    mw::ui::setWordmarkTypefaces (nullptr, nullptr);
    EXPECT_EQ (heldElsewhere->getReferenceCount(), countBefore - 1) << "the pair let its face go";

    for (bool bold : { false, true })
    {
        // Without faces, the wordmark font falls back to the default family. It carries the bold
        // flag instead of a bold face and keeps the height and the kerning.
        const auto font = mw::ui::makeWordmarkFont (15.0f, bold);
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_EQ (font.isBold(), bold);
        EXPECT_FLOAT_EQ (font.getHeight(), 15.0f);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.42f);
    }

    // And the wordmark still draws.
    auto image = kittest::makeImage (130, 50);
    juce::Graphics g (image);
    mw::ui::drawMakerWordmark (g, { 0.0f, 0.0f, 130.0f, 50.0f }, 20.0f, juce::Justification::centredLeft);
    // A drawn pixel with alpha above 200 shows that the fallback fonts still put ink down.
    EXPECT_GT (kittest::maximumAlpha (image, image.getBounds()), 200);
}

TEST (Wordmark, StacksTwoLinesInTheirOwnBoxesAndColours)
{
    // getInstance() is called so the wordmark pair is loaded before the drawing.
    mw::ui::Typefaces::getInstance();

    // At height 12 in a 26 px box: "KELO" in a box 13.6 high, "VANTA" in the 12 px below it.
    constexpr int top = 10;
    auto image = kittest::makeImage (100, 50);
    {
        juce::Graphics g (image);
        mw::ui::drawMakerWordmark (g, { 4.0f, static_cast<float> (top), 80.0f, 26.0f }, 12.0f, juce::Justification::centredLeft);
    }

    // Rows top + 13 and top + 14 straddle the boundary between the boxes at top + 13.6.
    const juce::Rectangle<int> firstLine { 0, top, 100, 13 };
    // The first line's box spans rows 10 to 23.6, so the first region covers rows 10 to 22. The
    // second region covers rows 25 to 35, ending where the 26 px box ends at row 36.
    const juce::Rectangle<int> secondLine { 0, top + 15, 100, 11 };

    EXPECT_GT (kittest::inkAmount (image, firstLine), 20.0);
    // Each line's ink must lie within 2 of that line's own palette colour.
    EXPECT_TRUE (kittest::coloursNear (kittest::inkColour (image, firstLine), mw::ui::Palette::wordmarkTop, 2));
    EXPECT_GT (kittest::inkAmount (image, secondLine), 20.0);
    EXPECT_TRUE (kittest::coloursNear (kittest::inkColour (image, secondLine), mw::ui::Palette::wordmarkBottom, 2));
    EXPECT_EQ (kittest::maximumAlpha (image, { 0, 0, 100, top }), 0) << "ink above the box";
    // Rows 36 and below must stay empty. The region's stated height of 50 reaches past the 50-row
    // image.
    EXPECT_EQ (kittest::maximumAlpha (image, { 0, top + 26, 100, 50 }), 0) << "ink below the second line's box";
}

//==============================================================================
TEST (LookAndFeelTypefaces, MapKitFamiliesAndTheDefaultFamily)
{
    struct Row
    {
        juce::Font font;
        juce::Typeface::Ptr expected;
    };

    auto& kit = typefaces();
    mw::ui::MurkwellLookAndFeel lookAndFeel;
    const auto defaultFamily = juce::Font::getDefaultSansSerifFontName();

    // Under the "MW" families, the style name picks the face. Mono "Bold" falls to medium, the
    // heaviest mono face, while sans "Bold" falls to regular because only "SemiBold" names that
    // face. The default family uses the bold flag instead, and italic changes nothing.
    for (const auto& row : { Row { juce::Font ("MW Mono", "Regular", 12.0f), kit.monoRegular },
                             Row { juce::Font ("MW Mono", "Medium", 12.0f), kit.monoMedium },
                             Row { juce::Font ("MW Mono", "Bold", 12.0f), kit.monoMedium },
                             Row { juce::Font ("MW Sans", "SemiBold", 12.0f), kit.sansSemiBold },
                             Row { juce::Font ("MW Sans", "Medium", 12.0f), kit.sansMedium },
                             Row { juce::Font ("MW Sans", "Regular", 12.0f), kit.sansRegular },
                             Row { juce::Font ("MW Sans", "Bold", 12.0f), kit.sansRegular },
                             Row { juce::Font (30.0f, juce::Font::bold), kit.sansSemiBold },
                             Row { juce::Font (30.0f, juce::Font::bold | juce::Font::italic), kit.sansSemiBold },
                             Row { juce::Font (30.0f), kit.sansRegular },
                             Row { juce::Font (defaultFamily, "Italic", 30.0f), kit.sansRegular } })
    {
        SCOPED_TRACE (row.font.getTypefaceName() + " " + row.font.getTypefaceStyle());
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (row.font), row.expected);
    }
}

TEST (LookAndFeelTypefaces, OtherFamiliesFollowTheFrameworkRule)
{
    auto& kit = typefaces();
    mw::ui::MurkwellLookAndFeel lookAndFeel;

    // A family that the look-and-feel does not map must resolve to a face other than all five kit
    // faces.
    const auto typeface = lookAndFeel.getTypefaceForFont (juce::Font ("Some Other Family", "Regular", 12.0f));

    ASSERT_NE (typeface, nullptr);
    for (const auto& kitFace : { kit.sansRegular, kit.sansMedium, kit.sansSemiBold, kit.monoRegular, kit.monoMedium })
        EXPECT_NE (typeface, kitFace);
}

//==============================================================================
TEST (DefaultLookAndFeelScope, SetsTheKitFacesForEveryFontWhileHeld)
{
    auto& kit = typefaces();
    const juce::Font boldDefault (30.0f, juce::Font::bold);

    {
        // Both acquires return the same shared scope, and the kit look-and-feel stays the default
        // until the last holder lets go.
        auto first = mw::ui::DefaultLookAndFeelScope::acquire();
        auto second = mw::ui::DefaultLookAndFeelScope::acquire();
        ASSERT_EQ (first, second);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first->getLookAndFeel());

        // Fonts made from a height alone resolve through the default look-and-feel.
        EXPECT_EQ (juce::Font (30.0f, juce::Font::bold).getTypefacePtr(), kit.sansSemiBold);
        EXPECT_EQ (juce::Font (30.0f).getTypefacePtr(), kit.sansRegular);
        EXPECT_EQ (juce::Font ("MW Mono", "Regular", 10.0f).getTypefacePtr(), kit.monoRegular);

        first.reset();
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second->getLookAndFeel()) << "still held";
    }

    // Once both holders are gone, the default is no longer the kit look-and-feel. The bold font
    // must also resolve differently, which shows that fonts created earlier are not still served
    // from the cache.
    EXPECT_EQ (dynamic_cast<mw::ui::MurkwellLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    EXPECT_NE (juce::Font (30.0f, juce::Font::bold).getTypefacePtr(), kit.sansSemiBold) << "the typeface cache was not cleared";

    // The next editor gets a new scope.
    auto again = mw::ui::DefaultLookAndFeelScope::acquire();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &again->getLookAndFeel());
}

TEST (DefaultLookAndFeelScope, LeavesAnotherDefaultInPlace)
{
    juce::LookAndFeel_V4 other;

    {
        auto scope = mw::ui::DefaultLookAndFeelScope::acquire();
        // A different default is installed while the scope is held. Ending the scope must not
        // replace it.
        juce::LookAndFeel::setDefaultLookAndFeel (&other);
    }

    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &other);
    // The default is cleared before the local look-and-feel goes out of scope, so the process is
    // not left with a default that no longer exists.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
