/*
 * Holds one fixed table with each settings name, its reader default, the value the settings dialog
 * offers and its meaning, and answers lookups against it the way the store compares names. Every
 * lookup folds the asked name through OptionLookupKey, so letter case and trailing blanks never
 * decide a match. OptionDefault and OptionOfferedValue both go through FindOptionName, and the
 * offered value falls back to the default. IsSecretOption compares keys directly and does not
 * consult the table.
 */
#include "db/OptionNames.h"

namespace orkal::db {

namespace {

using namespace option;

// Flags are "1" on and "0" off; numbers are stored as decimal text.
const OptionName kOptions[] = {
    {kPort, nullptr, nullptr,
     "serial port of the fiscal register (COM3); connected at start when it starts with COM"},
    {kBaudRate, nullptr, nullptr, "speed of the register's port: 4800, 9600, 19200, 38400, 57600 or 115200"},
    {kWriteLog, "0", nullptr, "ask the register driver to keep its exchange log"},
    {kTaxSystem, nullptr, nullptr,
     "default taxation system of receipts: 1, 2, 4, 16 or 32; anything else is \"not set\""},
    {kUSNWithNDS, "0", nullptr, "the simplified taxation systems (2 and 4) are subject to VAT"},
    {kOperDefault, "1", nullptr,
     "operation type the sales screen starts with, 1..4; other values count as 1"},
    {kPayTypeDefault, nullptr, nullptr,
     "payment kind preselected in the payment dialog: 0 cash, 1 cashless, 2 prepayment; none means cash"},
    {kMaxDiscount, nullptr, nullptr, "maximum discount percent, 1..99, as the settings dialog edits it"},
    {kEmail, nullptr, nullptr, "the seller's e-mail put on receipts"},
    {kTimeZone, "0", nullptr, "time zone sent with every receipt: 1..11 (MSK-1 .. MSK+9), 0 not set"},
    {kAPICheck, "0", nullptr, "permissive mode for marked goods; only \"1\" is on"},
    {kAPIToken, nullptr, nullptr, "access token sent to the marking system"},
    {kAPIHost, nullptr, "https://cdn.crpt.ru",
     "base URL of the permissive-mode CDN directory; https://, or http:// for this machine only"},
    {kAPIURL, nullptr, "/api/v4/true-api",
     "path of the permissive-mode API between a host and each request path"},
    {kAPITimeout, "1500", nullptr,
     "time limit of one permissive-mode request, ms; not a number counts as 1500"},
    {kBlockSaleByLimitTime, "0", nullptr, "refuse the sale when the marking system does not answer in time"},
    {kLMHost, nullptr, "http://127.0.0.1:5995", "base URL of the local marking module"},
    {kLMLogin, nullptr, nullptr, "user name for the local marking module"},
    {kLMPassword, nullptr, nullptr, "password for the local marking module"},
    {kAPICaFile, nullptr, nullptr,
     "PEM file of a certificate authority trusted besides the system's for the marking system's HTTPS"},
    {kScaleProtocol, "0", nullptr, "protocol of the weighing scale: 2 POS2-M, 0 none"},
    {kScalePort, nullptr, nullptr, "serial port of the scale"},
    {kScaleBaudRate, nullptr, nullptr, "speed of the scale's port, one of the register's six speeds"},
    {kScaleTimeout, "25", nullptr, "read interval time-out of the scale's port, 25..255 ms"},
};

} // namespace

std::span<const OptionName> OptionNameTable() {
    // The span's length comes from the array itself, so adding an entry to kOptions needs no other
    // change here.
    return kOptions;
}

QString OptionLookupKey(const QString& name) {
    // Locale-aware upper casing folds Cyrillic names too; the engine pads shorter texts with
    // blanks when it compares, so trailing blanks never decide a match.
    QString key = name.toUpper();
    // Only trailing blanks are dropped: "port  " becomes "PORT", but a leading blank stays and "
    // Port" matches nothing.
    while (key.endsWith(u' '))
        key.chop(1);
    return key;
}

const OptionName* FindOptionName(const QString& name) {
    const QString key = OptionLookupKey(name);
    // This is a linear scan over the small table. Entry names are ASCII, so fromLatin1 reads them
    // unchanged, and upper-casing both sides lets "baudrate" find "BaudRate".
    for (const OptionName& o : kOptions)
        if (key == QString::fromLatin1(o.name).toUpper())
            return &o;
    return nullptr;
}

QString OptionDefault(const QString& name) {
    const OptionName* entry = FindOptionName(name);
    // The result is empty both for an unknown name and for an entry without a default: kPort gives
    // "", kAPITimeout gives "1500".
    return entry && entry->defaultValue ? QString::fromLatin1(entry->defaultValue) : QString();
}

bool IsSecretOption(const QString& name) {
    const QString key = OptionLookupKey(name);
    // Both sides pass through the lookup key, so "apitoken " counts as secret as well.
    return key == OptionLookupKey(kAPIToken) || key == OptionLookupKey(kLMPassword);
}

QString OptionOfferedValue(const QString& name) {
    const OptionName* entry = FindOptionName(name);
    // kAPIHost has an offered value and returns it. kWriteLog has none and falls back to its
    // default "0". kPort has neither and ends up empty.
    if (entry && entry->offeredValue)
        return QString::fromLatin1(entry->offeredValue);
    return OptionDefault(name);
}

} // namespace orkal::db
