// The settings dialog's store: its three lists and the save that writes all of them or nothing,
// on a real database with failures injected by the database itself.
#include "db/SettingsStore.h"

#include "support/DataModuleFixture.h"

using namespace orkal;
using db::NamedCode;
using db::SettingsSaveStep;
using orkal::testing::DataModuleFixture;

namespace {

// Uses the fixture's module, Exec and Rows. Each test starts from the fixture's database, so the
// tables dropped or altered here affect only that test.
class SettingsStore : public DataModuleFixture {
protected:
    // What a save can change.
    QStringList Everything() {
        // The "--" separators keep the four lists apart, so a row that moved from one list to
        // another still changes the snapshot. Each list is ordered, so two snapshots of the same
        // data compare equal.
        return Rows("SELECT OPTION_NAME, OPTION_VALUE FROM OPTIONS ORDER BY OPTION_NAME") +
               QStringList{"--"} +
               Rows("SELECT MARKTYPENAME, MARKTYPECODE FROM MARKTYPERRUSED ORDER BY MARKTYPECODE") +
               QStringList{"--"} +
               Rows("SELECT MARKTYPENAME, MARKTYPECODE FROM MARKTYPEUSED ORDER BY MARKTYPECODE") +
               QStringList{"--"} +
               Rows("SELECT QMU_ORDERNUMBER, QMU_PRINTVALUE, QMU_FFDVALUE FROM QUANTITYMEASURESUSED "
                    "ORDER BY QMU_ORDERNUMBER");
    }

    // The shop as it was before the save: a few settings and one entry in each list.
    void ShopBefore() {
        // Inside a void helper, a failing ASSERT returns only from the helper, so the calling test
        // goes on.
        ASSERT_TRUE(module->SetOption("Email", "old@shop.ru"));
        ASSERT_TRUE(module->SetOption("Port", "COM1"));
        ASSERT_TRUE(module->SetOption("APICheck", "1"));
        Exec("INSERT INTO MARKTYPERRUSED (MARKTYPENAME, MARKTYPECODE) VALUES ('молочная продукция', 13)");
        Exec("INSERT INTO MARKTYPEUSED (MARKTYPENAME, MARKTYPECODE) VALUES ('обувь', 5)");
        Exec("INSERT INTO QUANTITYMEASURESUSED (QMU_ORDERNUMBER, QMU_PRINTVALUE, QMU_FFDVALUE) VALUES (0, "
             "'шт', 0)");
    }

