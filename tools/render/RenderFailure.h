#pragma once

#include <stdexcept>
#include <string>

// A problem with the user's input (arguments, files, parameter values). main() prints its message
// as one line on stderr and exits with code 2; nothing has been written by then.
class RenderFailure : public std::runtime_error
{
public:
    explicit RenderFailure (const std::string& message) : std::runtime_error (message) {}
};
