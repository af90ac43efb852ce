#pragma once

#include "db/ConnectionSet.h"

#include <QString>
#include <optional>

namespace orkal::db {

// The named-settings store, table OPTIONS: a missing row and an empty value are the same state.
class OptionsStore {
public:
    explicit OptionsStore(ConnectionSet& set) : m_set(set) {}

    // The stored value trimmed of blanks and control characters; empty when there is none, also
    // for a name too long to have been stored. Database errors reach the caller.
    QString GetOption(const QString& name);
    // As GetOption, but the name's default (db/OptionNames.h) when the value is empty.
    QString GetOptionOrDefault(const QString& name);
    // Inserts, updates or (for an empty value) deletes; false after a rollback when it could
    // not be stored. Never throws.
    bool SetOption(const QString& name, const QString& value);
    // As SetOption inside the caller's transaction: nothing is committed or rolled back, and a
    // failure reaches the caller as DbError.
    void WriteOption(const QString& name, const QString& value);
    // How many characters a stored value holds (the declared width of OPTION_VALUE). Database
    // errors reach the caller.
    int ValueWidth();

private:
    // Whether a lookup key could match a stored name at all, by the declared width of
    // OPTION_NAME; a longer key would not even bind as a parameter of that width.
    bool FitsNameColumn(const QString& key);
    // Whether a row with this name exists, letter case ignored.
    bool Exists(const QString& key);

    ConnectionSet& m_set;
    std::optional<int> m_nameWidth; // read from the schema on first use
};

// Trims characters up to and including the blank from both ends, as the settings store and the
// legacy file reader do. Unlike QString::trimmed it keeps the no-break space and other Unicode
// spaces.
QString TrimBlanksAndControls(const QString& text);

} // namespace orkal::db
