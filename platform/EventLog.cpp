/*
 * Appends timestamped lines to the day's log file, serialised across threads by a process-wide
 * mutex.
 */
#include "platform/EventLog.h"

#include "platform/AppPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>

namespace orkal::platform {

namespace {

std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

QString EventLogFile() {
    return QDir(DataFolder()).filePath("log/orkal-" + QDate::currentDate().toString("yyyy-MM-dd") + ".log");
}

void LogEvent(const QString& text) {
    const QString line =
        QTime::currentTime().toString("hh:mm:ss.zzz") + "  " + QString(text).replace('\n', ' ') + "\n";
    std::lock_guard lock(LogMutex());
    // The path is taken under the lock, so each line goes to the file of the date at which its
    // write began.
    const QString path = EventLogFile();
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        file.write(line.toUtf8());
}

} // namespace orkal::platform
