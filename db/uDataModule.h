#pragma once

#include "db/ConnectionSet.h"
#include "db/DatabaseSettings.h"
#include "db/Options.h"

#include <QString>

namespace orkal::db {

// Owns every database connection of the program and the settings store. Each set is its own
// attachment and transaction so a list can stay open on one while another writes.
class TDataModule1 {
public:
    explicit TDataModule1(DatabaseSettings settings);
    ~TDataModule1();
    TDataModule1(const TDataModule1&) = delete;
    TDataModule1& operator=(const TDataModule1&) = delete;

    const DatabaseSettings& Settings() const { return m_settings; }

    // Creates the database file when it is missing (or empty), then connects the main set; a
    // database without tables of its own is brought to the full schema with its reference data. False with a
    // readable reason when that fails; the module stays usable without a connection and can try again. An
    // existing file that is not a database is never overwritten.
    bool Connect(QString* error = nullptr);
    bool IsConnected() const { return m_main.database.IsConnected(); }
    void DisconnectAll() noexcept;

    ConnectionSet& Main() { return m_main; }     // almost every statement, writes, the upgrade
    ConnectionSet& Set2() { return m_set2; }     // second read-only lists
    ConnectionSet& Set3() { return m_set3; }     // editable working lists
    ConnectionSet& Set4() { return m_set4; }     // settings store and the settings dialog
    ConnectionSet& Set5() { return m_set5; }     // host list read on the main thread
    ConnectionSet& SetApi() { return m_setApi; } // host list of the background thread

    QString GetOption(const QString& name) { return m_options.GetOption(name); }
    QString GetOptionOrDefault(const QString& name) { return m_options.GetOptionOrDefault(name); }
    bool SetOption(const QString& name, const QString& value) { return m_options.SetOption(name, value); }

    // Creates an empty database (dialect 3, WIN1251) at the address. Throws DbError.
    static void CreateDatabase(const platform::FbConnectParams& params);

private:
    DatabaseSettings m_settings;
    ConnectionSet m_main, m_set2, m_set3, m_set4, m_set5, m_setApi;
    OptionsStore m_options{m_set4};
};

// The program's data module, set while one exists (the sales screen and dialogs reach it here).
TDataModule1* DataModule1();
void SetDataModule1(TDataModule1* module);

} // namespace orkal::db
