#pragma once

#include "sale/SalesScreenState.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace orkal::db {
class TDataModule1;
}

namespace orkal::app {

// What a new receipt starts from: the taxation system and the operation type of the settings.
struct ReceiptDefaults {
    int taxSystem = 0;
    bool usnWithVat = false;
    int operationType = sale::kIncome;
};

// Everything the sales screen's first show takes from the database and the settings.
struct StartSettings {
    sale::PermissiveMarkTypes markTypes;
    sale::TAPIOptions api;
    QString email;
    ReceiptDefaults receipt;
};

using MarkTypeNameFn = std::function<QString(int code)>;

// A setting or its default; a setting that cannot be read counts as empty.
QString ReadOption(db::TDataModule1& module, const char* name);

// Reads the mark types of the permissive mode (switching it off in the settings when none is
// chosen or the list cannot be read), the permissive-mode options, e-mail, taxation system and
// operation type. A setting that cannot be read counts as empty.
StartSettings ReadStartSettings(db::TDataModule1& module);
// A setting that cannot be read counts as empty.
ReceiptDefaults ReadReceiptDefaults(db::TDataModule1& module);

// After the settings were saved: the running sales screen takes the permissive mode with its mark
// types and the taxation label's VAT wording; the receipt's taxation system stays as chosen.
void ApplySavedSettings(db::TDataModule1& module, sale::SalesScreenState& state);

} // namespace orkal::app
