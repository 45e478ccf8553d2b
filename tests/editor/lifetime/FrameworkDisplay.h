#pragma once

namespace qmtest
{
/** The framework's own X connection (an Xlib Display), or nullptr while its window system is not
    running. Kept in a file of its own: the framework shows it only with Xlib's headers, whose macros
    collide with names in the product's headers. */
void* getFrameworkDisplay();
} // namespace qmtest
