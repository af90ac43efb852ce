#pragma once

#include <QString>
#include <stdexcept>

namespace orkal::platform {

// A database failure carrying the engine's own message text.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

} // namespace orkal::platform
