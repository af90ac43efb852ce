// The service tool as an engineer runs it: a real process on a real database file.
#include "db/CashierPassword.h"
#include "db/DatabaseSetup.h"
#include "db/StatementAccess.h"
#include "db/UserStore.h"
#include "db/uDataModule.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using orkal::testing::TempFolder;

namespace {

// What one run of the tool left behind: its exit code and its standard output and error as text.
struct ToolRun {
    int exitCode;
    QString out, err;
};

// Starts orkal-tool from ORKAL_BIN_DIR and feeds the input on stdin, then closes stdin so a tool
// reading a password sees the end. It waits up to 30 seconds and decodes both streams as UTF-8.
ToolRun RunTool(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(qEnvironmentVariable("ORKAL_BIN_DIR") + "/orkal-tool", args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(OrkalTool, OptionSetAndGetOnANewDatabase) {
    TempFolder tmp;
    const QString db = tmp.File("DB/shop.fdb");
    EXPECT_EQ(RunTool({"option", "get", "Port", "--database", db}).out, "\n"); // created, nothing stored
    EXPECT_EQ(RunTool({"option", "set", "Port", "COM3", "--database", db}).exitCode, 0);
    // The lower-case name is deliberate: reading with port finds the value stored under Port.
    const ToolRun read = RunTool({"option", "get", "port", "--database", db});
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_EQ(read.out, "COM3\n");

    // A 51-character Email is refused with exit 1 and a message on stderr, and the read after it
    // shows nothing was stored.
    const ToolRun tooLong = RunTool({"option", "set", "Email", QString(51, 'a'), "--database", db});
    EXPECT_EQ(tooLong.exitCode, 1);
    EXPECT_FALSE(tooLong.err.isEmpty());
    EXPECT_EQ(RunTool({"option", "get", "Email", "--database", db}).out, "\n");
}

TEST(OrkalTool, SecretsPrintMaskedUnlessRevealedAndTheTokenGoesOnlyOverHttps) {
    TempFolder tmp;
    const QString db = tmp.File("DB/shop.fdb");
    ASSERT_EQ(RunTool({"option", "set", "APIToken", "9f1c-secret", "--database", db}).exitCode, 0);
    const ToolRun masked = RunTool({"option", "get", "APIToken", "--database", db});
    EXPECT_EQ(masked.exitCode, 0);
    // Without --reveal the stored token prints as eight asterisks, and the error stream is checked
    // not to carry the start of the secret.
    EXPECT_EQ(masked.out, "********\n");
    EXPECT_FALSE(masked.err.contains("9f1c")) << masked.err.toStdString();
    EXPECT_EQ(RunTool({"option", "get", "apitoken", "--reveal", "--database", db}).out, "9f1c-secret\n");
    EXPECT_EQ(RunTool({"option", "get", "LMPassword", "--database", db}).out, "\n")
        << "nothing stored, nothing to hide";

    const ToolRun plain = RunTool({"option", "set", "APIHost", "http://cdn.example.ru", "--database", db});
    EXPECT_EQ(plain.exitCode, 1);
    EXPECT_TRUE(plain.err.contains("https://")) << plain.err.toStdString();
    EXPECT_EQ(RunTool({"option", "get", "APIHost", "--database", db}).out, "\n");
    EXPECT_EQ(RunTool({"option", "set", "APIHost", "http://127.0.0.1:8780", "--database", db}).exitCode, 0);
    EXPECT_EQ(RunTool({"option", "set", "APIHost", "https://cdn.example.ru", "--database", db}).exitCode, 0);
    EXPECT_EQ(RunTool({"option", "get", "APIHost", "--database", db}).out, "https://cdn.example.ru\n");
}

TEST(OrkalTool, ANewDatabaseHasTheSettingsListTables) {
    TempFolder tmp;
    const QString path = tmp.File("new.fdb");
    // db-create alone must build the tables that the settings lists read. The test opens the file
    // with the program's own data module to check.
    ASSERT_EQ(RunTool({"db-create", "--database", path}).exitCode, 0);
    orkal::db::DatabaseSettings settings = orkal::db::DatabaseSettings::Defaults(tmp.Path());
    settings.address = path;
    orkal::db::TDataModule1 module(settings);
    ASSERT_TRUE(module.Connect());
    for (const char* table : {"MARKTYPERRUSED", "MARKTYPEUSED", "QUANTITYMEASURESUSED"}) {
        // The same query object serves every table, so it is closed before each new SQL; a missing
        // table shows up as Open throwing.
        auto& q = orkal::db::StatementAccess::Query(module.Main());
        q.Close();
        q.SetSql(QString("SELECT COUNT(*) FROM %1").arg(table));
        EXPECT_NO_THROW(q.Open()) << table;
        q.Close();
    }
}

TEST(OrkalTool, DbCreateRefusesAnExistingFile) {
    TempFolder tmp;
    const QString db = tmp.File("new.fdb");
    EXPECT_EQ(RunTool({"db-create", "--database", db}).exitCode, 0);
    const ToolRun again = RunTool({"db-create", "--database", db});
    // A second db-create on the same path fails, and its message names the path.
    EXPECT_NE(again.exitCode, 0);
    EXPECT_TRUE(again.err.contains(db));
}

TEST(OrkalTool, ErrorsGoToStderrWithNonZeroExit) {
    TempFolder tmp;
    // Exit codes used: 2 for a usage error, with nothing on stdout; 3 when the database cannot be
    // reached; and, in other tests, 1 for a refused value.
    const ToolRun usage = RunTool({"option", "frobnicate"});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_TRUE(usage.out.isEmpty());
    const ToolRun unknown = RunTool({"no-such-command"});
    EXPECT_EQ(unknown.exitCode, 2);
    const ToolRun broken = RunTool({"option", "get", "Port", "--database", "127.0.0.1/1:/x.fdb"});
    EXPECT_EQ(broken.exitCode, 3);
    EXPECT_TRUE(broken.err.contains("Нет соединения с БД"));
}

TEST(OrkalTool, MarkFormatPrintsOneJsonObjectAcceptedOrNot) {
    const QString withGs =
        "010290000032304921BxDJ)fD8.&jdm\\u001d91003A\\u001d925FoocZHR5PnetH3n6pYtr1Yh4MkNS5"
        "MxOakJjuE6teeozoexOH6Aixbnpj8l4XeSu1srkhk9FV2yy6kxX1Pmkg==";
    QString scanned = withGs;
    scanned.remove("\\u001d"); // as a scanner that drops the separators types it
    // The scanned code has no separators. The tool puts them back and answers with a single JSON
    // object whose failed field is 0.
    const ToolRun accepted = RunTool({"mark-format", "5", scanned});
    EXPECT_EQ(accepted.exitCode, 0);
    EXPECT_TRUE(accepted.out.startsWith("{\"failed\":0,\"formatted\":\"" + withGs + "\""))
        << accepted.out.toStdString();
    // The gtin field holds the 14 digits that follow the leading 01 of the code.
    EXPECT_TRUE(accepted.out.contains("\"gtin\":\"02900000323049\""));

    // A code cut short still exits 0; the refusal shows only as failed 1 with an empty formatted
    // string.
    const ToolRun refused = RunTool({"mark-format", "5", "0102900000"});
    EXPECT_EQ(refused.exitCode, 0);
    EXPECT_TRUE(refused.out.startsWith("{\"failed\":1,\"formatted\":\"\"")) << refused.out.toStdString();
}

TEST(OrkalTool, HelpListsTheCommandsTheRunScriptLooksFor) {
    const ToolRun help = RunTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* command : {"demo-catalogue", "db-upgrade", "db-create"})
        EXPECT_TRUE(help.out.contains(command)) << command;
}

TEST(OrkalTool, DemoCatalogueFillsANewDatabaseOnceAndPrintsThePasswords) {
    TempFolder tmp;
    const QString db = tmp.File("DB/demo.fdb");
    // Fills a new file with 120 goods. The output reports the count and one 10-character password
    // per account, each matched up to its line end.
    const ToolRun filled = RunTool({"demo-catalogue", "--goods", "120", "--database", db});
    EXPECT_EQ(filled.exitCode, 0) << filled.err.toStdString();
    EXPECT_TRUE(filled.out.contains("120 товаров")) << filled.out.toStdString();
    EXPECT_TRUE(filled.out.contains(QRegularExpression("Администратор \\(админ\\): \\S{10}\n")));
    EXPECT_TRUE(filled.out.contains(QRegularExpression("\\(кассир\\): \\S{10}\n")));

    // Once the database holds goods, a second fill is refused with exit 1, whatever count is asked
    // for.
    const ToolRun again = RunTool({"demo-catalogue", "--goods", "10", "--database", db});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("уже есть товары")) << again.err.toStdString();

    // Zero, a word and 2000000 are usage errors (exit 2), checked against the already filled
    // database.
    for (const char* bad : {"0", "many", "2000000"})
        EXPECT_EQ(RunTool({"demo-catalogue", "--goods", bad, "--database", db}).exitCode, 2) << bad;
}

TEST(OrkalTool, DbUpgradeOnACurrentDatabaseRunsOnlyTheAlwaysSteps) {
    TempFolder tmp;
    const QString db = tmp.File("shop.fdb");
    ASSERT_EQ(RunTool({"db-create", "--database", db}).exitCode, 0);
    // On a freshly created database only steps 21, 24 and 32 report a change and none fails; the
    // output is matched as these exact lines.
    const ToolRun upgrade = RunTool({"db-upgrade", "--database", db});
    EXPECT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
    EXPECT_TRUE(upgrade.out.contains("changed steps: 21 24 32\nfailed steps: -\nadded: -\nresult: true"))
        << upgrade.out.toStdString();
}

TEST(OrkalTool, UserAddStoresTheCashierWithAHashedPasswordFromStandardInput) {
    TempFolder tmp;
    const QString db = tmp.File("DB/shop.fdb");
    // The name is given with spaces around it, and the password arrives on stdin with a CRLF and a
    // second line after it.
    const ToolRun added = RunTool({"user", "add", "--name", " Иванова ", "--password-stdin", "--rights",
                                   "админ", "--inn", "500100732259", "--card", "C-17", "--database", db},
                                  "Пароль 1\r\nnot read\n");
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    const ToolRun cashier = RunTool(
        {"user", "add", "--name", "Петров", "--password-stdin", "--rights", "КАССИР", "--database", db}, "p");
    ASSERT_EQ(cashier.exitCode, 0) << cashier.err.toStdString();

    orkal::db::DatabaseSettings settings = orkal::db::DatabaseSettings::Defaults(tmp.Path());
    settings.address = db;
    orkal::db::TDataModule1 module(settings);
    ASSERT_TRUE(module.Connect());
    // The checks take rows[0] as the first user added and rows[1] as the second.
    const auto rows = orkal::db::ReadUserList(module.Main());
    ASSERT_EQ(rows.size(), 2u);
    const orkal::db::UserRecord& admin = rows[0];
    // user add prints only the new user's id and a newline on stdout.
    EXPECT_EQ(added.out, QString::number(admin.id) + "\n");
    // The stored name is trimmed of the spaces it was given with.
    EXPECT_EQ(admin.fio, "Иванова");
    EXPECT_EQ(admin.rights, "админ");
    EXPECT_EQ(admin.post, "Кассир");
    EXPECT_EQ(admin.inn, "500100732259");
    EXPECT_EQ(admin.barcode, "C-17");
    // Only the first stdin line, without its CR, is the password: Пароль 1 matches exactly with
    // its inner space kept, and the plain text is not stored.
    EXPECT_FALSE(admin.password.contains("Пароль"));
    EXPECT_TRUE(orkal::db::PasswordMatches("Пароль 1", admin.password, orkal::db::LetterCase::Exact));
    // Rights given as КАССИР are stored in lower case.
    EXPECT_EQ(rows[1].rights, "кассир");
    EXPECT_TRUE(orkal::db::PasswordMatches("p", rows[1].password, orkal::db::LetterCase::Exact));
    EXPECT_EQ(cashier.out, QString::number(rows[1].id) + "\n");
}

TEST(OrkalTool, UserAddRefusesWhatTheEditorRefusesAndStoresNothing) {
    TempFolder tmp;
    const QString db = tmp.File("DB/shop.fdb");
    // One valid user goes in first, so the final count of one proves that no refused case added a
    // row.
    ASSERT_EQ(RunTool({"user", "add", "--name", "Петров", "--password-stdin", "--rights", "кассир",
                       "--database", db},
                      "1\n")
                  .exitCode,
              0);
    // Exit 1 cases are the name ZEPTO, a blank name, a blank password, no password line at all and
    // a 13-digit INN. Exit 2 cases are unknown rights, missing rights and a password on the
    // command line instead of stdin.
    const struct {
        QStringList args;
        QByteArray password;
        int exitCode;
    } cases[] = {
        {{"--name", "ZEPTO", "--password-stdin", "--rights", "админ"}, "1\n", 1},
        {{"--name", "  ", "--password-stdin", "--rights", "админ"}, "1\n", 1},
        {{"--name", "Иванов", "--password-stdin", "--rights", "админ"}, "  \n", 1},
        {{"--name", "Иванов", "--password-stdin", "--rights", "админ"}, "", 1},
        {{"--name", "Иванов", "--password-stdin", "--rights", "админ", "--inn", "1234567890123"}, "1\n", 1},
        {{"--name", "Иванов", "--password-stdin", "--rights", "root"}, "1\n", 2},
        {{"--name", "Иванов", "--password-stdin"}, "1\n", 2},
        {{"--name", "Иванов", "--password", "1", "--rights", "админ"}, "", 2},
    };
    // Every refusal leaves stdout empty and explains itself on stderr.
    for (const auto& c : cases) {
        const ToolRun run =
            RunTool(QStringList{"user", "add"} + c.args + QStringList{"--database", db}, c.password);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(run.err.isEmpty());
    }
    orkal::db::DatabaseSettings settings = orkal::db::DatabaseSettings::Defaults(tmp.Path());
    settings.address = db;
    orkal::db::TDataModule1 module(settings);
    ASSERT_TRUE(module.Connect());
    const auto rows = orkal::db::ReadUserList(module.Main());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].fio, "Петров");
}

