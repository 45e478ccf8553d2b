// The plug-in keeps the X errors of the framework's own connection to itself. Xlib has one error
// handler per process, and a DAW's (GDK's) ends the process on any error outside its own traps: the
// framework's focus check, asking about a window that the window manager had just destroyed, ended
// the DAW that way.
//
// These tests play the host: its handler, installed before the plug-in loads as a DAW's toolkit
// installs it, records every error that reaches it; the framework starts and shuts down inside each
// test, as a host loads and releases the plug-in; and requests fail on purpose on the framework's
// connection and on others. Each test runs in a process of its own (CTest runs them so), as the
// handler, once installed, is the process's.
#include "EditorTestSupport.h"
#include "FrameworkDisplay.h"
#include "QuillmontAudioProcessorEditor.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <vector>

// Xlib defines these as macros; they collide with framework names.
#undef Bool
#undef None
#undef Status

namespace
{
struct SeenError
{
    Display* display;
    int errorCode, requestCode;
};

std::vector<SeenError> hostSaw, trapSaw, laterSaw;
XErrorHandler replacedByLater = nullptr;

SeenError seen (Display* display, const XErrorEvent* error)
{
    return { display, error->error_code, error->request_code };
}

/** The DAW's handler. GDK's would end the process here. */
int hostHandler (Display* display, XErrorEvent* error)
{
    hostSaw.push_back (seen (display, error));
    return 0;
}

/** A handler swapped in around one call and out again, as GDK's error traps do. */
int trapHandler (Display* display, XErrorEvent* error)
{
    trapSaw.push_back (seen (display, error));
    return 0;
}

/** A handler installed after the plug-in's that hands every error on to the one it replaced, as
    another library in a DAW may install one. */
int laterHandler (Display* display, XErrorEvent* error)
{
    laterSaw.push_back (seen (display, error));
    return replacedByLater != nullptr ? replacedByLater (display, error) : 0;
}

/** The framework running with the product's editor on the display, as in a host that shows it. */
struct RunningPlugIn
{
    RunningPlugIn()
    {
        QuillmontAudioProcessorEditor::installAsProcessorEditor();
        editor.reset (processor.createEditor());
        shown = editor != nullptr && qmtest::showOnDisplay (*editor);
    }

    juce::ScopedJuceInitialiser_GUI framework;
    QuillmontAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool shown = false;
};

class FrameworkErrorsOnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no X display";

        connection = XOpenDisplay (nullptr);
        ASSERT_NE (connection, nullptr);
        replacedByHost = XSetErrorHandler (hostHandler);
    }

    void TearDown() override
    {
        if (connection == nullptr)
            return;

        XSetErrorHandler (replacedByHost);
        XCloseDisplay (connection);
    }

    /** Asks the X server, on the given connection, about a window that no longer exists, and waits
        for the answer: one BadWindow error for X_QueryTree on that connection. */
    void failOn (Display* display) const
    {
        const auto window = XCreateSimpleWindow (connection, DefaultRootWindow (connection), 0, 0, 1, 1, 0, 0, 0);
        XDestroyWindow (connection, window);
        XSync (connection, False);

        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &count) != 0 && children != nullptr)
            XFree (children);

        XSync (display, False);
    }

    static void expectQueryTreeFailure (const SeenError& error, Display* display)
    {
        EXPECT_EQ (error.display, display);
        EXPECT_EQ (error.errorCode, BadWindow);
        EXPECT_EQ (error.requestCode, X_QueryTree);
    }

    Display* connection = nullptr;
    XErrorHandler replacedByHost = nullptr;
};
} // namespace

TEST_F (FrameworkErrorsOnDisplay, StayWithThePlugInWhileTheHostAndItsTrapsSeeTheirOwn)
{
    auto plugIn = std::make_unique<RunningPlugIn>();
    ASSERT_TRUE (plugIn->shown);
    auto* framework = static_cast<Display*> (qmtest::getFrameworkDisplay());
    ASSERT_NE (framework, nullptr);
    ASSERT_NE (framework, connection);

    failOn (framework);
    EXPECT_TRUE (hostSaw.empty()) << "an error on the framework's connection reached the host's handler";

    failOn (connection);
    ASSERT_EQ (hostSaw.size(), 1u);
    expectQueryTreeFailure (hostSaw[0], connection);

    const auto beforeTrap = XSetErrorHandler (trapHandler);
    failOn (connection);
    failOn (framework);
    EXPECT_EQ (XSetErrorHandler (beforeTrap), trapHandler);
    ASSERT_EQ (trapSaw.size(), 2u);
    expectQueryTreeFailure (trapSaw[0], connection);
    expectQueryTreeFailure (trapSaw[1], framework);
    EXPECT_EQ (hostSaw.size(), 1u);

    // As a host releases the plug-in's last instance: the framework shuts its windowing down.
    plugIn.reset();
    EXPECT_EQ (XSetErrorHandler (hostHandler), hostHandler) << "the host's handler is not installed again";

    failOn (connection);
    ASSERT_EQ (hostSaw.size(), 2u);
    expectQueryTreeFailure (hostSaw[1], connection);
}

TEST_F (FrameworkErrorsOnDisplay, BehindALaterHandlerTheChainHoldsAcrossAShutdownAndAReopen)
{
    auto plugIn = std::make_unique<RunningPlugIn>();
    ASSERT_TRUE (plugIn->shown);
    replacedByLater = XSetErrorHandler (laterHandler);

    // The later handler still calls the plug-in's, which must not leave it or go anywhere.
    plugIn.reset();
    EXPECT_EQ (XSetErrorHandler (laterHandler), laterHandler) << "the shutdown took out a handler that is not the plug-in's";

    failOn (connection);
    EXPECT_EQ (laterSaw.size(), 1u);
    ASSERT_EQ (hostSaw.size(), 1u);
    expectQueryTreeFailure (hostSaw[0], connection);

    // Opened again, the plug-in's handler keeps the new connection's errors without a second install
    // behind the later handler, which would make a loop.
    plugIn = std::make_unique<RunningPlugIn>();
    ASSERT_TRUE (plugIn->shown);
    auto* framework = static_cast<Display*> (qmtest::getFrameworkDisplay());
    ASSERT_NE (framework, nullptr);

    failOn (framework);
    EXPECT_EQ (laterSaw.size(), 2u);
    EXPECT_EQ (hostSaw.size(), 1u) << "an error on the reopened framework's connection reached the host's handler";

    failOn (connection);
    EXPECT_EQ (laterSaw.size(), 3u);
    ASSERT_EQ (hostSaw.size(), 2u);
    expectQueryTreeFailure (hostSaw[1], connection);

    // With the later handler gone, the plug-in's is the installed one again, and the shutdown takes
    // it out.
    EXPECT_EQ (XSetErrorHandler (replacedByLater), laterHandler);
    plugIn.reset();
    EXPECT_EQ (XSetErrorHandler (hostHandler), hostHandler) << "the host's handler is not installed again";
}
