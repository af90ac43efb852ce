/*
 * Text helpers for the exchange readers and writers: trimming, strict integer parsing, quote-aware
 * field splitting, blanking of control characters, and the file-level error messages. Every
 * character up to U+0020 counts as a blank.
 */
#include "exchange/FieldText.h"

#include <limits>

namespace orkal::exchange::detail {
namespace {

bool IsBlankOrControl(QChar c) {
    return c.unicode() <= u' ';
}

} // namespace

QString TrimControl(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlankOrControl(text[begin]))
        ++begin;
    while (end > begin && IsBlankOrControl(text[end - 1]))
        --end;
    // Returns the text unchanged when there is nothing to trim.
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

// Rejects an empty string, a lone sign and any blank or other character.
std::optional<int> ParseInt(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // Stops early so a long run of digits cannot overflow qint64. The limit 2^31 lets
        // "-2147483648" through, while "2147483648" fails the range check below.
        if (value > qint64(1) << 31)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(value);
}

// "a;;b" gives "a", "" and "b", and a trailing delimiter adds a final empty field. Text right
// after a closing quote starts a new field, so "\"a\"b" gives "a" and "b". An unclosed quote takes
// the rest of the line.
QStringList SplitDelimited(const QString& line, QChar delimiter) {
    QStringList fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && IsBlankOrControl(line[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString field;
        if (line[i] == u'"') {
            ++i;
            while (i < n) {
                if (line[i] == u'"') {
                    if (i + 1 < n && line[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && !IsBlankOrControl(line[i]) && line[i] != delimiter)
                ++i;
            field = line.mid(start, i - start);
        }
        fields << field;
        skipBlanks();
        if (i < n && line[i] == delimiter) {
            if (i + 1 == n)
                fields << QString();
            ++i;
            skipBlanks();
        }
    }
    return fields;
}

// Only characters below the blank are replaced; blanks themselves stay.
QString WithoutControl(const QString& text) {
    QString result = text;
    for (QChar& c : result)
        if (c.unicode() < u' ')
            c = u' ';
    return result;
}

} // namespace orkal::exchange::detail

namespace orkal::exchange::detail {

QString LineTooLongMessage(qint64 line) {
    return QStringLiteral("Некорректный формат данных в файле:        \r\nСтрока %1 длиннее 1 МБ.     ")
        .arg(line);
}

QString ReadErrorMessage(qint64 line) {
    return QStringLiteral("Ошибка чтения файла в строке %1.     ").arg(line);
}

} // namespace orkal::exchange::detail
