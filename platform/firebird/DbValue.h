#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <variant>

namespace orkal::platform {

// An exact scaled integer as the engine stores NUMERIC/DECIMAL: value × 10^scale (scale ≤ 0).
struct ScaledInt {
    std::int64_t value = 0;
    int scale = 0;
    QString ToText() const; // "12.30" for {1230, -2}
    bool operator==(const ScaledInt&) const = default;
};

// A parameter bound to a statement. Outside input always travels this way, never inside SQL text.
class DbParam {
public:
    using Storage = std::variant<std::monostate, std::int64_t, double, QString, QDate, QDateTime, QTime>;

    DbParam() = default;
    DbParam(std::nullptr_t) {}
    DbParam(int v) : m_value(std::int64_t(v)) {}
    DbParam(long v) : m_value(std::int64_t(v)) {}
    DbParam(long long v) : m_value(std::int64_t(v)) {}
    DbParam(double v) : m_value(v) {}
    DbParam(const QString& v) : m_value(v) {}
    DbParam(const char* v) : m_value(QString::fromUtf8(v)) {}
    DbParam(const QDate& v) : m_value(v) {}
    DbParam(const QDateTime& v) : m_value(v) {}
    DbParam(const QTime& v) : m_value(v) {}

    const Storage& Value() const { return m_value; }
    bool IsNull() const { return std::holds_alternative<std::monostate>(m_value); }

private:
    Storage m_value;
};

// One column value of a fetched row.
class DbValue {
public:
    using Storage =
        std::variant<std::monostate, ScaledInt, double, QString, QByteArray, QDate, QDateTime, QTime, bool>;

    DbValue() = default;
    explicit DbValue(Storage v) : m_value(std::move(v)) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(m_value); }
    // Text form as a list or a report shows it; numbers with "." as separator; empty for NULL.
    QString AsString() const;
    // Whole number; 0 for NULL or a text that is not a number.
    std::int64_t AsInt64() const;
    int AsInt() const { return int(AsInt64()); }
    double AsDouble() const;
    QDate AsDate() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;
    const Storage& Raw() const { return m_value; }

private:
    Storage m_value;
};

} // namespace orkal::platform