namespace {

// ASSERT_TRUE here returns from this helper only, so the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A missing file reads as <missing>, which no expected content equals, so the comparison fails
    // visibly.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(OrkalTool, ImportAndExportGoodsFiles) {
    TempFolder tmp;
    const QString db = tmp.File("shop.fdb");
    // UTF-8 so the test can write it plainly; the reader recognises it.
    const QByteArray csv = QString("Код;Штрихкод;Название;Цена\r\n"
                                   "1;4601,4602;Сок;12,5;товар;штучный;шт;;20%;\r\n"
                                   "2;;Сыр;300;товар;весовой;кг;;10%;\r\n"
                                   "1;4603;Сок яблочный;13;товар;штучный;шт;;20%;\r\n")
                               .toUtf8();
    // A header and three rows, 4 lines processed. Code 1 appears twice, so its later row updates
    // the first: 2 positions loaded and 1 updated.
    WriteFile(tmp.File("goods.csv"), csv);
    const ToolRun load = RunTool({"import", "csv", tmp.File("goods.csv"), "--database", db});
    EXPECT_EQ(load.exitCode, 0) << load.err.toStdString();
    EXPECT_EQ(load.out, "Обработано строк: 4\nЗагружено позиций: 2\nОбновлено позиций: 1\n");

    const ToolRun unload = RunTool({"export", "csv", tmp.File("out.csv"), "--database", db});
    EXPECT_EQ(unload.exitCode, 0) << unload.err.toStdString();
    EXPECT_EQ(unload.out, "Выгружено позиций: 2\n");
    const QByteArray written = ReadFile(tmp.File("out.csv"));
    // The export ends with the row for code 2 as exact bytes. Every field is quoted, the price is
    // written 300.00 with a dot and the line ends with CRLF.
    EXPECT_TRUE(written.endsWith(
        "\"2\";\"\";\"\xD1\xFB\xF0\";\"300.00\";\"\xF2\xEE\xE2\xE0\xF0\";\"\xE2\xE5\xF1\xEE\xE2\xEE\xE9\";"
        "\"\xEA\xE3\";\"\";\"10%\";\"\"\r\n"))
        << written.toStdString();

