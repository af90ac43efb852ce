#pragma once

#include <QChar>
#include <QString>

namespace orkal::db {

// The legacy read-only settings file, opened by its bare name in the current folder.
inline constexpr const char* kOptionsFileName = "options.sys";
// "¤" (byte 164 of code page 1251), the field delimiter of the file.
inline constexpr QChar kOptionsDelimiter = QChar(0x00A4);

// A line matches when its first characters, as many as the key has, equal the key once trimmed.
// Mode 0: the rest of the line trimmed; 1: its first field; 2: its second field (or empty).
// A missing or unreadable file, or no matching line, gives the empty text.
QString ReadOptionsFile(const QString& key, int mode = 0, QChar delimiter = kOptionsDelimiter,
                        const QString& path = kOptionsFileName);

} // namespace orkal::db
