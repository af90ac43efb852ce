#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace orkal::platform {

// Windows-1251, the code page of the database texts and of the exchange files.
// Own table rather than ICU: the mapping is small, fixed, and must never depend on the host.

QString FromCp1251(const QByteArray& bytes);
QString FromCp1251(const char* data, qsizetype size);

// Empty optional when the text holds a character the code page cannot represent.
std::optional<QByteArray> ToCp1251(const QString& text);

// Replaces what cannot be represented with '?'; for display-only paths such as logs.
QByteArray ToCp1251Lossy(const QString& text);

} // namespace orkal::platform