    // The ATOL file of the same catalogue loads into a second database with the same goods.
    const QString db2 = tmp.File("shop2.fdb");
    // A round trip through the ATOL format: six lines processed, two goods loaded into a second
    // database, whose CSV export must equal the first one byte for byte.
    ASSERT_EQ(RunTool({"export", "atol", tmp.File("out.txt"), "--database", db}).exitCode, 0);
    const ToolRun atol = RunTool({"import", "atol", tmp.File("out.txt"), "--database", db2});
    EXPECT_EQ(atol.exitCode, 0) << atol.err.toStdString();
    EXPECT_EQ(atol.out, "Обработано строк: 6\nЗагружено позиций: 2\n");
    ASSERT_EQ(RunTool({"export", "csv", tmp.File("out2.csv"), "--database", db2}).exitCode, 0);
    EXPECT_EQ(ReadFile(tmp.File("out2.csv")), written);
}

TEST(OrkalTool, ImportThatFailsNamesTheLineAndChangesNothing) {
    TempFolder tmp;
    const QString db = tmp.File("shop.fdb");
    // One good row, code 1 with name A: the state that every failed case below must leave
    // untouched.
    WriteFile(tmp.File("good.csv"), "1;;A;1;1;1;0;;1;\r\n");
    ASSERT_EQ(RunTool({"import", "csv", tmp.File("good.csv"), "--database", db}).exitCode, 0);

    struct Case {
        QStringList args;
        int exitCode;
        const char* err;
    };
    WriteFile(tmp.File("bad.csv"), "5;;B;1;1;1;0;;1;\r\n1;;C;1;1;1;0;;1;\r\n7;;D;-1;1;1;0;;1;\r\n");
    WriteFile(tmp.File("bad.txt"), "##@@&&\r\n@\r\n");
    // Errors are matched by how they start. Exit 1 covers line-numbered content errors, a missing
    // file and an empty group on export. Exit 2 covers an unknown format and --group on import,
    // with usage text.
    const Case cases[] = {
        {{"import", "csv", tmp.File("bad.csv")},
         1,
         "Строка 3: Некорректный формат данных в файле: Строка 3,поле 4"},
        {{"import", "atol", tmp.File("bad.txt")},
         1,
         "Строка 2: Выбранный Вами файл имеет статус ''ЗАГРУЖЕН''."},
        {{"import", "csv", tmp.File("missing.csv")}, 1, "Не могу выполнить операцию."},
        {{"import", "xml", tmp.File("bad.csv")}, 2, "usage:"},
        {{"import", "atol", tmp.File("bad.txt"), "--group", "3"}, 2, "usage:"},
        {{"export", "csv", tmp.File("none.csv"), "--group", "99"}, 1, "В выбранной Вами группе нет товаров."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun run = RunTool(c.args + QStringList{"--database", db});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.startsWith(QString::fromUtf8(c.err))) << run.err.toStdString();
    }
    // An export with nothing to write leaves no file behind.
    EXPECT_FALSE(QFile::exists(tmp.File("none.csv")));
    ASSERT_EQ(RunTool({"export", "csv", tmp.File("after.csv"), "--no-header", "--numbers", "--database", db})
                  .exitCode,
              0);
    // Only A remains, written without a header. The eighth field, empty in the input, comes out as
    // "0".
    EXPECT_EQ(ReadFile(tmp.File("after.csv")),
              "\"1\";\"\";\"A\";\"1.00\";\"1\";\"1\";\"0\";\"0\";\"1\";\"\"\r\n");
}

