/*
 * Both methods discard their argument and leave state, count and buffer untouched.
 */
#include "processor/LearnCapture.h"

void LearnCapture::prepare (double sampleRate)
{
    (void) sampleRate;
}

void LearnCapture::begin (bool learnRequested) noexcept
{
    (void) learnRequested;
}
