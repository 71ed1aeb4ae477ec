// The sanitizers read these when a program starts, so every run of a sanitizer build (ctest, a
// fuzz target, a program started by a test, or one started by hand) fails at its first report
// and skips exactly what the suppression files beside this one name.
extern "C"
{
// Each sanitizer's runtime looks these up by name; only the ones of the sanitizers built in are read.
const char* __asan_default_options();
const char* __ubsan_default_options();
const char* __tsan_default_options();

const char* __asan_default_options() { return "detect_stack_use_after_return=1:strict_init_order=1"; }

const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1:suppressions=" DEEPLINE_SUPPRESSIONS_DIR "/ubsan.supp";
}

const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1:suppressions=" DEEPLINE_SUPPRESSIONS_DIR "/tsan.supp";
}
}