TEST(OrkalTool, ImportWithAsyncWritesLeavesTheDatabaseWritingSynchronously) {
    TempFolder tmp;
    const QString db = tmp.File("shop.fdb");
    WriteFile(tmp.File("goods.csv"), "1;;A;1;1;1;0;;1;\r\n2;;B;1;1;1;0;;1;\r\n");
    // The import runs with --async-writes; afterwards the database must report forced writes on
    // again.
    const ToolRun load =
        RunTool({"import", "csv", tmp.File("goods.csv"), "--async-writes", "--database", db});
    EXPECT_EQ(load.exitCode, 0) << load.err.toStdString();
    EXPECT_TRUE(load.out.contains("Загружено позиций: 2"));
    orkal::db::DatabaseSettings settings = orkal::db::DatabaseSettings::Defaults(tmp.Path());
    settings.address = db;
    orkal::db::TDataModule1 opened(settings);
    ASSERT_TRUE(opened.Connect());
    EXPECT_TRUE(orkal::db::ForcedWrites(opened.Main()));
    // With a localhost address the same option is a usage error, exit 2.
    EXPECT_EQ(
        RunTool({"import", "csv", tmp.File("goods.csv"), "--async-writes", "--database", "localhost:/x.fdb"})
            .exitCode,
        2);
}
