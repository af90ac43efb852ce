#pragma once

#include "db/ConnectionSet.h"

#include <QString>

namespace orkal::db {

// The named-settings store, table OPTIONS: a missing row and an empty value are the same state.
class OptionsStore {
public:
    explicit OptionsStore(ConnectionSet& set) : m_set(set) {}

    // The stored value trimmed of blanks and control characters; empty when there is none.
    // Database errors reach the caller.
    QString GetOption(const QString& name);
    // As GetOption, but the name's default (db/OptionNames.h) when the value is empty.
    QString GetOptionOrDefault(const QString& name);
    // Inserts, updates or (for an empty value) deletes; false after a rollback when it could
    // not be stored. Never throws.
    bool SetOption(const QString& name, const QString& value);

private:
    ConnectionSet& m_set;
};

// Trims characters up to and including the blank from both ends, as the settings store and the
// legacy file reader do.
QString TrimBlanksAndControls(const QString& text);

} // namespace orkal::db
