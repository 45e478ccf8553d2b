// The plug-in's editor as a DAW opens it: quillhost loads the built bundle, opens the editor through
// the VST3 editor interface in a top-level window on the X display and writes what the user sees.
// The pictures are judged by probes at the places the layout gives, never against a stored image.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace qm::host::test
{
namespace
{
    const juce::String bundlePath { QUILLMONT_VST3_BUNDLE };
    const juce::File screenshotFolder { QUILLMONT_SCREENSHOT_DIR };

    bool haveDisplay()
    {
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
    }

    /** Runs quillhost editor and loads the PNG it wrote. */
    juce::Image openEditor (const juce::String& pngName, const juce::StringArray& options)
    {
        // The host writes into an existing folder only.
        screenshotFolder.createDirectory();
        const auto png = screenshotFolder.getChildFile (pngName);
        juce::StringArray arguments { "editor", bundlePath, "--screenshot", png.getFullPathName() };
        arguments.addArray (options);

        const auto result = runQuillhost (arguments, Stream::standardOutput);
        EXPECT_EQ (result.exitCode, 0) << result.text;
        EXPECT_TRUE (result.text.contains ("Saved:")) << result.text;

        return juce::ImageFileFormat::loadFrom (png);
    }

    bool isMeterGreen (juce::Colour c)
    {
        return c.getGreen() > 0x90 && c.getRed() < 0x70 && c.getBlue() < 0x90;
    }

    bool isScopeCyan (juce::Colour c)
    {
        return c.getBlue() > 0x70 && c.getGreen() > 0x60 && c.getRed() < c.getBlue() - 0x20;
    }

    /** The level a meter bar shows, read from its topmost green pixel in one column. The IN meter's
        body starts at content y 68; its bars fill 64 px for the 60 dB from -54 to +6 dB. */
    float barLevelDb (const juce::Image& image, int x)
    {
        constexpr int bodyTop = 68, barBottom = bodyTop + 66, barSpan = 64;

        for (int y = bodyTop; y < barBottom; ++y)
            if (isMeterGreen (image.getPixelAt (x, y)))
                return -54.0f + 60.0f * static_cast<float> (barBottom - y) / static_cast<float> (barSpan);

        return -54.0f;
    }
} // namespace

TEST (HostedEditorOnDisplay, OpensAtItsDefaultSizeAndShowsAToneOnItsMeters)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display";

    const auto image = openEditor ("editor-1040-tone.png", { "--tone", "1.5" });
    ASSERT_TRUE (image.isValid());

    EXPECT_EQ (image.getWidth(), 1040);
    EXPECT_EQ (image.getHeight(), 426);

    // Header: the accent line along the top and the header band under it.
    EXPECT_EQ (image.getPixelAt (500, 1).getARGB(), 0xff7fd6eeu);
    EXPECT_EQ (image.getPixelAt (600, 47).getARGB(), 0xff0d1015u);

    // A -6 dBFS sine on both channels: IN and OUT bars, left and right, near -6 dB.
    for (const auto& [meter, x] : { std::pair { "IN left", 760 }, std::pair { "IN right", 763 }, std::pair { "OUT left", 776 }, std::pair { "OUT right", 779 } })
        EXPECT_NEAR (barLevelDb (image, x), -6.0f, 1.2f) << meter;

    // The stereo scope (content 646, 85, 104 x 63) draws a mono signal as a vertical line of dots
    // on its M axis at x 698, from the baseline upwards.
    int onAxis = 0, offAxis = 0;

    for (int y = 88; y < 146; ++y)
        for (int x = 648; x < 748; ++x)
            if (isScopeCyan (image.getPixelAt (x, y)))
                (std::abs (x - 698) <= 1 ? onAxis : offAxis)++;

    EXPECT_GT (onAxis, 20);
    EXPECT_EQ (offAxis, 0);

    // The correlation meter (content 646, 68, 104 x 13) reads +1.00: its bar runs from the centre
    // to the right end of the track, and nothing is filled left of the centre.
    int fillRight = 0, fillLeft = 0;

    for (int x = 656; x < 730; ++x)
    {
        const auto c = image.getPixelAt (x, 74);

        if (c.getBlue() > 0xa0 && c.getGreen() > 0x90)
            (x > 690 ? fillRight : fillLeft)++;
    }

    EXPECT_GT (fillRight, 20);
    EXPECT_EQ (fillLeft, 0);
}

TEST (HostedEditorOnDisplay, OpensAtSeventyFivePercent)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display";

    const auto image = openEditor ("editor-780.png", { "--width", "780" });
    ASSERT_TRUE (image.isValid());

    // 426 x 780 / 1040 = 319.5, to the even neighbour: the smallest size is also the minimum height.
    EXPECT_EQ (image.getWidth(), 780);
    EXPECT_EQ (image.getHeight(), 320);

    // The content is drawn scaled: the accent line and the header band at three quarters.
    EXPECT_EQ (image.getPixelAt (400, 1).getARGB(), 0xff7fd6eeu);
    EXPECT_EQ (image.getPixelAt (450, 35).getARGB(), 0xff0d1015u);
}

