#include "app/ServiceDefinitions.h"

#include "platform/Services.h"
#include "platform/firebird/FbEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace orkal::app {

DriverServiceSettings DriverServiceSettings::Load(const QString& dataFolder, const QString& programFolder) {
    DriverServiceSettings s;
    QSettings conf(QDir(dataFolder).filePath("orkal.conf"), QSettings::IniFormat);
    s.program = conf.value("Driver/Program", QDir(programFolder).filePath("vt_inecrman")).toString();
    const uint port = conf.value("Driver/Port", uint(kDriverPort)).toUInt();
    if (port > 0 && port <= 65535)
        s.port = quint16(port);
    const QString stateFolder = QDir(dataFolder).filePath("register");
    // The simulated register of a shop set up out of the box opens its shift with the first
    // receipt of the day, as registers set up for it do: a new shop sells without a hidden step.
    s.arguments = conf.value("Driver/Arguments", QStringList{"--port", QString::number(s.port), "--state",
                                                             stateFolder, "--auto-open-shift"})
                      .toStringList();
    return s;
}

void RegisterWorkstationServices(const db::DatabaseSettings& database, const DriverServiceSettings& driver) {
    const QString address = database.address;
    platform::RegisterService(kDatabaseServiceName,
                              {[address] { return platform::FirebirdEngineAvailable(address); },
                               [address] { return platform::FirebirdEngineAvailable(address); },
                               [] { return false; }});
    platform::RegisterService(
        kDriverServiceName, {[driver] { return QFileInfo(driver.program).isExecutable(); },
                             [driver] { return platform::TcpPortAnswers("127.0.0.1", driver.port, 300); },
                             [driver] { return platform::StartDetached(driver.program, driver.arguments); }});
}

} // namespace orkal::app
