/*
 * Runs the data module's connection against databases in a temporary folder. The tests cover
 * creating the file on first connect, keeping data when the file is opened again, refusing a
 * non-database file without touching it, and recreating an empty file. They also check that the
 * module survives an unreachable server and that connection settings load from a config file. Each
 * test makes its own TempFolder, and DatabaseSettings::Defaults derives the database path from it.
 * Options written with SetOption and read with GetOption go through a connected module; after a
 * failed Connect, SetOption returns false.
 */
#include "db/StatementAccess.h"
#include "support/DataModuleFixture.h"

#include <QFile>
#include <QFileInfo>

using namespace orkal;
using orkal::testing::TempFolder;

TEST(DataModule, FirstConnectCreatesTheDatabaseAndSettingsTable) {
    TempFolder tmp;
    db::TDataModule1 module(db::DatabaseSettings::Defaults(tmp.Path()));
    QString error;
    ASSERT_TRUE(module.Connect(&error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(tmp.File("DB/Orkal_BASE.FDB")));
    EXPECT_TRUE(module.SetOption("Port", "COM3"));

    // A raw query through StatementAccess checks the character set the new database was created
    // with.
    auto& q = db::StatementAccess::Query(module.Main());
    q.SetSql("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE");
    q.Open();
    // The name is trimmed because the system column pads it with spaces.
    EXPECT_EQ(q.Field(0).AsString().trimmed(), "WIN1251");
}

TEST(DataModule, SecondStartKeepsTheData) {
    TempFolder tmp;
    {
        // The inner scope destroys this module, closing its connection before the second module
        // opens the same file.
        db::TDataModule1 module(db::DatabaseSettings::Defaults(tmp.Path()));
        ASSERT_TRUE(module.Connect());
        ASSERT_TRUE(module.SetOption("TaxSystem", "2"));
    }
    db::TDataModule1 module(db::DatabaseSettings::Defaults(tmp.Path()));
    ASSERT_TRUE(module.Connect());
    EXPECT_EQ(module.GetOption("TaxSystem"), "2");
}

TEST(DataModule, AFileThatIsNoDatabaseIsReportedAndLeftAlone) {
    TempFolder tmp;
    const QString path = db::DatabaseSettings::DefaultDatabaseFile(tmp.Path());
    // The folder is made by hand because the file is written before any module exists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // These exact bytes are compared again after Connect to show the file was neither rewritten
    // nor truncated.
    f.write("not a database, but somebody's file");
    f.close();

    db::TDataModule1 module(db::DatabaseSettings::Defaults(tmp.Path()));
    QString error;
    EXPECT_FALSE(module.Connect(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(module.IsConnected());
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("not a database, but somebody's file"));
}

TEST(DataModule, AnEmptyFileIsAnInterruptedCreationAndIsCreatedAgain) {
    TempFolder tmp;
    const QString path = db::DatabaseSettings::DefaultDatabaseFile(tmp.Path());
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Opening for writing leaves a zero-byte file, and the temporary QFile closes it at once;
    // Connect takes such a file as an unfinished creation and creates the database over it.
    QFile(path).open(QIODevice::WriteOnly);
    db::TDataModule1 module(db::DatabaseSettings::Defaults(tmp.Path()));
    EXPECT_TRUE(module.Connect());
}

TEST(DataModule, UnreachableServerLeavesTheModuleUsable) {
    TempFolder tmp;
    auto settings = db::DatabaseSettings::Defaults(tmp.Path());
    settings.address = "127.0.0.1/1:/nowhere/db.fdb"; // nothing listens on port 1
    db::TDataModule1 module(settings);
    QString error;
    EXPECT_FALSE(module.Connect(&error));
    EXPECT_FALSE(error.isEmpty());
    // After the failed connect, writing an option returns false instead of needing a connection.
    EXPECT_FALSE(module.SetOption("Port", "COM1"));
}

TEST(DataModule, SettingsFileNamesAnotherDatabase) {
    TempFolder tmp;
    QFile conf(tmp.File("orkal.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[Database]\nAddress=localhost:/srv/shop.fdb\nPassword=secret\n");
    conf.close();
    // The file sets only Address and Password, so the user falls back to "SYSDBA". A folder with
    // no config file gives the default password.
    const auto s = db::DatabaseSettings::Load(tmp.Path());
    EXPECT_EQ(s.address, "localhost:/srv/shop.fdb");
    EXPECT_EQ(s.user, "SYSDBA");
    EXPECT_EQ(s.password, "secret");
    EXPECT_EQ(db::DatabaseSettings::Load(tmp.File("none")).password, "dbpass911");
}
