#include "presets/StateXml.h"

#include <cstring>

namespace stateXml
{
namespace
{
// A state is two elements deep; anything near this is not one.
constexpr int maxDepth = 64;

bool isSpace (char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
        || c == ':' || c == '.';
}

bool isDigit (char c, bool hex) noexcept
{
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// Shortest-form UTF-8 of Unicode scalar values only. The parser decodes any byte sequence into some
// character: a stray continuation byte or an overlong form could become a quote or an angle
// bracket to it where a reading byte by byte sees none.
bool isStrictUtf8 (const unsigned char* p, const unsigned char* end) noexcept
{
    while (p < end)
    {
        const unsigned lead = *p++;
        if (lead < 0x80)
            continue;

        const int extra = lead >= 0xc2 && lead <= 0xdf ? 1 : lead >= 0xe0 && lead <= 0xef ? 2 : lead >= 0xf0 && lead <= 0xf4 ? 3 : 0;
        if (extra == 0 || end - p < extra)
            return false;

        const unsigned second = p[0];
        if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f) || (lead == 0xf0 && second < 0x90)
            || (lead == 0xf4 && second > 0x8f))
            return false;
        for (int i = 0; i < extra; ++i)
            if ((p[i] & 0xc0) != 0x80)
                return false;
        p += extra;
    }
    return true;
}

// Reads the text the way the framework's parser does, refusing everything outside the plain form.
class Reader
{
public:
    Reader (const char* begin, const char* finish) noexcept : p (begin), end (finish) {}

    // Whatever comes before the root element, then the root element; what follows it the parser
    // never reads.
    bool document() noexcept
    {
        if (! skipMisc() || startsWith ("<!") || ! startsWith ("<"))
            return false;
        ++p;
        bool empty = false;
        return startTag (empty) && (empty || content());
    }

private:
    const char* p;
    const char* const end;

    bool startsWith (const char* s) const noexcept
    {
        const size_t n = std::strlen (s);
        return (size_t) (end - p) >= n && std::memcmp (p, s, n) == 0;
    }

    bool startsWithIgnoringCase (const char* s) const noexcept
    {
        const size_t n = std::strlen (s);
        if ((size_t) (end - p) < n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if ((p[i] | 0x20) != (s[i] | 0x20))
                return false;
        return true;
    }

    bool skipPast (const char* terminator) noexcept
    {
        while (p < end && ! startsWith (terminator))
            ++p;
        if (p == end)
            return false;
        p += std::strlen (terminator);
        return true;
    }

    // White space, comments and processing instructions, which the parser skips between tokens.
    // Says in `instructions` whether it skipped a processing instruction.
    bool skipMisc (bool* instructions = nullptr) noexcept
    {
        for (;;)
        {
            while (p < end && isSpace (*p))
                ++p;
            if (startsWith ("<!--"))
            {
                p += 4;
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                p += 2;
                if (! skipPast ("?>"))
                    return false;
                if (instructions != nullptr)
                    *instructions = true;
            }
            else
            {
                return true;
            }
        }
    }

    bool name() noexcept
    {
        const char* start = p;
        while (p < end && isNameChar (*p))
            ++p;
        return p != start;
    }

    // After "&": one of the predefined entities or a numeric character reference, each ending in
    // ";". The parser would look for any other name up to the next ";", wherever that is.
    bool reference() noexcept
    {
        ++p;
        for (const char* entity : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (startsWithIgnoringCase (entity))
            {
                p += std::strlen (entity);
                return true;
            }

        if (! startsWith ("#"))
            return false;
        ++p;
        const bool hex = p < end && (*p == 'x' || *p == 'X');
        if (hex)
            ++p;
        int digits = 0;
        while (p < end && isDigit (*p, hex))
            ++p, ++digits;
        if (digits == 0 || digits > (hex ? 8 : 12) || ! startsWith (";"))
            return false;
        ++p;
        return true;
    }

    bool quoted() noexcept
    {
        if (p == end || (*p != '"' && *p != '\''))
            return false;
        const char quote = *p++;
        while (p < end && *p != quote)
        {
            if (*p != '&')
                ++p;
            else if (! reference())
                return false;
        }
        if (p == end)
            return false;
        ++p;
        return true;
    }

    // After "<": the name, then attributes up to ">" or "/>".
    bool startTag (bool& empty) noexcept
    {
        if (! name())
            return false;
        for (;;)
        {
            if (! skipMisc())
                return false;
            if (startsWith ("/>") || startsWith (">"))
            {
                empty = *p == '/';
                p += empty ? 2 : 1;
                return true;
            }
            if (! name() || ! skipMisc() || ! startsWith ("="))
                return false;
            ++p;
            if (! skipMisc() || ! quoted())
                return false;
        }
    }

    // Character data up to the next "<".
    bool text() noexcept
    {
        while (p < end && *p != '<')
        {
            if (*p != '&')
                ++p;
            else if (! reference())
                return false;
        }
        return true;
    }

    // The root element's content, level by level without recursion, until the root closes.
    bool content() noexcept
    {
        for (int depth = 1; depth > 0;)
        {
            bool instructions = false;
            if (! skipMisc (&instructions) || p == end)
                return false;

            if (*p != '<')
            {
                // The parser reads text by stepping back over what it skipped before it, and stops
                // at a processing instruction there: it would skip the instruction again and step
                // back again for ever.
                if (instructions || ! text())
                    return false;
            }
            else if (startsWith ("</"))
            {
                if (! skipPast (">"))
                    return false;
                --depth;
            }
            else if (startsWith ("<![CDATA["))
            {
                p += 9;
                if (! skipPast ("]]>"))
                    return false;
            }
            else
            {
                ++p;
                bool empty = false;
                if (! startTag (empty) || (! empty && ++depth > maxDepth))
                    return false;
            }
        }
        return true;
    }
};
} // namespace

bool isSafe (const char* text, size_t length)
{
    // The parser's string ends at the first zero byte.
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, length));
    const char* end = zero != nullptr ? zero : text + length;
    return isStrictUtf8 (reinterpret_cast<const unsigned char*> (text), reinterpret_cast<const unsigned char*> (end))
        && Reader (text, end).document();
}

std::unique_ptr<juce::XmlElement> fromBinary (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    const auto stored = (size_t) juce::ByteOrder::littleEndianInt (text - 4);
    const auto length = std::min (stored, (size_t) sizeInBytes - 8);
    if (! isSafe (text, length))
        return {};
    return juce::XmlDocument::parse (juce::String::fromUTF8 (text, (int) length));
}
} // namespace stateXml
