#include "app/AppStartup.h"

#include "admin/uAuthor.h"
#include "app/Registration_Mode.h"
#include "app/ServiceDefinitions.h"
#include "db/GoodsNameIndex.h"
#include "db/uDataModule.h"
#include "marking/MarkTypes.h"
#include "platform/AppPaths.h"
#include "platform/EventLog.h"
#include "platform/MessageBoxes.h"
#include "platform/Services.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "platform/firebird/FbEngine.h"
#include "register/RegisterCore.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

namespace orkal::app {

Workstation::Workstation() = default;

Workstation::~Workstation() {
    m_login.reset();
    m_salesScreen.reset();
    if (db::DataModule1() == m_dataModule.get())
        db::SetDataModule1(nullptr);
}

Workstation::StartResult Workstation::Start() {
    const QString dataFolder = platform::DataFolder();
    const QString user = qEnvironmentVariable("USER", "user");
    m_instance =
        std::make_unique<platform::SingleInstance>("orkal-" + user, QDir(dataFolder).filePath("run"));
    if (!m_instance->TryBecomePrimary())
        return StartResult::AlreadyRunning; // the running instance comes forward

    const db::DatabaseSettings databaseSettings = db::DatabaseSettings::Load(dataFolder);
    const DriverServiceSettings driverSettings =
        DriverServiceSettings::Load(dataFolder, platform::ProgramFolder());
    RegisterWorkstationServices(databaseSettings, driverSettings);
    if (!platform::ServiceExists(kDatabaseServiceName)) {
        platform::ShowError(kNoDatabaseServiceMessage);
        return StartResult::NoDatabaseService;
    }

    kkt::DriverEndpoint driver;
    driver.port = driverSettings.port;
    m_register = std::make_unique<kkt::RegisterCore>(driver);

    // The login window connects the database (and creates it on a first start) once it shows.
    m_dataModule = std::make_unique<db::TDataModule1>(databaseSettings);
    db::SetDataModule1(m_dataModule.get());
    if (platform::ServiceExists(kDriverServiceName))
        platform::EnsureServiceRunning(kDriverServiceName);

    m_nameIndex = std::make_unique<db::GoodsNameIndex>(databaseSettings.ConnectParams());

    SalesScreenEnvironment env;
    env.dataModule = m_dataModule.get();
    env.nameIndex = m_nameIndex.get();
    env.firebirdServiceExists = [] { return platform::ServiceExists(kDatabaseServiceName); };
    env.driverServiceRunning = [] { return platform::EnsureServiceRunning(kDriverServiceName); };
    env.driverServiceExists = [] { return platform::ServiceExists(kDriverServiceName); };
    env.registerCore = m_register.get();
    // A session a marking check holds is ended before the program goes.
    env.beforeTerminate = [core = m_register.get()] {
        try {
            kkt::EndHeldSession(core->flags, core->link, core->state);
        } catch (const kkt::DriverLinkError& e) {
            // Leaving goes on: the driver drops an abandoned session by itself.
            platform::LogEvent("Сеанс ККТ не закрыт при выходе: " + QString::fromUtf8(e.what()));
        }
    };
    env.programFolder = platform::ProgramFolder();
    env.markTypeName = [](int code) {
        const auto name = marking::MarkTypeDisplayName(code);
        return name.empty() ? QString::number(code) : QString::fromUtf8(name.data(), qsizetype(name.size()));
    };
    m_sale = std::make_unique<sale::SaleCore>();
    m_salesScreen = std::make_unique<TfmReg>(env, *m_sale);

    admin::LoginEnvironment login;
    login.dataModule = m_dataModule.get();
    login.databaseServiceExists = env.firebirdServiceExists;
    login.showSalesScreen = [this] { ShowSalesScreen(); };
    m_login = std::make_unique<admin::TfmAuthor>(login, m_sale->state);
    QObject::connect(m_instance.get(), &platform::SingleInstance::raiseRequested, m_login.get(),
                     [this] { RaiseVisibleWindow(); });
    m_login->show();
    m_login->ConnectDatabase();
    // The login window is up: from now on a later start has a window to raise.
    m_instance->AcceptRaiseRequests();
    return StartResult::Run;
}

void Workstation::ShowSalesScreen() {
    TfmReg* screen = m_salesScreen.get();
    if (!m_salesScreenShown) {
        m_salesScreenShown = true;
        // Without a window manager "maximised" means nothing; fill the screen ourselves.
        screen->setGeometry(screen->screen()->availableGeometry());
        screen->showMaximized();
    } else {
        screen->show();
    }
    screen->ApplyUserRights(m_sale->state.Cashier().accessMode);
    screen->raise();
    screen->activateWindow();
}

void Workstation::RaiseVisibleWindow() {
    QWidget* window = m_login->isVisible() ? static_cast<QWidget*>(m_login.get()) : m_salesScreen.get();
    window->showNormal();
    window->raise();
    window->activateWindow();
}

int RunWorkstation(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("orkal");
    QApplication::setApplicationVersion("3.12.0.25");
    // Shutdown of the system or a service manager's stop: leave without the closing question
    // (quit() would close the windows first, and closing the sales screen asks it). The signal
    // may come while start-up runs a loop of its own (a message box); exec() would forget an
    // exit() made there, so the request is also kept.
    bool stopRequested = false;
    platform::HandleTerminationSignals([&stopRequested] {
        stopRequested = true;
        QApplication::exit(0);
    });
    // The stop signals are ours alone: the engine stops below, after the last attachment.
    platform::LeaveEngineShutdownToProgram();

    int result = 1;
    {
        Workstation workstation;
        switch (workstation.Start()) {
        case Workstation::StartResult::Run:
            result = stopRequested ? 0 : app.exec();
            break;
        case Workstation::StartResult::AlreadyRunning:
            result = 0;
            break;
        case Workstation::StartResult::NoDatabaseService:
            break;
        }
    } // windows and data module gone: every attachment is closed
    platform::ShutdownFirebirdEngine();
    return result;
}

} // namespace orkal::app
