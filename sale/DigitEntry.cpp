/*
 * Keypad editing of a bounded decimal field. The text is first stripped of line breaks and blanks,
 * then each key is checked against the field's length and decimal limits, and the double-zero key
 * is simply two single-zero entries.
 */
#include "sale/DigitEntry.h"

namespace orkal::sale {
namespace {

QString Cleaned(const QString& text) {
    QString t = text;
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    t.remove(QLatin1Char(' '));
    return t;
}

} // namespace

QString EnterDigit(const QString& text, QChar key, DigitField field) {
    QString t = Cleaned(text);
    if (key == QLatin1Char(','))
        key = QLatin1Char('.');
    const bool isDigit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    if (!isDigit && key != QLatin1Char('.'))
        return t;
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    // Once the field is full or at its decimal limit, every key, the point included, is ignored.
    // Example with kPriceField: "12.34" rejects "5".
    if (t.size() >= field.maxLength || (point >= 0 && t.size() - point - 1 >= field.maxDecimals))
        return t;
    if (key == QLatin1Char('.')) {
        if (field.maxDecimals <= 0 || point >= 0)
            return t;
        // A point on empty text or on a lone zero gives "0."; a field with no decimals, or one
        // already holding a point, refuses it.
        return (t.isEmpty() || t == QLatin1String("0")) ? QStringLiteral("0.") : t + key;
    }
    // A digit replaces a lone "0", so "0" then "7" gives "7".
    if (t == QLatin1String("0"))
        return QString(key);
    return t + key;
}

QString EnterDoubleZero(const QString& text, DigitField field) {
    return EnterDigit(EnterDigit(text, QLatin1Char('0'), field), QLatin1Char('0'), field);
}

QString RemoveLastDigit(const QString& text) {
    QString t = Cleaned(text);
    t.chop(1);
    return t;
}

} // namespace orkal::sale
