/*
 * Holds the program's six database connection sets and a process-wide pointer to the current data
 * module. The constructor gives every set the same connect parameters taken from the settings.
 * Connect then creates a missing local database file, attaches the main set and fills a database
 * that has no tables of its own. DisconnectAll and the destructor close every set.
 */
#include "db/uDataModule.h"

#include "db/DatabaseSetup.h"
#include "db/StatementAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orkal::db {

using platform::DbError;

namespace {
// Only one module is reachable at a time: SetDataModule1 replaces it, and a module's destructor
// clears it.
TDataModule1* g_dataModule = nullptr;
}

TDataModule1* DataModule1() {
    return g_dataModule;
}
void SetDataModule1(TDataModule1* module) {
    g_dataModule = module;
}

// The six sets get identical connect parameters, but Connect attaches only the main set.
TDataModule1::TDataModule1(DatabaseSettings settings) : m_settings(std::move(settings)) {
    const auto params = m_settings.ConnectParams();
    for (ConnectionSet* set : {&m_main, &m_set2, &m_set3, &m_set4, &m_set5, &m_setApi})
        set->SetParams(params);
}

TDataModule1::~TDataModule1() {
    DisconnectAll();
    // Cleared only while it still points here, so destroying an older module leaves a newer
    // registered one in place.
    if (g_dataModule == this)
        g_dataModule = nullptr;
}

void TDataModule1::DisconnectAll() noexcept {
    for (ConnectionSet* set : {&m_main, &m_set2, &m_set3, &m_set4, &m_set5, &m_setApi}) {
        // Each set's query is closed before its attachment is dropped.
        StatementAccess::Query(*set).Close();
        set->database.Disconnect();
    }
}

void TDataModule1::CreateDatabase(const platform::FbConnectParams& params) {
    if (!platform::IsServerAddress(params.address))
        QDir().mkpath(QFileInfo(params.address).absolutePath());
    platform::FbDatabase db(params);
    db.Create();
    db.Disconnect();
}

bool TDataModule1::Connect(QString* error) {
    try {
        const QString& address = m_settings.address;
        if (!platform::IsServerAddress(address)) {
            const QFileInfo file(address);
            // A zero-length file holds nothing to lose: it is an interrupted first creation.
            if (file.exists() && file.size() == 0)
                QFile::remove(address);
            // Only a missing file is created. A non-empty file is kept as it is, and if it is not
            // a database the failure shows at the connect below.
            if (!QFileInfo::exists(address))
                CreatePreparedDatabase(m_settings.ConnectParams());
        }
        m_main.database.Connect();
        // A new file, or a database created elsewhere but never filled, gets the full schema.
        if (IsEmptyDatabase(m_main))
            PrepareNewDatabase(m_main);
        return true;
    } catch (const DbError& e) {
        // On any DbError the main set is disconnected, so IsConnected reports false and Connect
        // can be called again.
        m_main.database.Disconnect();
        if (error)
            *error = e.Message();
        return false;
    }
}

} // namespace orkal::db
