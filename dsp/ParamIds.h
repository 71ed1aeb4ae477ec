/*
 * Gives the parameter identifiers one spelling each as compile-time strings, and derives the
 * parameter totals from two hand-kept counts and the band layout. The main identifiers stand
 * alone, while a band contributes only field names, which need a prefix and band to become whole
 * identifiers. The totals follow from the counts, so a new parameter has to be entered both as a
 * name and in its count.
 */
#pragma once

// Every parameter identifier of the plug-in. Band identifiers of the equaliser are formed with
// qm::FreeEq::pid from the field names below.
namespace ids
{
inline constexpr const char* bypass   = "bypass";
inline constexpr const char* sub      = "sub";
inline constexpr const char* lock     = "lock";
inline constexpr const char* lowgain  = "lowgain";
inline constexpr const char* lowauto  = "lowauto";
inline constexpr const char* compon   = "compon";
inline constexpr const char* mode     = "mode";
inline constexpr const char* style    = "style";
inline constexpr const char* thr      = "thr";
inline constexpr const char* ratio    = "ratio";
inline constexpr const char* att      = "att";
inline constexpr const char* rel      = "rel";
inline constexpr const char* mix      = "mix";
inline constexpr const char* sc       = "sc";
inline constexpr const char* learn    = "learn";
inline constexpr const char* harm     = "harm";
inline constexpr const char* drive    = "drive";
inline constexpr const char* hz1      = "hz1";
inline constexpr const char* hz2      = "hz2";
inline constexpr const char* hz3      = "hz3";
inline constexpr const char* ha1      = "ha1";
inline constexpr const char* ha2      = "ha2";
inline constexpr const char* ha3      = "ha3";
inline constexpr const char* ha4      = "ha4";
inline constexpr const char* drvlo    = "drvlo";
inline constexpr const char* drvhi    = "drvhi";
inline constexpr const char* lim      = "lim";
// Shares its name with the C library's ceil, so a using-directive for ids can make a bare ceil
// ambiguous; qualify it as ids::ceil.
inline constexpr const char* ceil     = "ceil";
inline constexpr const char* out      = "out";
inline constexpr const char* lockbyp  = "lockbyp";
inline constexpr const char* harmbyp  = "harmbyp";
inline constexpr const char* drivebyp = "drivebyp";

// Kept by hand: nothing ties it to the constants above, so adding or removing one means changing
// this too.
inline constexpr int numMain = 32;

// Equaliser: prefix, global bypass suffix and the fourteen band fields in parameter order.
inline constexpr const char* eqPrefix = "fq";
inline constexpr const char* eqBypassSuffix = "byp";
namespace band
{
inline constexpr const char* on   = "on";
inline constexpr const char* f    = "f";
inline constexpr const char* g    = "g";
inline constexpr const char* q    = "q";
inline constexpr const char* byp  = "byp";
inline constexpr const char* t    = "t";
inline constexpr const char* dyn  = "dyn";
inline constexpr const char* rng  = "rng";
// The same text as ids::thr, as with att and rel, so a bare field name does not tell a band's
// parameter from a main one.
inline constexpr const char* thr  = "thr";
inline constexpr const char* athr = "athr";
inline constexpr const char* att  = "att";
inline constexpr const char* rel  = "rel";
inline constexpr const char* arel = "arel";
inline constexpr const char* aatt = "aatt";

inline constexpr int numFields = 14;
// Too many names for numFields fail to compile, but too few leave null pointers at the end.
inline constexpr const char* fields[numFields] = { on, f, g, q, byp, t, dyn, rng, thr, athr, att, rel, arel, aatt };
} // namespace band

inline constexpr int numBands = 8;
// The 1 is the equaliser's global bypass: 1 + 8 x 14 = 113, and with the 32 main parameters numAll
// is 145.
inline constexpr int numEq = 1 + numBands * band::numFields;
inline constexpr int numAll = numMain + numEq;
} // namespace ids
