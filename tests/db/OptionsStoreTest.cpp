/*
 * Tests the data module's option store through DataModuleFixture, which supplies module, Exec, tmp
 * and StoredRows (rows shown as "name=value"). SetOption deletes the row when the value is blank,
 * inserts a name it cannot find, and otherwise updates. GetOption matches names whatever their
 * letter case and trailing blanks, and trims the value it reads. Names are limited by the
 * OPTION_NAME column's width as read from the database, and values by a 50-character limit.
 */
#include "support/DataModuleFixture.h"

using orkal::testing::DataModuleFixture;

class OptionsStore : public DataModuleFixture {};

TEST_F(OptionsStore, MissingAndEmptyAreTheSameState) {
    EXPECT_EQ(module->GetOption("APICheck"), "");
    // There is no row and nothing to delete, yet the call still counts as success.
    EXPECT_TRUE(module->SetOption("APICheck", "")); // nothing to delete: still success
    EXPECT_TRUE(StoredRows().isEmpty());

    ASSERT_TRUE(module->SetOption("APICheck", "1"));
    EXPECT_EQ(StoredRows(), QStringList{"APICheck=1"});
    // A value of blanks only deletes the stored row.
    ASSERT_TRUE(module->SetOption("APICheck", "   "));
    EXPECT_TRUE(StoredRows().isEmpty());
}

TEST_F(OptionsStore, LookupIgnoresLetterCaseButChangesMatchTheNameExactly) {
    ASSERT_TRUE(module->SetOption("APICheck", "1"));
    EXPECT_EQ(module->GetOption("apicheck"), "1");

    // Found case-insensitively, so no insert; the exact-name update then touches nothing.
    EXPECT_TRUE(module->SetOption("apicheck", "0"));
    EXPECT_EQ(StoredRows(), QStringList{"APICheck=1"});
    // The blank value is found case-insensitively, so a delete is chosen, but the delete matches
    // the exact name and leaves the row.
    EXPECT_TRUE(module->SetOption("APICHECK", ""));
    EXPECT_EQ(StoredRows(), QStringList{"APICheck=1"});
}

TEST_F(OptionsStore, CyrillicNamesFoldToo) {
    ASSERT_TRUE(module->SetOption("ПРИНТЕР", "да"));
    EXPECT_EQ(module->GetOption("принтер"), "да");
}

TEST_F(OptionsStore, ValuesAreStoredUntrimmedAndReadTrimmed) {
    ASSERT_TRUE(module->SetOption("Email", "  shop@example.ru\t"));
    // The value is stored as written and trimmed only when read.
    EXPECT_EQ(StoredRows(), QStringList{"Email=  shop@example.ru\t"});
    EXPECT_EQ(module->GetOption("Email"), "shop@example.ru");
}

TEST_F(OptionsStore, ApostrophesAreData) {
    ASSERT_TRUE(module->SetOption("Email", "o'brien@shop.ru"));
    EXPECT_EQ(module->GetOption("Email"), "o'brien@shop.ru");
    // The quotes are kept as part of the name, so this is stored as a second row under that
    // literal text.
    ASSERT_TRUE(module->SetOption("x' OR '1'='1", "v"));
    EXPECT_EQ(StoredRows().size(), 2);
}

TEST_F(OptionsStore, TooLongNameOrValueFailsAndStoresNothing) {
    ASSERT_TRUE(module->SetOption("Email", "old@shop.ru"));
    // A 51-character value and a 31-character name both fail and leave the old Email row
    // untouched.
    EXPECT_FALSE(module->SetOption("Email", QString(51, 'a')));
    EXPECT_FALSE(module->SetOption(QString(31, 'N'), "1"));
    EXPECT_TRUE(module->SetOption("Email2", QString(50, 'a'))); // exactly the width fits
    EXPECT_EQ(StoredRows(), (QStringList{"Email=old@shop.ru", "Email2=" + QString(50, 'a')}));
    // The store keeps working after a failed write.
    EXPECT_TRUE(module->SetOption("TaxSystem", "2"));
    EXPECT_EQ(module->GetOption("TaxSystem"), "2");
}

