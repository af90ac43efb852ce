/*
 * Collects the lines of HTTP exchanges and the program's own notes as entries under one mutex,
 * then writes them to a text file per day. The HTTP client's debug callback passes raw chunks to
 * Sent and Received. These split each chunk into lines, drop lines whose first five letters are in
 * a noise list, mask credentials and push one entry per chunk. RequestStarting makes the next sent
 * chunk open its entry with a timestamped heading, and WriteDayFile appends everything and empties
 * the list only when writing succeeds.
 */
#include "net/HttpExchangeLog.h"

#include <QDir>
#include <QFile>

namespace orkal::net {

namespace {

// Header lines that say nothing about why a check failed.
const QStringList kSentNoise = {"CONNE", "CONTE", "ACCEP", "USER-", "COOKI"};
// Only a line's first five characters, in upper case, are compared, so "VARY:" matches the Vary
// header and "SERVE" any line starting with those letters.
const QStringList kReceivedNoise = {"REFER", "CACHE", "PRAGM", "EXPIR", "SERVE",
                                    "X-CON", "STRIC", "X-FRA", "X-XSS", "VARY:"};
const QStringList kSecretHeaders = {"AUTHORIZATION", "X-API-KEY"};

QString Stamp(const QDateTime& now) {
    return now.toString("dd.MM.yyyy hh:mm:ss.zzz");
}

// Every kept line passes through Masked before it is stored.
QStringList Kept(const QStringList& lines, const QStringList& noise) {
    QStringList kept;
    for (const QString& line : lines)
        if (!noise.contains(line.left(5).toUpper()))
            kept << HttpExchangeLog::Masked(line);
    return kept;
}

} // namespace

QStringList HttpExchangeLog::ChunkLines(const QByteArray& chunk) {
    QStringList lines;
    QString line;
    const QString text = QString::fromUtf8(chunk);
    // Line feeds are skipped outright and any other control character ends a line, so "A\r\nB"
    // gives A and B, and "\r\n\r\n" gives nothing.
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            continue;
        if (c.unicode() < 0x20) {
            if (!line.isEmpty())
                lines << line;
            line.clear();
            continue;
        }
        line += c;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

QString HttpExchangeLog::Masked(const QString& line) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    // The header name is compared trimmed and in upper case, so "authorization: Basic abc" becomes
    // "authorization: ***".
    if (colon > 0 && kSecretHeaders.contains(line.left(colon).trimmed().toUpper()))
        return line.left(colon + 1) + " ***";
    return line;
}

void HttpExchangeLog::RequestStarting() {
    std::lock_guard lock(m_mutex);
    m_requestHeaderWritten = false;
}

void HttpExchangeLog::Sent(const QByteArray& chunk, const QDateTime& now) {
    Entry entry;
    std::lock_guard lock(m_mutex);
    // Only the first chunk after RequestStarting gets the blank line and heading; later chunks of
    // the same request are added as bare lines.
    if (!m_requestHeaderWritten)
        entry << QString() << "Requery  " + Stamp(now);
    entry << Kept(ChunkLines(chunk), kSentNoise);
    m_entries.push_back(entry);
    m_requestHeaderWritten = true;
}

void HttpExchangeLog::Received(const QByteArray& chunk, const QDateTime& now) {
    // Each received chunk gets its own heading; its lines are built before the lock is taken, so
    // the mutex is held only for the push.
    Entry entry{QString(), "Received  " + Stamp(now)};
    entry << Kept(ChunkLines(chunk), kReceivedNoise);
    std::lock_guard lock(m_mutex);
    m_entries.push_back(entry);
}

void HttpExchangeLog::Add(const Entry& entry) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back(entry);
}

void HttpExchangeLog::Clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

std::vector<HttpExchangeLog::Entry> HttpExchangeLog::Entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

QString HttpExchangeLog::DayFilePath(const QString& folder, const QDate& day) {
    return QDir(folder).filePath("Logs/" + day.toString("yyyy_MM_dd") + ".txt");
}

bool HttpExchangeLog::WriteDayFile(const QString& folder, const QDate& day) {
    std::lock_guard lock(m_mutex);
    // mkpath creates Logs under folder and also succeeds when it already exists.
    if (!QDir(folder).mkpath("Logs"))
        return false;
    QFile file(DayFilePath(folder, day));
    // Append keeps what was written earlier the same day.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QByteArray text;
    for (const Entry& entry : m_entries)
        for (const QString& line : entry)
            text += line.toUtf8() + '\n';
    // A short write or failed flush returns before clearing, so the entries stay for a later call.
    if (file.write(text) != text.size() || !file.flush())
        return false;
    m_entries.clear();
    return true;
}

} // namespace orkal::net
