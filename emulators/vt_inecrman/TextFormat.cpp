/*
 * Small text helpers for the register's answers and tape. They give fixed-width hex, ASCII-only
 * case folding and digit checks, money and quantities built from integer minor units, and
 * local-time clock strings. The UTF-8 helpers count characters and cut text without splitting a
 * multi-byte character.
 */
#include "emulators/vt_inecrman/TextFormat.h"

#include <cstdio>

namespace orkal::driversim {

std::string Hex(std::uint64_t value) {
    char buf[17];
    // Sixteen hex digits plus the terminating NUL fill the 17-byte buffer exactly.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(value));
    return buf;
}

// Only ASCII A–Z are folded; bytes of other characters, such as Cyrillic in UTF-8, must match
// exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

// An empty text passes, since no character fails the test.
bool AllDigits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::string Money(std::int64_t kopecks) {
    const bool negative = kopecks < 0;
    // Negating INT64_MIN directly would overflow, so the magnitude is built as -(k+1) then +1 in
    // unsigned arithmetic. Example: -21980 gives 21979 + 1 = 21980, printed as "-219.80".
    const std::uint64_t v =
        negative ? static_cast<std::uint64_t>(-(kopecks + 1)) + 1 : static_cast<std::uint64_t>(kopecks);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%llu.%02llu", negative ? "-" : "",
                  static_cast<unsigned long long>(v / 100), static_cast<unsigned long long>(v % 100));
    return buf;
}

// Example: 15000 gives "1" and fraction 5000, printed "5000", trailing zeros trimmed to "5",
// result "1.5"; 4500 gives "0.45"; 20000 has no fraction and gives "2".
std::string Quantity(std::int64_t q) {
    std::string text = std::to_string(q / 10000);
    std::int64_t fraction = q % 10000;
    if (fraction != 0) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04lld", static_cast<long long>(fraction));
        std::string digits = buf;
        while (!digits.empty() && digits.back() == '0') {
            digits.pop_back();
        }
        text += "." + digits;
    }
    return text;
}

namespace {
std::string FormatTime(std::time_t t, const char* format) {
    std::tm tm{};
    // The re-entrant localtime_r is used and the process's time zone applies; the register clock
    // offset is expected to be added to t before the call.
    localtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}
} // namespace

std::string IsoDateTime(std::time_t t) {
    return FormatTime(t, "%Y-%m-%dT%H:%M:%S");
}
std::string TapeDateTime(std::time_t t) {
    return FormatTime(t, "%d.%m.%Y %H:%M");
}

std::string QuotedInDescription(std::string_view text, std::size_t maxBytes) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A byte of the form 10xxxxxx continues a character. The length limit is tested only where
        // a character starts, with four bytes kept in reserve for the longest UTF-8 character, so
        // the output never ends mid-character. Example: with maxBytes 32 and plain ASCII, the cut
        // comes once out reaches 29 bytes.
        const bool startsCharacter = (c & 0xC0) != 0x80;
        if (startsCharacter && out.size() + 4 > maxBytes) {
            break;
        }
        // Quotes, backslashes, control bytes and DEL are dropped and do not count towards the
        // limit.
        if (c != '"' && c != '\\' && c >= 0x20 && c != 0x7F) {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::size_t Utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text) {
        // Every byte that is not a continuation byte starts one character.
        if ((c & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

} // namespace orkal::driversim
