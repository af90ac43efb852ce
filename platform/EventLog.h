#pragma once

#include <QString>

namespace orkal::platform {

// The workstation's day log for the shop's administrator and the service engineer: who signed
// in, what the register said, which shift operation ran. One file a day,
// "<data folder>/log/orkal-YYYY-MM-DD.log", a line per event with the time. Never passwords,
// tokens or card codes. Any thread; a log that cannot be written is skipped silently.
void LogEvent(const QString& text);

// The file today's events go to.
QString EventLogFile();

} // namespace orkal::platform
