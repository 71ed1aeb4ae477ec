/*
 * Swallows X protocol errors through a handler that simply returns.
 */
#include "XErrors.h"

#include <X11/Xlib.h>

namespace
{
int ignore (Display*, XErrorEvent*) { return 0; }
} // namespace

void ignoreXErrors() { XSetErrorHandler (ignore); }
