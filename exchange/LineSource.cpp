/*
 * Splits a device's bytes into numbered lines, reading 64 KiB blocks into one buffer scanned from
 * m_pos. The first call to Next checks for the UTF-8 byte-order mark. Until a line holds a byte
 * above 127, lines decode as Windows-1251, which reads ASCII the same; that first such line then
 * fixes the encoding for the rest of the file.
 */
#include "exchange/LineSource.h"

#include "platform/CodePage1251.h"

#include <QIODevice>
#include <cstring>

namespace orkal::exchange {
namespace {

constexpr qint64 kBlockBytes = 64 * 1024;

bool HasHighByte(const QByteArray& bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

} // namespace

// Walks one sequence at a time: the lead byte sets how many continuation bytes follow and narrows
// the range of the first one. E0 80 80 fails because after E0 the second byte must be at least A0,
// and ED A0 80 fails because after ED it may be at most 9F.
bool IsStrictUtf8(const char* data, qsizetype size, bool allowCutEnd) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    qsizetype i = 0;
    while (i < size) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            if (b == 0xE0)
                low = 0xA0; // overlong
            if (b == 0xED)
                high = 0x9F; // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            if (b == 0xF0)
                low = 0x90;
            if (b == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            // A sequence running past the end: with allowCutEnd it is taken as the start of bytes
            // not yet read, and nothing after it is left to check.
            if (i + k >= size)
                return allowCutEnd;
            const unsigned char c = p[i + k];
            if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF))
                return false;
        }
        i += extra + 1;
    }
    return true;
}

LineSource::LineSource(QIODevice& device, qsizetype maxLineBytes)
    : m_device(device), m_maxLineBytes(maxLineBytes) {}

bool LineSource::Fill() {
    if (m_eof || m_failed)
        return false;
    // Only the start-up loop in Next calls this with unread bytes left, to gather three for the
    // mark check; the new block is then appended after them instead of replacing them.
    if (m_pos >= m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    }
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + kBlockBytes);
    const qint64 n = m_device.read(m_buffer.data() + old, kBlockBytes);
    m_buffer.resize(old + std::max<qint64>(n, 0));
    if (n < 0)
        m_failed = true;
    else if (n == 0)
        m_eof = true;
    return n > 0;
}

void LineSource::Decide(const QByteArray& line) {
    // Only the first line with a high byte decides. The rest of the buffer allows a cut end unless
    // the file has ended, since a block may stop inside a sequence.
    if (m_encoding != TextEncoding::Undecided || !HasHighByte(line))
        return;
    // The rest of the block already read is checked too, so one lucky line does not decide alone.
    const bool utf8 = IsStrictUtf8(line.constData(), line.size()) &&
                      IsStrictUtf8(m_buffer.constData() + m_pos, m_buffer.size() - m_pos, !m_eof);
    m_encoding = utf8 ? TextEncoding::Utf8 : TextEncoding::Cp1251;
}

QString LineSource::Decode(const QByteArray& line) const {
    if (m_encoding == TextEncoding::Utf8 || m_encoding == TextEncoding::Utf8Bom)
        return QString::fromUtf8(line);
    return platform::FromCp1251(line);
}

std::optional<LineSource::Line> LineSource::Next() {
    if (!m_started) {
        m_started = true;
        while (m_buffer.size() < 3 && Fill()) {
        }
        if (m_buffer.startsWith("\xEF\xBB\xBF")) {
            m_encoding = TextEncoding::Utf8Bom;
            m_pos = 3;
        }
    }
    QByteArray bytes;
    bool consumed = false;
    bool tooLong = false;
    bool ended = false;
    while (!ended) {
        if (m_pos >= m_buffer.size()) {
            if (Fill())
                continue;
            if (m_failed) {
                Line line;
                line.number = ++m_number;
                line.readError = true;
                return line;
            }
            break;
        }
        // An LF right after a CR that ended the previous line, even across a block boundary, is
        // skipped so CR LF counts as one end.
        if (m_skipLf) {
            m_skipLf = false;
            if (m_buffer[m_pos] == '\n') {
                ++m_pos;
                continue;
            }
        }
        const char* start = m_buffer.constData() + m_pos;
        const qsizetype available = m_buffer.size() - m_pos;
        qsizetype length = 0;
        while (length < available && start[length] != '\n' && start[length] != '\r')
            ++length;
        // Set even for an empty run, so a blank line is returned. A final line end followed by
        // nothing gives nullopt rather than an extra empty line.
        consumed = true;
        // Bytes past room are dropped, but m_pos still moves past them, so the next line starts
        // after this line's real end.
        const qsizetype room = m_maxLineBytes - bytes.size();
        if (length > room)
            tooLong = true;
        bytes.append(start, std::min(length, room));
        m_pos += length;
        if (length < available) {
            m_skipLf = start[length] == '\r';
            ++m_pos;
            ended = true;
        }
    }
    if (!consumed)
        return std::nullopt;
    Line line;
    line.number = ++m_number;
    line.tooLong = tooLong;
    if (!tooLong) {
        Decide(bytes);
        line.text = Decode(bytes);
    }
    return line;
}

} // namespace orkal::exchange
