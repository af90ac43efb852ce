/*
 * Converts between Windows-1251 bytes and UTF-16 text one unit at a time. Bytes below 0x80 map to
 * themselves, 0xC0..0xFF map to one contiguous Cyrillic block, and 0x80..0xBF go through a
 * 64-entry table used in both directions.
 */
#include "platform/CodePage1251.h"

#include <array>

namespace orkal::platform {
namespace {

// Bytes 0x80..0xBF; 0xC0..0xFF are the contiguous range А..я. 0x98 is unassigned.
constexpr std::array<char16_t, 64> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

char16_t DecodeByte(unsigned char b) {
    if (b < 0x80)
        return b;
    if (b >= 0xC0)
        return char16_t(0x0410 + (b - 0xC0));
    char16_t c = kHighHalf[b - 0x80];
    // A zero entry marks a byte with no character; it decodes to U+FFFD.
    return c ? c : char16_t(0xFFFD);
}

int EncodeChar(char16_t c) {
    if (c < 0x80)
        return c;
    if (c >= 0x0410 && c <= 0x044F)
        return 0xC0 + (c - 0x0410);
    // Linear search over the 64 entries, where the zero check keeps an unassigned slot from
    // matching. The result -1 means no byte, which is what U+FFFD and each half of a surrogate
    // pair get.
    for (int i = 0; i < int(kHighHalf.size()); ++i)
        if (kHighHalf[i] == c && c != 0)
            return 0x80 + i;
    return -1;
}

} // namespace

QString FromCp1251(const char* data, qsizetype size) {
    QString out;
    // One byte gives exactly one UTF-16 unit, so the text is sized once and filled in place.
    out.resize(size);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = QChar(DecodeByte(static_cast<unsigned char>(data[i])));
    return out;
}

QString FromCp1251(const QByteArray& bytes) {
    return FromCp1251(bytes.constData(), bytes.size());
}

std::optional<QByteArray> ToCp1251(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        int b = EncodeChar(ch.unicode());
        if (b < 0)
            return std::nullopt;
        out.append(char(b));
    }
    return out;
}

QByteArray ToCp1251Lossy(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        int b = EncodeChar(ch.unicode());
        // A character outside the BMP yields two '?', one for each surrogate.
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

} // namespace orkal::platform