TEST (HostedEditorOnDisplay, TakesTheWidthTheHostAsksForAtTheFramesHeight)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display";

    // Heights are 426 x width / 1040 to the nearest pixel, never rounded up. 1560 is also the
    // display's limit on the 1920 x 1080 test display.
    struct Row
    {
        int askedWidth, width, height;
    };

    for (const auto& row : { Row { 782, 782, 320 }, // 320.3
                             Row { 1041, 1041, 426 }, // 426.4
                             Row { 1300, 1300, 532 }, // 532.5, to the even neighbour
                             Row { 1560, 1560, 639 } })
    {
        const auto image = openEditor ("editor-width-" + juce::String (row.askedWidth) + ".png", { "--width", juce::String (row.askedWidth) });
        ASSERT_TRUE (image.isValid()) << row.askedWidth;
        EXPECT_EQ (image.getWidth(), row.width) << row.askedWidth;
        EXPECT_EQ (image.getHeight(), row.height) << row.askedWidth;
    }
}

TEST (HostedEditorOnDisplay, AScreenshotThatCannotBeWrittenEndsWithOneLineAndNoFile)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display";

    // A folder that does not exist, as the other commands do, is not made; a disk that fills up
    // (a file size limit of 1024 bytes, its signal ignored) leaves no truncated image.
    const ScratchFolder scratch;
    const auto inMissingFolder = scratch.file ("no/such/folder/shot.png");
    const auto onFullDisk = scratch.file ("shot.png");

    struct Row
    {
        juce::StringArray prefix;
        juce::File png;
        juce::String reason;
    };

    for (const auto& row : { Row { {}, inMissingFolder, "no such folder" },
                             Row { { "bash", "-c", "trap '' XFSZ; ulimit -f 1; exec \"$@\"", "bash" }, onFullDisk, "File too large" } })
    {
        auto commandLine = row.prefix;
        commandLine.addArray ({ QUILLHOST_EXECUTABLE, "editor", bundlePath, "--screenshot", row.png.getFullPathName() });
        const auto result = runProcess (commandLine, Stream::standardError);

        EXPECT_EQ (result.exitCode, 1) << result.text;
        EXPECT_TRUE (result.text.startsWith ("quillhost: cannot write " + row.png.getFullPathName() + ": " + row.reason)) << result.text;
    }

    EXPECT_FALSE (scratch.file ("no").exists());
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (HostedEditorCommand, WithoutADisplayTheCommandFailsWithOneLine)
{
    // A place the screenshot could be written to: the output is checked before the display.
    const ScratchFolder scratch;
    const auto png = scratch.file ("never.png");
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray { "env", "-u", "DISPLAY", QUILLHOST_EXECUTABLE, "editor", bundlePath, "--screenshot", png.getFullPathName() },
                                juce::ChildProcess::wantStdErr));
    const auto text = process.readAllProcessOutput();
    ASSERT_TRUE (process.waitForProcessToFinish (60000));

    EXPECT_EQ (process.getExitCode(), 1u);
    EXPECT_TRUE (text.startsWith ("quillhost: no display")) << text;
    EXPECT_EQ (juce::StringArray::fromLines (text.trim()).size(), 1) << text;
    EXPECT_FALSE (png.exists());
}

TEST (HostedEditorCommand, BadCommandLinesGetAUsageError)
{
    struct Row
    {
        juce::StringArray arguments;
        int exitCode;
        const char* startsWith;
    };

    for (const auto& row : { Row { { "editor", bundlePath }, 2, "quillhost: usage: quillhost editor BUNDLE --screenshot" },
                             Row { { "editor", bundlePath, "--screenshot", "x.png", "--width", "wide" }, 2, "quillhost: --width needs a number" },
                             Row { { "editor", bundlePath, "--screenshot", "x.png", "--width", "0" }, 2, "quillhost: --width needs a whole number" },
                             Row { { "editor", bundlePath, "--screenshot", "x.png", "--width", "779" }, 2, "quillhost: --width needs a whole number from 780 to 1560" },
                             Row { { "editor", bundlePath, "--screenshot", "x.png", "--width", "1561" }, 2, "quillhost: --width needs a whole number from 780 to 1560" },
                             Row { { "editor", bundlePath, "--screenshot", "x.png", "--tone", "-1" }, 2, "quillhost: --tone must lie" },
                             Row { { "editor", "/no/such.vst3", "--screenshot", "x.png" }, 1, "quillhost: no such VST3 bundle" } })
    {
        const auto result = runQuillhost (row.arguments, Stream::standardError);
        EXPECT_EQ (result.exitCode, row.exitCode) << row.arguments.joinIntoString (" ");
        EXPECT_TRUE (result.text.startsWith (row.startsWith)) << result.text;
    }
}
} // namespace qm::host::test
