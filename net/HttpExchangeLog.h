#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <mutex>
#include <vector>

namespace orkal::net {

// What the online code checks exchanged, kept in memory while a check runs and written to the
// day's file when a check ends without an allowed sale. Entries are lists of lines; every access
// goes through one lock, so the request worker's observers and the main thread can share it.
class HttpExchangeLog {
public:
    using Entry = QStringList;

    // A request is about to be sent: its first chunk opens an entry with the "Requery" header.
    void RequestStarting();
    // Observers of the HTTP client: every chunk sent and received, as raw bytes.
    void Sent(const QByteArray& chunk, const QDateTime& now = QDateTime::currentDateTime());
    void Received(const QByteArray& chunk, const QDateTime& now = QDateTime::currentDateTime());
    // The program's own note about a failure.
    void Add(const Entry& entry);
    // A new check starts with an empty list.
    void Clear();

    std::vector<Entry> Entries() const;

    // Appends every line of every entry to `folder`/Logs/yyyy_mm_dd.txt (the folder created when
    // missing), then empties the list. False with the list kept when the file cannot be written.
    bool WriteDayFile(const QString& folder, const QDate& day = QDate::currentDate());
    static QString DayFilePath(const QString& folder, const QDate& day);

    // The lines a chunk gives: line feeds removed, split at carriage returns, runs of control
    // characters counting as one break, without empty lines.
    static QStringList ChunkLines(const QByteArray& chunk);
    // Credentials never reach the file: the values of "Authorization" and "X-API-KEY" are masked.
    static QString Masked(const QString& line);

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    bool m_requestHeaderWritten = false;
};

} // namespace orkal::net
