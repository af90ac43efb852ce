#pragma once

#include "db/ConnectionSet.h"

#include <QString>
#include <optional>
#include <vector>

namespace orkal::db {

// One entry of the settings dialog's lists: a mark type or a unit of measure, with the name the
// list shows and stores.
struct NamedCode {
    QString name;
    int code = 0;
    bool operator==(const NamedCode&) const = default;
};

// The three lists the settings keep in tables of their own.
struct SettingsLists {
    std::vector<NamedCode> permissiveTypes; // MARKTYPERRUSED, by name in Cyrillic order
    std::vector<NamedCode> cardTypes;       // MARKTYPEUSED, by name in Cyrillic order
    std::vector<NamedCode> units;           // QUANTITYMEASURESUSED, in the shop's order
};

// Reads the lists; a table that is missing (or cannot be read) gives an empty list.
SettingsLists ReadSettingsLists(ConnectionSet& set);

// A setting to write; an empty value removes it.
struct OptionWrite {
    QString name;
    QString value;
};

// Everything one save of the settings writes.
struct SettingsSave {
    std::vector<OptionWrite> options;
    // Both mark-type lists are replaced only while the permissive mode is saved on.
    std::optional<std::vector<NamedCode>> permissiveTypes, cardTypes;
    std::vector<NamedCode> units;
};

// The step of a save that failed.
enum class SettingsSaveStep {
    None,
    CreatePermissiveTable,
    Options,
    ClearPermissiveTypes,
    WritePermissiveTypes,
    ClearCardTypes,
    WriteCardTypes,
    ClearUnits,
    WriteUnits,
    Commit,
};

struct SettingsSaveResult {
    SettingsSaveStep failed = SettingsSaveStep::None;
    QString error; // the engine's message
    bool Ok() const { return failed == SettingsSaveStep::None; }
};

// Writes the settings and the lists in one transaction: all of them or, after any failure,
// none. A missing permissive-mode table is created first (on its own: a table is usable only once
// its creation is committed).
SettingsSaveResult SaveSettings(ConnectionSet& set, const SettingsSave& save);

} // namespace orkal::db
