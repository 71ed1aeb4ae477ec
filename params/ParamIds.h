#pragma once

// Every parameter identifier of the plug-in: readable names here, the short strings that hosts,
// saved states and the shared files know the parameters by. Band identifiers of the equaliser are
// formed with qm::FreeEq::pid from the field strings below.
namespace ids
{
inline constexpr const char* bypass          = "bypass";
inline constexpr const char* subFilter       = "sub";
inline constexpr const char* lowLock         = "lock";
inline constexpr const char* lowGain         = "lowgain";
inline constexpr const char* lowAutoGain     = "lowauto";
inline constexpr const char* compressor      = "compon";
inline constexpr const char* mode            = "mode";
inline constexpr const char* style           = "style";
inline constexpr const char* threshold       = "thr";
inline constexpr const char* ratio           = "ratio";
inline constexpr const char* attack          = "att";
inline constexpr const char* release         = "rel";
inline constexpr const char* mix             = "mix";
inline constexpr const char* sideChainHpf    = "sc";
inline constexpr const char* learn           = "learn";
inline constexpr const char* harmonicsMix    = "harm";
inline constexpr const char* drive           = "drive";
inline constexpr const char* harmonicSplit1  = "hz1";
inline constexpr const char* harmonicSplit2  = "hz2";
inline constexpr const char* harmonicSplit3  = "hz3";
inline constexpr const char* harmonicZone1   = "ha1";
inline constexpr const char* harmonicZone2   = "ha2";
inline constexpr const char* harmonicZone3   = "ha3";
inline constexpr const char* harmonicZone4   = "ha4";
inline constexpr const char* driveLowLimit   = "drvlo";
inline constexpr const char* driveHighLimit  = "drvhi";
inline constexpr const char* limiter         = "lim";
inline constexpr const char* ceiling         = "ceil";
inline constexpr const char* output          = "out";
inline constexpr const char* lowLockBypass   = "lockbyp";
inline constexpr const char* harmonicsBypass = "harmbyp";
inline constexpr const char* driveBypass     = "drivebyp";

inline constexpr int numMain = 32;

// Equaliser: prefix, global bypass suffix and the fourteen band fields in parameter order.
inline constexpr const char* eqPrefix = "fq";
inline constexpr const char* eqBypassSuffix = "byp";
namespace band
{
inline constexpr const char* on            = "on";
inline constexpr const char* frequency     = "f";
inline constexpr const char* gain          = "g";
inline constexpr const char* q             = "q";
inline constexpr const char* bypass        = "byp";
inline constexpr const char* type          = "t";
inline constexpr const char* dynamic       = "dyn";
inline constexpr const char* range         = "rng";
inline constexpr const char* threshold     = "thr";
inline constexpr const char* autoThreshold = "athr";
inline constexpr const char* attack        = "att";
inline constexpr const char* release       = "rel";
inline constexpr const char* autoRelease   = "arel";
inline constexpr const char* autoAttack    = "aatt";

inline constexpr int numFields = 14;
inline constexpr const char* fields[numFields] = { on, frequency, gain, q, bypass, type, dynamic,
                                                   range, threshold, autoThreshold, attack, release,
                                                   autoRelease, autoAttack };
} // namespace band

inline constexpr int numBands = 8;
inline constexpr int numEq = 1 + numBands * band::numFields;

// Came after the equaliser, in this order, so that every parameter before them keeps its place for
// hosts.
inline constexpr const char* sideChainKey = "sckey";
inline constexpr const char* levelMatch = "match";
} // namespace ids
