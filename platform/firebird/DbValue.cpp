/*
 * Converts column values between the engine's exact scaled integers and the Qt types the program
 * uses. ScaledInt::ToText renders an exact decimal without going through floating point. Each
 * DbValue accessor checks which variant alternative is held and converts from it, falling back to
 * 0, an empty value or the text form.
 */
#include "platform/firebird/DbValue.h"

#include <cmath>

namespace orkal::platform {

// Example: {1230, -2} gives "1230" padded to 3 digits, then a point inserted before the last 2:
// "12.30". {5, -3} gives "0005", then "0.005". {12, 2} gives "1200".
QString ScaledInt::ToText() const {
    if (scale >= 0) {
        QString s = QString::number(value);
        return scale == 0 ? s : s + QString(scale, '0');
    }
    const int digits = -scale;
    const bool negative = value < 0;
    // Work on the unsigned magnitude so INT64_MIN does not overflow.
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
    // Padding to digits+1 guarantees at least one digit before the point.
    QString s = QString::number(magnitude).rightJustified(digits + 1, '0');
    s.insert(s.size() - digits, '.');
    return negative ? "-" + s : s;
}

QString DbValue::AsString() const {
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<T, ScaledInt>)
                return v.ToText();
            else if constexpr (std::is_same_v<T, double>)
                return QString::number(v, 'g', 15);
            else if constexpr (std::is_same_v<T, QString>)
                return v;
            else if constexpr (std::is_same_v<T, QByteArray>)
                return QString::fromLatin1(v);
            else if constexpr (std::is_same_v<T, QDate>)
                return v.toString("dd.MM.yyyy");
            else if constexpr (std::is_same_v<T, QDateTime>)
                return v.toString("dd.MM.yyyy hh:mm:ss");
            else if constexpr (std::is_same_v<T, QTime>)
                return v.toString("hh:mm:ss");
            else
                return v ? "1" : "0";
        },
        m_value);
}

std::int64_t DbValue::AsInt64() const {
    if (const auto* n = std::get_if<ScaledInt>(&m_value)) {
        std::int64_t v = n->value;
        // Integer division truncates toward zero rather than rounding: {-1259, -2} gives -12.
        for (int i = 0; i < -n->scale; ++i)
            v /= 10;
        return v;
    }
    if (const auto* d = std::get_if<double>(&m_value))
        return std::int64_t(std::trunc(*d));
    if (const auto* b = std::get_if<bool>(&m_value))
        return *b ? 1 : 0;
    if (const auto* s = std::get_if<QString>(&m_value)) {
        bool ok = false;
        // Text that is not a whole number, such as "12.5", gives 0.
        const std::int64_t v = s->trimmed().toLongLong(&ok);
        return ok ? v : 0;
    }
    return 0;
}

double DbValue::AsDouble() const {
    if (const auto* n = std::get_if<ScaledInt>(&m_value))
        return double(n->value) * std::pow(10.0, n->scale);
    if (const auto* d = std::get_if<double>(&m_value))
        return *d;
    if (const auto* s = std::get_if<QString>(&m_value))
        return s->trimmed().toDouble();
    // bool gives 1 or 0; dates, times, bytes and NULL give 0.
    return double(AsInt64());
}

QDate DbValue::AsDate() const {
    if (const auto* d = std::get_if<QDate>(&m_value))
        return *d;
    if (const auto* dt = std::get_if<QDateTime>(&m_value))
        return dt->date();
    return {};
}

QDateTime DbValue::AsDateTime() const {
    if (const auto* dt = std::get_if<QDateTime>(&m_value))
        return *dt;
    // A bare date becomes midnight of that day.
    if (const auto* d = std::get_if<QDate>(&m_value))
        return QDateTime(*d, QTime(0, 0));
    return {};
}

QByteArray DbValue::AsBytes() const {
    if (const auto* b = std::get_if<QByteArray>(&m_value))
        return *b;
    // Non-byte values go through the text form, so NULL gives an empty array.
    return AsString().toUtf8();
}

} // namespace orkal::platform
