#pragma once

#include "db/DatabaseSettings.h"

#include <QString>
#include <QStringList>

namespace orkal::app {

inline constexpr const char* kDatabaseServiceName = "FireBirdServerDefaultInstance";
inline constexpr const char* kDriverServiceName = "VT_inecrman";
inline constexpr quint16 kDriverPort = 50009;

// Where the driver service program is, where it listens and how it is started; from
// "orkal.conf" [Driver] (Program, Port, Arguments).
struct DriverServiceSettings {
    QString program;            // default: vt_inecrman beside orkal
    QStringList arguments;      // default: its port and its state folder under the data folder
    quint16 port = kDriverPort; // where the driver listens on this machine
    static DriverServiceSettings Load(const QString& dataFolder, const QString& programFolder);
};

// Tells the service layer what the two outside services are on this machine: the database
// engine for the configured address, and the register driver program on its local port.
void RegisterWorkstationServices(const db::DatabaseSettings& database, const DriverServiceSettings& driver);

} // namespace orkal::app
