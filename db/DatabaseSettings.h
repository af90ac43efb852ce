#pragma once

#include "platform/firebird/FbDatabase.h"

#include <QString>

namespace orkal::db {

// Where the database lives and how to log in to it. Kept in "orkal.conf" in the data folder,
// because the database cannot hold its own address.
struct DatabaseSettings {
    static constexpr const char* kDefaultUser = "SYSDBA";
    static constexpr const char* kDefaultPassword = "dbpass911";

    QString address; // file path (embedded engine) or "host:/path" (server)
    QString user = kDefaultUser;
    QString password = kDefaultPassword;

    platform::FbConnectParams ConnectParams() const;

    // Defaults: the file DB/Orkal_BASE.FDB under the data folder.
    static DatabaseSettings Defaults(const QString& dataFolder);
    // Reads dataFolder/orkal.conf over the defaults; a missing file gives the defaults.
    static DatabaseSettings Load(const QString& dataFolder);
    static QString DefaultDatabaseFile(const QString& dataFolder);
};

} // namespace orkal::db