TEST_F(OptionsStore, NameWiderThanTheColumnReadsAsEmpty) {
    const QString widest(30, 'N');
    ASSERT_TRUE(module->SetOption(widest, "30"));
    EXPECT_EQ(module->GetOption(widest.toLower()), "30");
    // A name wider than the column reads as empty rather than raising.
    EXPECT_EQ(module->GetOption(QString(36, 'N')), "");
    EXPECT_EQ(module->GetOption(widest + "N"), "");
    // Trailing blanks never decide a match, however many there are.
    ASSERT_TRUE(module->SetOption("APICheck", "1"));
    // Here the name is 38 characters, wider than the column, yet it is still found, so trailing
    // blanks are dropped before the width is checked.
    EXPECT_EQ(module->GetOption("APICheck" + QString(30, ' ')), "1");
}

TEST_F(OptionsStore, WritingNothingUnderAWideNameSucceeds) {
    EXPECT_TRUE(module->SetOption(QString(36, 'N'), "")); // nothing stored is what was asked
    // Writing an actual value under the same too-wide name fails.
    EXPECT_FALSE(module->SetOption(QString(36, 'N'), "1"));
    EXPECT_TRUE(StoredRows().isEmpty());
}

TEST_F(OptionsStore, TheNameWidthIsTheDatabasesOwn) {
    // Widening the column to 40 makes a 36-character name work, while 41 characters still read as
    // empty.
    Exec("ALTER TABLE OPTIONS ALTER OPTION_NAME TYPE VARCHAR(40)");
    const QString name(36, 'N');
    ASSERT_TRUE(module->SetOption(name, "wide"));
    EXPECT_EQ(module->GetOption(name), "wide");
    EXPECT_EQ(module->GetOption(QString(41, 'N')), "");
}

TEST_F(OptionsStore, NoBreakSpacesAreAValue) {
    // Only characters up to the blank are trimmed; U+00A0 is a character of the code page.
    const QString nbsp(2, QChar(0x00A0));
    ASSERT_TRUE(module->SetOption("Email", nbsp));
    EXPECT_EQ(StoredRows(), QStringList{"Email=" + nbsp});
    EXPECT_EQ(module->GetOption("Email"), nbsp);
    // After trimming, the value is not blank, so the row is updated with the blanks kept.
    ASSERT_TRUE(module->SetOption("Email", " " + nbsp + " ")); // an update, not a delete
    EXPECT_EQ(StoredRows(), QStringList{"Email= " + nbsp + " "});
}

TEST_F(OptionsStore, DefaultsFillOnlyEmptyValues) {
    ASSERT_TRUE(module->SetOption("APITimeout", "3000"));
    // The blank value stored nothing, so "operdefault" below falls back to its default of 1.
    ASSERT_TRUE(module->SetOption("OperDefault", " \t")); // blank: nothing stored
    struct Case {
        const char* name;
        const char* value;
    } const cases[] = {
        {"APITimeout", "3000"}, {"operdefault", "1"}, {"WriteLog", "0"},
        {"APIURL", ""},         {"Port", ""},         {"Unknown", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(module->GetOptionOrDefault(c.name), c.value) << c.name;
}

TEST_F(OptionsStore, TextOutsideTheCodePageFailsCleanly) {
    // The value holds characters outside the code page, so the call returns false and nothing is
    // stored.
    EXPECT_FALSE(module->SetOption("Email", "магазин@例え.jp"));
    EXPECT_TRUE(StoredRows().isEmpty());
}

TEST_F(OptionsStore, ReadOnBrokenConnectionRaises) {
    // The same broken connection makes GetOption throw DbError but makes SetOption return false.
    module->Set4().database.SetParams({tmp.File("missing/none.fdb"), "SYSDBA", "", 8192});
    EXPECT_THROW(module->GetOption("Port"), orkal::platform::DbError);
    EXPECT_FALSE(module->SetOption("Port", "COM3"));
}
