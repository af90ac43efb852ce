/*
 * Wires the register menu actions to the register operations and implements OperationScreen, so
 * those operations show their progress, boxes and register label on this window. Each command
 * starts from m_env.core and does nothing, or reports "not connected", when it is null. Shift
 * operations and receipt printing build a context from the core's link, state and held data, this
 * screen and the driver log option. The progress window is created on first use and tracked by a
 * QPointer; CloseProgress waits for its closed signal. At first show, a background worker connects
 * while the start menus stay disabled until it reports.
 */
#include "app/SalesScreenRegister.h"

#include "db/OptionNames.h"
#include "db/uDataModule.h"
#include "platform/AppPaths.h"
#include "platform/EventLog.h"
#include "platform/EventWait.h"
#include "platform/MessageBoxes.h"
#include "platform/SerialPorts.h"
#include "register/ConnectionWorker.h"
#include "register/RegisterConnection.h"
#include "register/ShiftOperations.h"
#include "register/uConnectKKT.h"
#include "register/uPrinttMessage.h"
#include "sale/StartRules.h"
#include "shared/JsonReaders.h"

#include <QLabel>
#include <QMenu>

namespace orkal::app {

SalesScreenRegister::SalesScreenRegister(SalesScreenView& view, sale::SalesScreenState& state,
                                         QWidget& window, Environment env)
    : QObject(&window), m_view(view), m_state(state), m_window(window), m_env(std::move(env)) {
    connect(m_view.M_KKT_ON, &QAction::triggered, this, &SalesScreenRegister::ConnectFromMenu);
    connect(m_view.M_OpenSession, &QAction::triggered, this, &SalesScreenRegister::OpenShift);
    connect(m_view.Z1, &QAction::triggered, this, &SalesScreenRegister::CloseShift);
    connect(m_view.X1, &QAction::triggered, this, &SalesScreenRegister::PrintXReport);
    connect(m_view.MDriverInfo, &QAction::triggered, this, &SalesScreenRegister::ShowDriverInfo);
}

SalesScreenRegister::~SalesScreenRegister() {
    // Only a progress window still alive is deleted; the QPointer is null once the window has been
    // destroyed.
    if (m_progress)
        delete m_progress.data();
}

bool SalesScreenRegister::Connected() const {
    return m_env.core && m_env.core->state.registerConnected;
}

QString SalesScreenRegister::Option(const char* name) const {
    // Without a data module every option reads as an empty string.
    return m_env.dataModule ? m_env.dataModule->GetOptionOrDefault(name) : QString();
}

kkt::request::DriverLogOption SalesScreenRegister::LogOption() const {
    // Driver logging is on only when the trimmed WriteLog option is exactly "1": " 1 " counts,
    // "yes" does not.
    return {Option(db::option::kWriteLog).trimmed() == "1", m_env.programFolder};
}

void SalesScreenRegister::SetStartMenusEnabled(bool enabled) {
    // Disabling each menu's action greys out the whole menu entry in the menu bar.
    for (QMenu* menu : {m_view.M_KKT, m_view.MDataBase, m_view.MReports, m_view.MService})
        menu->menuAction()->setEnabled(enabled);
    m_view.MReAuthor->setEnabled(enabled);
}

void SalesScreenRegister::ConnectAtFirstShow() {
    if (!m_env.core)
        return;
    const QString port = Option(db::option::kPort);
    if (!sale::WantsRegisterAutoConnect(port, m_env.driverServiceRunning()))
        return;
    // The menus stay disabled from here until the worker's callback runs, however long connecting
    // takes.
    SetStartMenusEnabled(false);
    SetRegisterLabel(kkt::kConnectingLabel);
    kkt::StartConnectionWorker(this, m_env.core->endpoint, port, LogOption(),
                               [this, port](const kkt::StartConnection& found) {
                                   kkt::ApplyStartConnection(found, port, m_env.core->state, *this);
                                   SetStartMenusEnabled(true);
                                   // What rights and the lock keep closed stays closed.
                                   m_env.menusRestored();
                               });
}

void SalesScreenRegister::ConnectFromMenu() {
    if (!m_env.core)
        return;
    // Without the driver service, only the error box shows and the dialog never opens.
    if (!m_env.driverServiceExists()) {
        platform::ShowError(kkt::kNoDriverText);
        return;
    }
    kkt::RegisterCore& core = *m_env.core;
    const auto log = LogOption();
    // Opens the dialog with the serial ports and the saved port and baud rate; each attempt the
    // cashier makes goes through the lambda.
    const bool connected = kkt::TfmConnectKKT::Run(
        platform::SerialPorts(platform::DataFolder()),
        {Option(db::option::kPort), Option(db::option::kBaudRate)},
        [&](const QString& port, const QString& baudRate) {
            // Captures core and log by reference, which holds because the dialog runs and ends
            // inside this call.
            return kkt::ConnectFromDialog(core.link, core.state, *this, port, baudRate, log);
        },
        &m_window);
    // Only a dialog that ended connected gets its connection finished.
    if (connected)
        kkt::EndDialogConnection(core.link, core.state);
}

// Builds a fresh context, including the current LogOption, on each call.
template <class Operation> void SalesScreenRegister::RunShiftOperation(Operation&& operation) {
    if (!m_env.core)
        return;
    kkt::RegisterCore& core = *m_env.core;
    kkt::ShiftContext context{core.link, core.state, *this, core.held, LogOption()};
    operation(context);
}

void SalesScreenRegister::OpenShift() {
    // Cashier name and INN are trimmed before they go to the register.
    const kkt::ShiftCashier cashier{m_state.Cashier().name.trimmed(), m_state.Cashier().inn.trimmed()};
    RunShiftOperation([&](kkt::ShiftContext& c) { kkt::OpenShift(c, cashier); });
    // Logged after the call whatever its result, and also when there is no core and nothing ran.
    platform::LogEvent("Открытие смены: " + cashier.name);
}

void SalesScreenRegister::CloseShift() {
    const kkt::ShiftCashier cashier{m_state.Cashier().name.trimmed(), m_state.Cashier().inn.trimmed()};
    RunShiftOperation([&](kkt::ShiftContext& c) { kkt::CloseShift(c, cashier); });
    platform::LogEvent("Закрытие смены: " + cashier.name);
}

void SalesScreenRegister::PrintXReport() {
    RunShiftOperation([](kkt::ShiftContext& c) { kkt::PrintXReport(c); });
    platform::LogEvent("X-отчет");
}

void SalesScreenRegister::ShowDriverInfo() {
    if (!m_env.core)
        return;
    if (!m_env.driverServiceExists()) {
        platform::ShowError("Драйвер ККТ (служба VT_inecrman) не установлен    ");
        return;
    }
    try {
        // Uses a connection opened just for this request and drops it afterwards; the answer is
        // JSON holding driverVer and protocolVer.
        const QString answer = m_env.core->link.ExchangeOnNewConnection(kkt::request::GetDriverInfo());
        m_env.core->link.Drop();
        platform::ShowMessage({platform::MessageKind::Information, "Информация о драйвере",
                               "Версия драйвера: " + shared::GetJsonValue("driverVer", answer) + "\r\n" +
                                   "Версия протокола: " + shared::GetJsonValue("protocolVer", answer)});
    } catch (const kkt::DriverLinkError& e) {
        // The driver error's text is read as UTF-8 and shown as it is.
        platform::ShowError(QString::fromUtf8(e.what()));
    }
}

kkt::PrintedReceipt SalesScreenRegister::PrintReceipt(const kkt::FiscalReceiptHeader& header,
                                                      const kkt::FiscalPositions& positions,
                                                      const kkt::FiscalPayment& payment) {
    if (!m_env.core) {
        ShowError(kkt::kNotConnectedText);
        // Returns NotOpened with empty fields except the last, which carries the same
        // not-connected text already shown in the error box.
        return {kkt::PrintedReceipt::Outcome::NotOpened, {}, {}, {}, {}, kkt::kNotConnectedText};
    }
    kkt::RegisterCore& core = *m_env.core;
    kkt::FiscalReceiptContext context{core.link, core.state, *this, core.held, LogOption()};
    return kkt::PrintFiscalReceipt(context, header, positions, payment);
}

void SalesScreenRegister::ShowProgress(const QString& caption, const QString& text) {
    // Created on the first step, with the window as parent, and reused for later steps.
    if (!m_progress)
        m_progress = new kkt::TfmPrinttMessage(&m_window);
    m_progress->ShowStep(caption, text);
}

void SalesScreenRegister::SetProgressText(const QString& text) {
    // With no progress window, text updates are dropped.
    if (m_progress)
        m_progress->SetStepText(text);
}

bool SalesScreenRegister::ProgressShown() const {
    return m_progress && m_progress->isVisible();
}

void SalesScreenRegister::CloseProgress() {
    if (!m_progress || !m_progress->isVisible())
        return;
    m_progress->close();
    // Blocks until the window reports it has closed, so the next operation step starts only after
    // the window is gone.
    platform::WaitFor(m_progress->ProgressWindowClosed());
}

void SalesScreenRegister::ShowError(const QString& text) {
    platform::ShowError(text);
}

bool SalesScreenRegister::AskYesNo(const QString& text) {
    return platform::AskYesNo(text);
}

void SalesScreenRegister::SetRegisterLabel(const QString& text) {
    m_view.lblKKT->setText(text);
    // An empty label is logged as not connected.
    platform::LogEvent("ККТ: " + (text.isEmpty() ? QString("не подключена") : text));
}

} // namespace orkal::app
