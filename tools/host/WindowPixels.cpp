/*
 * Reads back what the X server shows. grabWindowArea copies an area of a window, children
 * included, into an opaque RGB image, and findTopChildWindow returns the last child in a window's
 * stacking order with its geometry. Each call opens its own display connection and closes it again
 * on every path, so nothing is shared between calls or with the framework's connection.
 */
#include "WindowPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Xlib defines these as macros; they collide with framework names.
#undef Bool
#undef None
#undef Status

namespace qm::host
{
namespace
{
    /** Xlib's default handler ends the process on any error; a request for the pixels of an area
        that is not wholly visible fails with BadMatch, and gives no image instead. */
    int ignoreXError (::Display*, XErrorEvent*)
    {
        // Returning 0 lets Xlib carry on; XGetImage then reports the failure as a null image.
        return 0;
    }
} // namespace

std::optional<juce::Image> grabWindowArea (unsigned long window, juce::Rectangle<int> area, juce::String& errorMessage)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        errorMessage = "cannot open the X display for the screenshot";
        return {};
    }

    XSync (display, False);
    // The error handler is process-wide, so it is swapped in only around XGetImage and restored at
    // once; XGetImage waits for its reply, so its error arrives while the handler is in place.
    const auto previousHandler = XSetErrorHandler (ignoreXError);
    auto* ximage = XGetImage (display, static_cast<::Window> (window), area.getX(), area.getY(), static_cast<unsigned int> (area.getWidth()), static_cast<unsigned int> (area.getHeight()), AllPlanes, ZPixmap);
    XSetErrorHandler (previousHandler);

    if (ximage == nullptr)
    {
        XCloseDisplay (display);
        errorMessage = "the X server gave no pixels for the editor window";
        return {};
    }

    // Opaque RGB: any alpha in the window's pixels is not carried over.
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    // Scales one colour field of a pixel to 0..255 by shifting past the mask's low zero bits and
    // dividing by the field's maximum. For a red mask of 0xf800 the shift is 11 and the maximum
    // 31, so a field of 31 gives 255 and 16 gives 131. A zero mask gives 0 rather than shifting
    // forever.
    const auto channel = [] (unsigned long pixel, unsigned long mask)
    {
        if (mask == 0)
            return juce::uint8 (0);

        int shift = 0;

        while (((mask >> shift) & 1u) == 0)
            ++shift;

        return static_cast<juce::uint8> (((pixel & mask) >> shift) * 255u / (mask >> shift));
    };

    for (int y = 0; y < area.getHeight(); ++y)
    {
        for (int x = 0; x < area.getWidth(); ++x)
        {
            // XGetPixel takes care of the image's depth and byte order, so the loop works whatever
            // format the server returns.
            const auto pixel = XGetPixel (ximage, x, y);
            image.setPixelAt (x, y, juce::Colour (channel (pixel, ximage->red_mask), channel (pixel, ximage->green_mask), channel (pixel, ximage->blue_mask)));
        }
    }

    // The JUCE image was written pixel by pixel, so the X image and the connection can both go
    // before returning.
    XDestroyImage (ximage);
    XCloseDisplay (display);
    return image;
}

std::optional<ChildWindow> findTopChildWindow (unsigned long window)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    XSync (display, False);
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    std::optional<ChildWindow> found;

    // A window with no children, or a failed query, leaves found empty.
    if (XQueryTree (display, static_cast<::Window> (window), &root, &parent, &children, &count) != 0 && count > 0)
    {
        // The last child is the top of the stacking order.
        const auto child = children[count - 1];
        XWindowAttributes attributes {};

        // XGetWindowAttributes gives x and y relative to the parent, as ChildWindow::bounds
        // expects; if it fails, nothing is returned.
        if (XGetWindowAttributes (display, child, &attributes) != 0)
            found = ChildWindow { static_cast<unsigned long> (child), { attributes.x, attributes.y, attributes.width, attributes.height } };
    }

    if (children != nullptr)
        XFree (children);

    XCloseDisplay (display);
    return found;
}

} // namespace qm::host
