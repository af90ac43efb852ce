/*
 * Writes timestamped single-line event records to stderr and to a file, with a mutex so concurrent
 * calls do not interleave their lines.
 */
#include "emulators/vt_inecrman/ServiceLog.h"

#include "emulators/vt_inecrman/StateStore.h"
#include "emulators/vt_inecrman/TextFormat.h"

#include <cstdio>
#include <ctime>

namespace orkal::driversim {

void ServiceLog::Line(const std::string& text) {
    std::string line = IsoDateTime(std::time(nullptr)) + " " + text;
    // Embedded line breaks become spaces, so one event stays one line.
    for (char& c : line) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    line += "\n";
    std::lock_guard lock(m_mutex);
    if (m_toStderr) {
        std::fputs(line.c_str(), stderr);
    }
    try {
        AppendToFile(m_path, line, false);
    } catch (...) {
        // The log must never take the service down.
    }
}

} // namespace orkal::driversim
