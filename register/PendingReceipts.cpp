/*
 * Keeps a journal of receipts as one indented JSON file per entry, named by its id plus the
 * receipt suffix, in the folder given to the constructor. Begin makes a time-stamped id and writes
 * the entry as Sending. MarkPrinted and MarkUnconfirmed rewrite the whole file under the same id
 * with a new state and the receipt as passed, and Remove deletes it. Every write and removal goes
 * through the platform's durable file calls and returns their error text, which is empty on
 * success. Reading lists the matching files by name and parses each one back, so Waiting and
 * Outstanding re-read the folder on each call.
 */
#include "register/PendingReceipts.h"

#include "platform/DurableFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <algorithm>

namespace orkal::kkt {

namespace {

// Every journal file ends in this suffix. Path appends it and Entries lists only files that match
// it, so other files in the folder are ignored.
constexpr const char* kSuffix = ".receipt.json";
// Written into each file and required on reading. A file whose format field differs is reported as
// unreadable rather than interpreted.
constexpr int kFormat = 1;

// Unconfirmed falls through to the shared return, so any value outside the three named states also
// yields "unconfirmed".
const char* StateName(PendingReceipts::State state) {
    switch (state) {
    case PendingReceipts::State::Sending:
        return "sending";
    case PendingReceipts::State::Printed:
        return "printed";
    case PendingReceipts::State::Unconfirmed:
        break;
    }
    return "unconfirmed";
}

// Inverse of StateName. It tries each of the three states and compares names exactly, so an
// unknown or missing state string gives nullopt and makes EntryFromJson reject the file.
std::optional<PendingReceipts::State> StateOf(const QString& name) {
    for (auto s : {PendingReceipts::State::Sending, PendingReceipts::State::Printed,
                   PendingReceipts::State::Unconfirmed})
        if (name == QLatin1String(StateName(s)))
            return s;
    return std::nullopt;
}

// The fields of a fiscal position in a fixed order: the journal's file lists them by name.
struct PositionField {
    const char* name;
    // Pointer to the QString member stored under this name. Writing and reading walk the same
    // table, so a field added here is saved and loaded together.
    QString FiscalPosition::*member;
};
// Every entry must name a QString member of FiscalPosition, because the table's member pointer
// type admits nothing else.
const PositionField kPositionFields[] = {
    {"goodId", &FiscalPosition::goodId},     {"name", &FiscalPosition::name},
    {"kind", &FiscalPosition::kind},         {"basePrice", &FiscalPosition::basePrice},
    {"price", &FiscalPosition::price},       {"quantity", &FiscalPosition::quantity},
    {"country", &FiscalPosition::country},   {"declaration", &FiscalPosition::declaration},
    {"markType", &FiscalPosition::markType}, {"gtin", &FiscalPosition::gtin},
    {"serial", &FiscalPosition::serial},     {"packUnits", &FiscalPosition::packUnits},
    {"markCode", &FiscalPosition::markCode}, {"vatCode", &FiscalPosition::vatCode},
    {"unitCode", &FiscalPosition::unitCode}, {"plannedStatus", &FiscalPosition::plannedStatus},
    {"part", &FiscalPosition::part},         {"industryAttribute", &FiscalPosition::industryAttribute},
};

struct SummaryField {
    const char* name;
    QString ReceiptSummary::*member;
};
// Same scheme for the summary window's amounts, which are kept as the text that was shown.
const SummaryField kSummaryFields[] = {
    {"sum", &ReceiptSummary::sum},           {"cash", &ReceiptSummary::cash},
    {"cashless", &ReceiptSummary::cashless}, {"prepayment", &ReceiptSummary::prepayment},
    {"given", &ReceiptSummary::given},       {"change", &ReceiptSummary::change},
};

QJsonObject HeaderToJson(const FiscalReceiptHeader& h) {
    return {{"operationType", h.operationType},
            {"paymentMethodSign", h.paymentMethodSign},
            {"taxSystem", h.taxSystem},
            {"usnWithNds", h.usnWithNds},
            {"cashierName", h.cashierName},
            {"cashierInn", h.cashierInn},
            {"legalEntity", h.legalEntity},
            {"buyerName", h.buyerName},
            {"buyerInn", h.buyerInn},
            {"contact", h.contact},
            {"ownEmail", h.ownEmail},
            {"returnFiscalSign", h.returnFiscalSign},
            {"timeZone", h.timeZone}};
}

// Missing or mistyped keys read as 0, false or empty through Qt's defaults, so a partial header
// still loads instead of failing.
FiscalReceiptHeader HeaderFromJson(const QJsonObject& o) {
    FiscalReceiptHeader h;
    h.operationType = o["operationType"].toInt();
    h.paymentMethodSign = o["paymentMethodSign"].toInt();
    h.taxSystem = o["taxSystem"].toInt();
    h.usnWithNds = o["usnWithNds"].toInt();
    h.cashierName = o["cashierName"].toString();
    h.cashierInn = o["cashierInn"].toString();
    h.legalEntity = o["legalEntity"].toBool();
    h.buyerName = o["buyerName"].toString();
    h.buyerInn = o["buyerInn"].toString();
    h.contact = o["contact"].toString();
    h.ownEmail = o["ownEmail"].toString();
    h.returnFiscalSign = o["returnFiscalSign"].toString();
    h.timeZone = o["timeZone"].toInt();
    return h;
}

// An invalid register time is written as an empty string, which PrintedFromJson parses back to an
// invalid QDateTime, so the unknown case survives the round trip. The outcome is not written.
QJsonObject PrintedToJson(const PrintedReceipt& p) {
    return {{"fiscalDocNum", p.fiscalDocNum},
            {"fiscalSign", p.fiscalSign},
            {"registerTime", p.registerTime.isValid() ? p.registerTime.toString(Qt::ISODate) : QString()},
            {"kktNum", p.kktNum},
            {"recovered", p.recovered}};
}

// Outcome is not read here. EntryFromJson sets it for Printed entries from the entry's state.
PrintedReceipt PrintedFromJson(const QJsonObject& o) {
    PrintedReceipt p;
    p.fiscalDocNum = o["fiscalDocNum"].toString();
    p.fiscalSign = o["fiscalSign"].toString();
    p.registerTime = QDateTime::fromString(o["registerTime"].toString(), Qt::ISODate);
    p.kktNum = o["kktNum"].toString();
    p.recovered = o["recovered"].toBool();
    return p;
}

// Ids sort by the time they were made, so the oldest receipt is recorded first.
QString NewId() {
    // The id is a UTC stamp down to milliseconds, then a dash and a random number below 2^30
    // padded to at least 9 digits. The stamp makes name order follow creation time, and the random
    // part separates ids made within the same millisecond.
    return QDateTime::currentDateTimeUtc().toString("yyyyMMdd-hhmmss-zzz") +
           QString("-%1").arg(QRandomGenerator::global()->bounded(1u << 30), 9, 10, QChar('0'));
}

// Positions and summary go through the field tables, then get wrapped with format, id and state.
// The resulting bytes are what Write hands to the durable writer.
QByteArray EntryToJson(const PendingReceipts::Entry& e) {
    QJsonArray positions;
    for (const FiscalPosition& p : e.receipt.positions) {
        QJsonObject o;
        for (const PositionField& f : kPositionFields)
            o[f.name] = p.*f.member;
        positions.append(o);
    }
    QJsonObject summary;
    for (const SummaryField& f : kSummaryFields)
        summary[f.name] = e.receipt.summary.*f.member;
    const QJsonObject root{{"format", kFormat},
                           {"id", e.id},
                           {"state", StateName(e.state)},
                           {"documentKind", e.receipt.documentKind},
                           {"header", HeaderToJson(e.receipt.header)},
                           {"positions", positions},
                           {"summary", summary},
                           {"printed", PrintedToJson(e.receipt.printed)}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Returns false and leaves *entry untouched on bad JSON, a non-object root, a wrong format number,
// an unknown state or an empty id. Any other missing field falls back to its default.
bool EntryFromJson(const QByteArray& json, PendingReceipts::Entry* entry) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject root = document.object();
    const std::optional<PendingReceipts::State> state = StateOf(root["state"].toString());
    if (root["format"].toInt() != kFormat || !state || root["id"].toString().isEmpty())
        return false;
    PendingReceipts::Entry e;
    e.id = root["id"].toString();
    e.state = *state;
    // A file without documentKind gets 3, which matches ReceiptToRecord's own default.
    e.receipt.documentKind = root["documentKind"].toInt(3);
    e.receipt.header = HeaderFromJson(root["header"].toObject());
    for (const QJsonValue& v : root["positions"].toArray()) {
        const QJsonObject o = v.toObject();
        FiscalPosition p;
        for (const PositionField& f : kPositionFields)
            p.*f.member = o[f.name].toString();
        e.receipt.positions.push_back(p);
    }
    const QJsonObject summary = root["summary"].toObject();
    for (const SummaryField& f : kSummaryFields)
        e.receipt.summary.*f.member = summary[f.name].toString();
    e.receipt.printed = PrintedFromJson(root["printed"].toObject());
    // Only the Printed state sets the outcome. Other states keep PrintedReceipt's default.
    if (e.state == PendingReceipts::State::Printed)
        e.receipt.printed.outcome = PrintedReceipt::Outcome::Printed;
    *entry = std::move(e);
    return true;
}

} // namespace

PendingReceipts::PendingReceipts(QString folder) : m_folder(std::move(folder)) {}

// The id is used in the file name as it stands. Ids from NewId contain only digits and dashes.
QString PendingReceipts::Path(const QString& id) const {
    return QDir(m_folder).filePath(id + kSuffix);
}

// Replaces the entry's whole file and returns the durable writer's error text, which is empty when
// the file was written.
QString PendingReceipts::Write(const Entry& entry) {
    return platform::WriteFileDurably(Path(entry.id), EntryToJson(entry));
}

// On success this returns the new id and sets *error to empty. On failure it returns empty and
// puts the reason in *error, so an empty return means no entry exists. A null error pointer is
// allowed.
QString PendingReceipts::Begin(const ReceiptToRecord& receipt, QString* error) {
    Entry entry{NewId(), State::Sending, receipt};
    const QString failed = Write(entry);
    if (error)
        *error = failed;
    return failed.isEmpty() ? entry.id : QString();
}

// Nothing checks that the entry exists. The file for this id is written regardless, so this call
// also recreates an entry that was removed.
QString PendingReceipts::MarkPrinted(const QString& id, const ReceiptToRecord& receipt) {
    return Write({id, State::Printed, receipt});
}

QString PendingReceipts::MarkUnconfirmed(const QString& id, const ReceiptToRecord& receipt) {
    return Write({id, State::Unconfirmed, receipt});
}

// Returns the durable removal's error text, which is empty on success.
QString PendingReceipts::Remove(const QString& id) {
    return platform::RemoveFileDurably(Path(id));
}

// A file that cannot be opened or parsed is added to unreadable by its full path and stays in the
// folder. QDir::Name sorting puts ids from NewId oldest first.
std::vector<PendingReceipts::Entry> PendingReceipts::Entries(QStringList* unreadable) const {
    std::vector<Entry> entries;
    QStringList names = QDir(m_folder).entryList({QString("*") + kSuffix}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile file(QDir(m_folder).filePath(name));
        Entry entry;
        if (file.open(QIODevice::ReadOnly) && EntryFromJson(file.readAll(), &entry))
            entries.push_back(std::move(entry));
        else if (unreadable)
            *unreadable << file.fileName();
    }
    return entries;
}

// Keeps only Printed entries. Sending and Unconfirmed entries stay in the folder but are not
// offered for recording, and unreadable files are skipped silently.
std::vector<PendingReceipts::Entry> PendingReceipts::Waiting() const {
    std::vector<Entry> entries = Entries();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const Entry& e) { return e.state != State::Printed; }),
                  entries.end());
    return entries;
}

// Counts Printed and Unconfirmed entries. Sending entries are excluded, and unreadable files are
// not counted at all.
int PendingReceipts::Outstanding() const {
    const std::vector<Entry> entries = Entries();
    return int(std::count_if(entries.begin(), entries.end(),
                             [](const Entry& e) { return e.state != State::Sending; }));
}

} // namespace orkal::kkt