    static db::SettingsSave NewSettings() {
        db::SettingsSave save;
        // APICheck has an empty value, and the save leaves no APICheck row (see
        // ASaveWritesTheSettingsAndReplacesTheLists), so an empty value removes the option.
        save.options = {{"Email", "new@shop.ru"}, {"Port", "COM3"}, {"APICheck", ""}, {"TaxSystem", "2"}};
        save.permissiveTypes = std::vector<NamedCode>{{"табачная продукция", 4}, {"шины", 10}};
        save.cardTypes = std::vector<NamedCode>{{"духи", 9}};
        // The position in this list becomes QMU_ORDERNUMBER: kg is stored as 0, шт as 1 and л as
        // 2.
        save.units = {{"кг", 11}, {"шт", 0}, {"л", 41}};
        return save;
    }
};

TEST_F(SettingsStore, ListsComeInTheirOrderAndAMissingTableGivesAnEmptyList) {
    // A database from before the permissive table: that list is empty, the others are read.
    Exec("DROP TABLE MARKTYPERRUSED");
    // The padded name ' обувь ' is read back trimmed as "обувь".
    Exec("INSERT INTO MARKTYPEUSED (MARKTYPENAME, MARKTYPECODE) VALUES (' обувь ', 5)");
    const db::SettingsLists older = db::ReadSettingsLists(module->Set4());
    EXPECT_TRUE(older.permissiveTypes.empty());
    EXPECT_EQ(older.cardTypes, (std::vector<NamedCode>{{"обувь", 5}}));

    Exec("CREATE TABLE MARKTYPERRUSED (MARKTYPENAME VARCHAR(40), MARKTYPECODE INTEGER)");
    // The inserts come in neither name nor code order. The expected list is ordered by name:
    // "альтерн…" (12), "Духи" (9), "шины" (10).
    for (const auto& [name, code] : {std::pair{"шины", 10}, {"альтерн. табачная продукция", 12}, {"Духи", 9}})
        Exec("INSERT INTO MARKTYPERRUSED (MARKTYPENAME, MARKTYPECODE) VALUES (?, ?)", {QString(name), code});
    // Units are inserted in the order 2, 0, 1 and read back by QMU_ORDERNUMBER as кг, шт, л.
    for (const auto& [order, text, number] : {std::tuple{2, "л", 41}, {0, "кг", 11}, {1, "шт", 0}})
        Exec("INSERT INTO QUANTITYMEASURESUSED (QMU_ORDERNUMBER, QMU_PRINTVALUE, QMU_FFDVALUE) VALUES (?, ?, "
             "?)",
             {order, QString(text), number});

    const db::SettingsLists lists = db::ReadSettingsLists(module->Set4());
    EXPECT_EQ(lists.permissiveTypes,
              (std::vector<NamedCode>{{"альтерн. табачная продукция", 12}, {"Духи", 9}, {"шины", 10}}));
    EXPECT_EQ(lists.cardTypes, (std::vector<NamedCode>{{"обувь", 5}}));
    EXPECT_EQ(lists.units, (std::vector<NamedCode>{{"кг", 11}, {"шт", 0}, {"л", 41}}));
}

TEST_F(SettingsStore, ASaveWritesTheSettingsAndReplacesTheLists) {
    ShopBefore();
    const db::SettingsSaveResult result = db::SaveSettings(module->Set4(), NewSettings());
    ASSERT_TRUE(result.Ok()) << result.error.toStdString();
    EXPECT_EQ(Everything(),
              (QStringList{"Email|new@shop.ru", "Port|COM3", "TaxSystem|2", "--", "табачная продукция|4",
                           "шины|10", "--", "духи|9", "--", "0|кг|11", "1|шт|0", "2|л|41"}));

    // With the permissive mode off both mark-type lists stay as they are.
    db::SettingsSave off = NewSettings();
    // reset() leaves a mark-type list untouched, while an empty units list clears
    // QUANTITYMEASURESUSED.
    off.permissiveTypes.reset();
    off.cardTypes.reset();
    off.units = {};
    ASSERT_TRUE(db::SaveSettings(module->Set4(), off).Ok());
    EXPECT_EQ(Rows("SELECT MARKTYPECODE FROM MARKTYPERRUSED ORDER BY 1"), (QStringList{"4", "10"}));
    EXPECT_EQ(Rows("SELECT MARKTYPECODE FROM MARKTYPEUSED"), QStringList{"9"});
    EXPECT_TRUE(Rows("SELECT * FROM QUANTITYMEASURESUSED").isEmpty()) << "no unit chosen: none stored";
}

TEST_F(SettingsStore, AnOlderDatabaseGetsThePermissiveTableOnTheFirstSave) {
    // With the table missing, the save creates it before writing the permissive list.
    Exec("DROP TABLE MARKTYPERRUSED");
    ASSERT_TRUE(db::SaveSettings(module->Set4(), NewSettings()).Ok());
    EXPECT_EQ(Rows("SELECT MARKTYPENAME FROM MARKTYPERRUSED ORDER BY MARKTYPECODE"),
              (QStringList{"табачная продукция", "шины"}));
}

TEST_F(SettingsStore, AFailureAtAnyStepLeavesEverythingAsItWas) {
    ShopBefore();
    Exec("CREATE EXCEPTION E_INJECTED 'injected failure'");
    struct Case {
        SettingsSaveStep step;
        const char* trigger;
    } const cases[] = {
        {SettingsSaveStep::Options, "FOR OPTIONS BEFORE INSERT OR UPDATE OR DELETE"},
        {SettingsSaveStep::ClearPermissiveTypes, "FOR MARKTYPERRUSED BEFORE DELETE"},
        {SettingsSaveStep::WritePermissiveTypes, "FOR MARKTYPERRUSED BEFORE INSERT"},
        {SettingsSaveStep::ClearCardTypes, "FOR MARKTYPEUSED BEFORE DELETE"},
        {SettingsSaveStep::WriteCardTypes, "FOR MARKTYPEUSED BEFORE INSERT"},
        {SettingsSaveStep::ClearUnits, "FOR QUANTITYMEASURESUSED BEFORE DELETE"},
        {SettingsSaveStep::WriteUnits, "FOR QUANTITYMEASURESUSED BEFORE INSERT"},
        // The commit itself refuses, once everything else went through.
        {SettingsSaveStep::Commit, "ACTIVE ON TRANSACTION COMMIT"},
    };
    const QStringList before = Everything();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        // A commit trigger fires on every commit, including those made by Exec during setup. The
        // condition raises only when the unit with QMU_FFDVALUE 41 from NewSettings is present,
        // which happens only inside the save's own transaction.
        const QString condition =
            c.step == SettingsSaveStep::Commit
                ? "IF (EXISTS (SELECT 1 FROM QUANTITYMEASURESUSED WHERE QMU_FFDVALUE = 41)) THEN "
                : "";
        Exec(QString("CREATE TRIGGER T_INJECTED %1 AS BEGIN %2 EXCEPTION E_INJECTED; END")
                 .arg(c.trigger, condition));
        // An attachment learns the database's own triggers when it is made.
        module->Set4().database.Disconnect();
        module->Set4().database.Connect();
        const db::SettingsSaveResult result = db::SaveSettings(module->Set4(), NewSettings());
        EXPECT_EQ(result.failed, c.step);
        EXPECT_TRUE(result.error.contains("injected failure")) << result.error.toStdString();
        Exec("DROP TRIGGER T_INJECTED");
        // Reconnecting again drops the trigger from the attachment before the next case creates a
        // new T_INJECTED.
        module->Set4().database.Disconnect();
        module->Set4().database.Connect();
        // Whichever step failed, all four tables must match the snapshot taken before the first
        // case.
        EXPECT_EQ(Everything(), before);
    }
    // The connection is fine afterwards: the next save goes through.
    EXPECT_TRUE(db::SaveSettings(module->Set4(), NewSettings()).Ok());
    // A successful save changes the snapshot, which shows the comparison above can detect a
    // change.
    EXPECT_NE(Everything(), before);
}

} // namespace
