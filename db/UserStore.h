#pragma once

#include "db/ConnectionSet.h"

#include <QString>
#include <optional>
#include <vector>

namespace orkal::db {

// A row of USERS. `password` is what the row stores: a hash pair, or plain text in old databases.
struct UserRecord {
    int id = 0;
    QString fio, inn, post, password, barcode, rights;
};

// The fields the cashier editor writes.
struct UserFields {
    QString fio, inn, post, barcode, rights;
};

// Each reader throws platform::DbError after closing its statement and rolling back (retaining);
// lists leave out the built-in service account's name. A name or card code that no row can hold
// (longer than its column, or outside the database's code page) finds nothing.

std::vector<UserRecord> ReadUserList(ConnectionSet& set); // by name, Cyrillic order
std::vector<UserRecord> ReadUsersByName(ConnectionSet& set, const QString& name);
std::optional<UserRecord> ReadUserById(ConnectionSet& set, int id);
std::optional<UserRecord> ReadUserByCard(ConnectionSet& set, const QString& code);
// Whether a row would log in with administrator rights.
bool AdministratorExists(ConnectionSet& set);

// Adds (id 0) or changes a cashier through USERS_IO_PROC and commits (retaining); a missing
// password keeps the stored one. Returns the cashier's id. Rolls back (retaining) and throws
// on failure.
int SaveUser(ConnectionSet& set, int id, const UserFields& fields,
             const std::optional<QString>& storedPassword);
void DeleteUser(ConnectionSet& set, int id);
// Replaces a password still stored as the given plain text; false when the row changed meanwhile.
bool ReplacePlainPassword(ConnectionSet& set, int id, const QString& plain, const QString& stored);

} // namespace orkal::db
