#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QIODevice;

namespace orkal::exchange {

enum class TextEncoding {
    Undecided, // nothing but ASCII so far: both readings agree
    Cp1251,
    Utf8,
    Utf8Bom,
};

// A line is never kept longer than this; the rest of it is skipped and the line reported too long.
inline constexpr qsizetype kMaxLineBytes = 1 << 20;

// Lines of a text file read from a device a block at a time. Lines end with CR LF, LF or CR alone;
// a last line without an end is a line. The file is Windows-1251 unless it starts with the UTF-8
// byte-order mark, or its first line with a byte above 127 is, together with the block read ahead
// of it, valid UTF-8.
class LineSource {
public:
    explicit LineSource(QIODevice& device, qsizetype maxLineBytes = kMaxLineBytes);

    struct Line {
        qint64 number = 0;
        QString text;
        bool tooLong = false;   // text is empty then
        bool readError = false; // the device failed; no more lines follow
    };
    std::optional<Line> Next();

    qint64 LinesRead() const { return m_number; }
    TextEncoding Encoding() const { return m_encoding; }

private:
    bool Fill();
    void Decide(const QByteArray& line);
    QString Decode(const QByteArray& line) const;

    QIODevice& m_device;
    qsizetype m_maxLineBytes;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_eof = false;
    bool m_failed = false;
    bool m_started = false;
    bool m_skipLf = false; // the last line ended with CR: an LF right after it belongs to it
    qint64 m_number = 0;
    TextEncoding m_encoding = TextEncoding::Undecided;
};

// Whether the bytes are strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
// allowCutEnd accepts a sequence cut off by the end of the bytes.
bool IsStrictUtf8(const char* data, qsizetype size, bool allowCutEnd = false);

} // namespace orkal::exchange
