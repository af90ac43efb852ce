#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Text helpers shared by the exchange readers and writers.
namespace orkal::exchange::detail {

// Without the characters up to the blank (control characters and blanks) at both ends.
QString TrimControl(const QString& text);

// A whole decimal integer with an optional sign that fits 32 bits; nothing else around it.
std::optional<int> ParseInt(const QString& text);

// Fields of a delimited line: a field may be quoted ('"', doubled inside for one); outside quotes a
// control character or blank also ends a field, and runs of them are skipped.
QStringList SplitDelimited(const QString& line, QChar delimiter);

// Control characters would break a line of the file; they are written as blanks.
QString WithoutControl(const QString& text);

} // namespace orkal::exchange::detail

namespace orkal::exchange::detail {

// Errors of the file itself, shared by both formats.
QString LineTooLongMessage(qint64 line);
QString ReadErrorMessage(qint64 line);

} // namespace orkal::exchange::detail
