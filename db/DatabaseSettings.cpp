/*
 * Builds the database address and login from defaults under the data folder, overlaid by the
 * Database section of orkal.conf, and turns them into connection parameters.
 */
#include "db/DatabaseSettings.h"

#include <QDir>
#include <QSettings>

namespace orkal::db {

platform::FbConnectParams DatabaseSettings::ConnectParams() const {
    platform::FbConnectParams p;
    p.address = address;
    p.user = user;
    p.password = password;
    return p;
}

QString DatabaseSettings::DefaultDatabaseFile(const QString& dataFolder) {
    return QDir(dataFolder).filePath("DB/Orkal_BASE.FDB");
}

DatabaseSettings DatabaseSettings::Defaults(const QString& dataFolder) {
    DatabaseSettings s;
    s.address = DefaultDatabaseFile(dataFolder);
    return s;
}

DatabaseSettings DatabaseSettings::Load(const QString& dataFolder) {
    DatabaseSettings s = Defaults(dataFolder);
    QSettings conf(QDir(dataFolder).filePath("orkal.conf"), QSettings::IniFormat);
    // Address and user are trimmed, but the password is taken exactly as written; an address that
    // is blank after trimming falls back to the default file.
    s.address = conf.value("Database/Address", s.address).toString().trimmed();
    s.user = conf.value("Database/User", s.user).toString().trimmed();
    s.password = conf.value("Database/Password", s.password).toString();
    if (s.address.isEmpty())
        s.address = DefaultDatabaseFile(dataFolder);
    return s;
}

} // namespace orkal::db
