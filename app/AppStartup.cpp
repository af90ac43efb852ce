#include "app/AppStartup.h"

#include "app/Registration_Mode.h"
#include "app/ServiceDefinitions.h"
#include "db/uDataModule.h"
#include "platform/AppPaths.h"
#include "platform/MessageBoxes.h"
#include "platform/Services.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

#include <memory>

namespace orkal::app {

int RunWorkstation(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("orkal");
    QApplication::setApplicationVersion("3.12.0.25");

    const QString dataFolder = platform::DataFolder();
    const QString user = qEnvironmentVariable("USER", "user");
    platform::SingleInstance instance("orkal-" + user, QDir(dataFolder).filePath("run"));
    if (!instance.TryBecomePrimary())
        return 0;  // the running instance comes forward; this one ends without a word

    const db::DatabaseSettings databaseSettings = db::DatabaseSettings::Load(dataFolder);
    RegisterWorkstationServices(databaseSettings,
                                DriverServiceSettings::Load(dataFolder, platform::ProgramFolder()));
    if (!platform::ServiceExists(kDatabaseServiceName)) {
        platform::ShowError(kNoDatabaseServiceMessage);
        return 1;
    }

    auto dataModule = std::make_unique<db::TDataModule1>(databaseSettings);
    db::SetDataModule1(dataModule.get());
    QString error;
    if (!dataModule->Connect(&error))
        platform::ShowError("Нет соединения с БД\r\n" + databaseSettings.address + "\r\n\r\n" + error);
    if (platform::ServiceExists(kDriverServiceName))
        platform::EnsureServiceRunning(kDriverServiceName);

    SalesScreenEnvironment env;
    env.dataModule = dataModule.get();
    env.firebirdServiceExists = [] { return platform::ServiceExists(kDatabaseServiceName); };
    env.driverServiceRunning = [] { return platform::EnsureServiceRunning(kDriverServiceName); };
    TfmReg salesScreen(env);
    QObject::connect(&instance, &platform::SingleInstance::raiseRequested, &salesScreen, [&salesScreen] {
        salesScreen.showNormal();
        salesScreen.raise();
        salesScreen.activateWindow();
    });

    // No login window yet: the built-in service account opens the sales screen.
    CurrentCashier service;
    service.name = kServiceAccountName;
    salesScreen.SetCashier(service);
    // Without a window manager "maximised" means nothing; fill the screen ourselves.
    salesScreen.setGeometry(salesScreen.screen()->availableGeometry());
    salesScreen.showMaximized();
    salesScreen.ApplyUserRights(kServiceAccount);

    const int rc = app.exec();
    db::SetDataModule1(nullptr);
    return rc;
}

}  // namespace orkal::app
