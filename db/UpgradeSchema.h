#pragma once

#include "db/ConnectionSet.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace orkal::db {

class TDataModule1;

struct UpgradeReport {
    bool result = false;      // false only when the last step failed
    std::vector<int> changed; // steps whose statements ran (not just their probes)
    std::vector<int> failed;  // steps rolled back
    QStringList extras;       // indexes and widenings added after the steps
    QStringList errors;       // "step N: engine message", for the tool and the tests
};

struct UpgradeOptions {
    // Told when the host-list procedure cannot be created, the one failure the cashier sees.
    std::function<void(const QString&)> showError;
};

// Brings the database of the main connection set to the current schema, step by step; a step
// that fails is rolled back and the next one runs. Then adds the indexes the lookups need.
UpgradeReport RunUpgrade(ConnectionSet& main, const UpgradeOptions& options = {});

// The sales screen's call: the flag is false only when the last step failed.
bool UpgradeSchema(TDataModule1& module, const UpgradeOptions& options = {});

} // namespace orkal::db
