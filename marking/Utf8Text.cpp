/*
 * Small UTF-8 helpers for short texts. NextCodePoint decodes one code point at a time and
 * AppendUtf8 encodes one back. Utf8ToLower and Utf8Prefix walk a text with NextCodePoint, so
 * malformed bytes are kept or counted one at a time rather than dropped.
 */
#include "marking/Utf8Text.h"

namespace orkal::marking {
namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

// Requires pos < text.size(). Example: "Ж" is D0 96; (0x10 << 6) | 0x16 gives 0x416, and pos moves
// on by 2.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return kInvalidCodePoint;
    }
    // A sequence cut off by the end of the text is invalid; only the lead byte is skipped, so the
    // bytes after it are looked at again as leads.
    if (text.size() - pos < length) {
        ++pos;
        return kInvalidCodePoint;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!IsContinuation(byte)) {
            ++pos;
            return kInvalidCodePoint;
        }
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    // Overlong forms are refused (C0 80 decodes to 0, below the minimum 0x80), as are values past
    // U+10FFFF and surrogates.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        ++pos;
        return kInvalidCodePoint;
    }
    pos += length;
    return codePoint;
}

void AppendUtf8(std::string& text, char32_t codePoint) {
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::string Utf8ToLower(std::string_view text) {
    std::string lower;
    lower.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        char32_t c = NextCodePoint(text, pos);
        // Malformed bytes are copied unchanged, one per step.
        if (c == kInvalidCodePoint) {
            lower.append(text.substr(start, pos - start));
            continue;
        }
        // Capitals А..Я sit 0x20 below а..я, and Ѐ..Џ sit 0x50 below ѐ..џ; for example, Ё U+0401
        // becomes ё U+0451.
        if ((c >= U'A' && c <= U'Z') || (c >= U'А' && c <= U'Я')) {
            c += 0x20;
        } else if (c >= U'Ѐ' && c <= U'Џ') {
            c += 0x50;
        }
        AppendUtf8(lower, c);
    }
    return lower;
}

std::string Utf8Prefix(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    // A malformed byte counts as one character, and a count past the end returns the whole text.
    for (std::size_t i = 0; i < count && pos < text.size(); ++i) {
        NextCodePoint(text, pos);
    }
    return std::string(text.substr(0, pos));
}

} // namespace orkal::marking
