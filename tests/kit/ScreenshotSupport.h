#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kittest
{
/** Writes an image as a PNG into the build's screenshots folder (made when missing), for people
    to look at; returns the file. */
inline juce::File writeScreenshot (const juce::Image& image, const juce::String& fileName)
{
    const juce::File folder (QUILLMONT_SCREENSHOT_DIR);
    EXPECT_TRUE (folder.createDirectory()) << folder.getFullPathName();

    const auto file = folder.getChildFile (fileName);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    EXPECT_TRUE (stream.openedOk()) << file.getFullPathName();
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    return file;
}
} // namespace kittest
