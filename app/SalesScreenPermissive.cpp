/*
 * Links the sales screen to a permissive-mode service that is created once and then runs each
 * scanned unit's online check. Start builds the service from the data module: hosts are read from
 * one set and written to another, logs go to the data folder, and an extra CA file is read from
 * the options. Start then passes the current API options and prepares the client. The state
 * listener repeats that option push whenever the permissive-mode field changes. Check builds a
 * CheckScreen whose callbacks drive the status panel and message boxes, then hands the unit to
 * RunOnlineCheck; with no service, the unit is refused.
 */
#include "app/SalesScreenPermissive.h"

#include "db/OptionNames.h"
#include "db/uDataModule.h"
#include "permissive/OnlineSequence.h"
#include "platform/AppPaths.h"
#include "platform/EventLog.h"
#include "platform/MessageBoxes.h"

#include <QLabel>

namespace orkal::app {

namespace {

// Collapses line breaks and whitespace runs so a multi-line message becomes one event-log line,
// e.g. "Code\n  refused" gives "Code refused".
QString OneLine(const QString& text) {
    return text.simplified();
}

} // namespace

SalesScreenPermissive::SalesScreenPermissive(sale::SaleCore& core, QLabel* statusPanel,
                                             std::function<void()> restorePanel, QObject* parent)
    : QObject(parent), m_core(core), m_statusPanel(statusPanel), m_restorePanel(std::move(restorePanel)) {
    // Registered for this object's whole life; the destructor removes it, so the state never calls
    // a destroyed listener.
    m_core.state.AddListener(this);
}

SalesScreenPermissive::~SalesScreenPermissive() {
    m_core.state.RemoveListener(this);
}

void SalesScreenPermissive::SalesScreenStateChanged(sale::StateField field) {
    // Other fields are ignored, and so is every change before Start, while no service exists yet.
    if (field != sale::StateField::PermissiveMode || !m_service)
        return;
    m_service->SetOptions(m_core.state.ApiOptions());
    // Options go to the service even when the mode is off, so switching it off reaches the
    // service; the client is prepared and hosts refreshed only when it is on.
    if (!m_core.state.ApiOptions().enabled)
        return;
    m_service->PrepareClient();
    m_service->RefreshCdnHostsIfDue();
}

void SalesScreenPermissive::Start(db::TDataModule1* dataModule) {
    if (!dataModule)
        return;
    // The service is built only once; a later Start just pushes options and prepares the client
    // again.
    if (!m_service) {
        permissive::PermissiveService::Setup setup;
        setup.hostReads = &dataModule->Set5();
        setup.hostWrites = &dataModule->SetApi();
        setup.logFolder = platform::DataFolder();
        // A database error while reading the CA option leaves extraCaFile empty, and setup goes on
        // without it.
        try {
            setup.trust.extraCaFile = dataModule->GetOptionOrDefault(db::option::kAPICaFile).trimmed();
        } catch (const platform::DbError&) {
        }
        // Parented to this object, so Qt deletes it together with this object and no explicit
        // delete is needed.
        m_service = new permissive::PermissiveService(setup, this);
    }
    m_service->SetOptions(m_core.state.ApiOptions());
    m_service->PrepareClient();
    if (m_core.state.ApiOptions().enabled)
        m_service->RefreshCdnHostsIfDue();
}

void SalesScreenPermissive::ShowPanel(const permissive::PanelLook& look) {
    m_statusPanel->setText(look.text);
    m_statusPanel->setStyleSheet(
        QString("color: %1;%2").arg(look.colour, look.bold ? " font-weight: bold;" : ""));
}

sale::OnlineStep SalesScreenPermissive::Check(const db::CatalogueRecord& good, sale::ScannedUnit& unit,
                                              sale::ScanSource source) {
    // The scan dialog takes its own path and every other source goes the entry-line path; the path
    // selects the outcome's caption and message.
    const permissive::CheckPath path = source == sale::ScanSource::Dialog ? permissive::CheckPath::ScanDialog
                                                                          : permissive::CheckPath::EntryLine;
    permissive::CheckScreen screen;
    screen.showPanel = [this](const permissive::PanelLook& look) { ShowPanel(look); };
    screen.restorePanel = m_restorePanel;
    // What the cashier was told goes to the day's event log too, so a refusal can be traced later.
    screen.showError = [](const QString& caption, const QString& text) {
        platform::LogEvent("Разрешительный режим: " + OneLine(text));
        platform::ShowError(text, caption);
    };
    screen.showWarning = [](const QString& text) {
        platform::LogEvent("Разрешительный режим: " + OneLine(text));
        platform::ShowWarning(text);
    };
    if (!m_service) {
        // No link to the marking system: the unit cannot be checked, so it is not sold.
        permissive::OnlineCheck none;
        none.result = permissive::result::kNoWorker;
        none.verdict.verdict = permissive::result::kNoWorker;
        const permissive::OnlineOutcome outcome = permissive::OutcomeOf(path, none);
        screen.showError(outcome.caption, outcome.message);
        m_restorePanel();
        return sale::OnlineStep::DropScan;
    }
    // Options are pushed again before each check, so values not yet signalled through the state
    // listener still apply.
    m_service->SetOptions(m_core.state.ApiOptions());
    return permissive::RunOnlineCheck(*m_service, path, good, unit, m_core.state.OfflineCheckTypes(), screen);
}

} // namespace orkal::app
