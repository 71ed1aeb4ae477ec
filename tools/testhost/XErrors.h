#pragma once

// A console program that shows windows gets no X error handler from the framework (only GUI
// applications do), so the first harmless error from a plug-in's window, a BadAtom say, would end
// the program. Errors are ignored instead; what matters is checked on the windows themselves.
void ignoreXErrors();
