// The counterparties on a real database: the list's filters, adding, changing, deleting and the
// editor's checks.
#include "db/SupplierStore.h"

#include "support/DataModuleFixture.h"
#include "warehouse/SupplierRules.h"

#include <gtest/gtest.h>

using namespace orkal;
using db::SupplierFilter;
using db::SupplierRecord;

namespace {

// Builds a record with only the names, roles, activity and inn set. Contacts, person and id keep
// the record's defaults, and activity defaults to true and inn to empty.
SupplierRecord Party(const QString& full, const QString& shortName, bool supplier, bool buyer,
                     bool active = true, const QString& inn = {}) {
    SupplierRecord r;
    r.nameFull = full;
    r.nameShort = shortName;
    r.supplier = supplier;
    r.buyer = buyer;
    r.active = active;
    r.inn = inn;
    return r;
}

class SupplierStore : public orkal::testing::DataModuleFixture {
protected:
    // Every store call in these tests goes through the fixture module's main connection set.
    db::ConnectionSet& Set() { return module->Main(); }

    // Shown names of the listed rows, in list order.
    QStringList Names(const SupplierFilter& f) {
        // The names come back in the order ListSuppliers returns them, so each comparison checks
        // the order as well as which rows are listed.
        QStringList names;
        for (const SupplierRecord& r : db::ListSuppliers(Set(), f))
            names << r.shownName;
        return names;
    }

    // The demo rows the tests list: every combination of roles and activity.
    void AddTheSix() {
        // Альфа is a supplier only, Бета a buyer only, Гамма both, Дельта neither. Ежевика is an
        // inactive supplier, and Жук is inactive with no role. Дельта and Жук have no inn.
        db::AddSupplier(Set(), Party("ООО Альфа", "Альфа", true, false, true, "7701000001"));
        db::AddSupplier(Set(), Party("ООО Бета", "Бета", false, true, true, "7702000002"));
        db::AddSupplier(Set(), Party("ООО Гамма", "Гамма", true, true, true, "7703000003"));
        db::AddSupplier(Set(), Party("ООО Дельта", "Дельта", false, false, true));
        db::AddSupplier(Set(), Party("ООО Ежевика", "Ежевика", true, false, false, "7705000005"));
        db::AddSupplier(Set(), Party("ООО Жук", "Жук", false, false, false));
    }
};

TEST_F(SupplierStore, RoleAndActivityFiltersSelectExactlyTheirRows) {
    AddTheSix();
    struct Case {
        bool suppliers, buyers, activeOnly;
        QStringList names;
    };
    // With both role flags off, the list shows the rows that have no role at all, not nothing.
    // With either flag on, it shows rows having at least one checked role. activeOnly drops
    // Ежевика and Жук. Each expected list is in alphabetical order of the full name, which is the
    // shown name by default.
    const Case cases[] = {
        {false, false, false, {"ООО Дельта", "ООО Жук"}}, // no role at all
        {false, false, true, {"ООО Дельта"}},
        {true, false, false, {"ООО Альфа", "ООО Гамма", "ООО Ежевика"}},
        {true, false, true, {"ООО Альфа", "ООО Гамма"}},
        {false, true, false, {"ООО Бета", "ООО Гамма"}},
        {true, true, false, {"ООО Альфа", "ООО Бета", "ООО Гамма", "ООО Ежевика"}},
        {true, true, true, {"ООО Альфа", "ООО Бета", "ООО Гамма"}},
    };
    for (const Case& c : cases) {
        SupplierFilter f;
        f.suppliers = c.suppliers;
        f.buyers = c.buyers;
        f.activeOnly = c.activeOnly;
        // The streamed flags name the failing case in the test output.
        EXPECT_EQ(Names(f), c.names) << c.suppliers << c.buyers << c.activeOnly;
    }
}

TEST_F(SupplierStore, ZeroAndNullRolesBothMeanNoRole) {
    // Rows written by older versions carry 0, null or other values in the flags.
    Exec("INSERT INTO SUPPLIERS (SU_NAMEFULL, SU_WORK, SU_SUPPLIER, SU_BUYER) VALUES ('нули', 1, 0, 0)");
    Exec("INSERT INTO SUPPLIERS (SU_NAMEFULL, SU_WORK, SU_SUPPLIER, SU_BUYER) VALUES ('пусто', NULL, NULL, "
         "NULL)");
    Exec("INSERT INTO SUPPLIERS (SU_NAMEFULL, SU_WORK, SU_SUPPLIER, SU_BUYER) VALUES ('двойки', 2, 2, 2)");
    Exec("INSERT INTO SUPPLIERS (SU_NAMEFULL, SU_WORK, SU_SUPPLIER, SU_BUYER) VALUES ('поставщик', 1, 1, 0)");
    SupplierFilter none;
    // A default filter has both roles off and activeOnly off, so all three no-role rows are
    // listed, inactive ones included, in alphabetical order.
    EXPECT_EQ(Names(none), QStringList({"двойки", "нули", "пусто"}));
    for (const SupplierRecord& r : db::ListSuppliers(Set(), none)) {
        EXPECT_FALSE(r.supplier) << r.shownName.toStdString();
        EXPECT_FALSE(r.buyer) << r.shownName.toStdString();
        // Only 'нули' has SU_WORK equal to 1, so it alone reads as active.
        EXPECT_EQ(r.active, r.shownName == "нули") << r.shownName.toStdString();
    }
    none.activeOnly = true;
    EXPECT_EQ(Names(none), QStringList({"нули"}));
}

TEST_F(SupplierStore, NameFilterFindsTypedTextLiterallyInTheShownName) {
    // The names contain the LIKE wildcards % and _, a double quote, an apostrophe and a currency
    // sign. This shows which characters the filter takes literally.
    for (const char* name : {"Скидка 10% навсегда", "Скидка 100 рублей", "ООО \"Рога_и_копыта\"",
                             "ООО Рога и копыта", "ИП O'Brien", "Знак ¤ валюты", "Знак валюты"})
        db::AddSupplier(Set(), Party(name, {}, true, false));
    struct Case {
        const char* typed;
        QStringList names;
    };
    // '%' and '_' match only names that contain those characters, not any text. Matching ignores
    // case: "РОГА" finds both spellings and "o'b" finds "O'Brien". "10" finds both discounts as a
    // substring. Text matching no row gives an empty list, not every row.
    const Case cases[] = {
        {"10%", {"Скидка 10% навсегда"}},
        {"  10%  ", {"Скидка 10% навсегда"}}, // blanks around the typed text are not searched for
        {"10", {"Скидка 10% навсегда", "Скидка 100 рублей"}},
        {"рога_и", {"ООО \"Рога_и_копыта\""}},
        {"РОГА", {"ООО \"Рога_и_копыта\"", "ООО Рога и копыта"}},
        {"o'b", {"ИП O'Brien"}},
        {"¤", {"Знак ¤ валюты"}},
        {"%", {"Скидка 10% навсегда"}},
        {"_", {"ООО \"Рога_и_копыта\""}},
        {"нет такого", {}},
    };
    for (const Case& c : cases) {
        SupplierFilter f;
        // All seven rows are suppliers, so turning on the supplier role lists each of them before
        // the name filter applies.
        f.suppliers = true;
        f.name = c.typed;
        EXPECT_EQ(Names(f), c.names) << c.typed;
    }
}

TEST_F(SupplierStore, ShortNamesAreShownFilteredAndOrderedWhenAsked) {
    // The full and short names are crossed, so ordering by full name and ordering by short name
    // give opposite results for these two rows.
    db::AddSupplier(Set(), Party("Общество Яблоко", "Арбуз", true, false));
    db::AddSupplier(Set(), Party("Общество Арбуз", "Яблоко", true, false));
    db::AddSupplier(Set(), Party("", "Только краткое", true, false));
    db::AddSupplier(Set(), Party("Только полное", "", true, false));
    SupplierFilter f;
    f.suppliers = true;
    // A row with an empty full name shows its short name, and that name sorts among the full
    // names.
    EXPECT_EQ(Names(f),
              QStringList({"Общество Арбуз", "Общество Яблоко", "Только краткое", "Только полное"}));
    // Short names are shown and sorted. A row with no short name falls back to its full name,
    // "Только полное".
    f.fullNames = false;
    EXPECT_EQ(Names(f), QStringList({"Арбуз", "Только краткое", "Только полное", "Яблоко"}));
    f.name = "ябл";
    EXPECT_EQ(Names(f), QStringList({"Яблоко"})); // the full name "Общество Яблоко" is not searched
    f.fullNames = true;
    EXPECT_EQ(Names(f), QStringList({"Общество Яблоко"}));
}

// The inn filter is a substring match. "00000" finds the four rows with an inn, not Дельта or Жук
// whose inn is empty, and '%' is literal, so it finds nothing.
TEST_F(SupplierStore, TaxpayerNumberFilterMatchesAnyPart) {
    AddTheSix();
    struct Case {
        const char* typed;
        QStringList names;
    };
    const Case cases[] = {
        {"7703", {"ООО Гамма"}},
        {"00000", {"ООО Альфа", "ООО Бета", "ООО Гамма", "ООО Ежевика"}},
        {"0005", {"ООО Ежевика"}},
        {"%", {}},
    };
    for (const Case& c : cases) {
        SupplierFilter f;
        // Both roles are on and activeOnly is left off, so the inactive Ежевика stays listable.
        f.suppliers = f.buyers = true;
        f.inn = c.typed;
        EXPECT_EQ(Names(f), c.names) << c.typed;
    }
}

TEST_F(SupplierStore, AddedAndChangedRowsHoldExactlyWhatWasGiven) {
    // Quotes, an apostrophe, % and _ in the name check that the value is stored as given.
    SupplierRecord r = Party("ООО \"Сад\" O'Neil 5%_x", "Сад", false, true, false, "500100732259");
    r.contacts = "г. Москва, ул. Садовая, 1; +7 900 000-00-00";
    r.person = "Иванова А. А.";
    r.id = db::AddSupplier(Set(), r);
    // AddSupplier returns the new row's id, which is positive on success.
    ASSERT_GT(r.id, 0);
    // Roles of a new row: 1 or null, as the list's conditions expect.
    EXPECT_EQ(
        Scalar("SELECT COALESCE(SU_SUPPLIER, -1) || '|' || SU_BUYER FROM SUPPLIERS WHERE SU_ID = ?", {r.id}),
        "-1|1");

    auto read = db::ReadSupplier(Set(), r.id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->nameFull, r.nameFull);
    EXPECT_EQ(read->nameShort, r.nameShort);
    EXPECT_EQ(read->inn, r.inn);
    EXPECT_EQ(read->contacts, r.contacts);
    EXPECT_EQ(read->person, r.person);
    EXPECT_FALSE(read->active);
    EXPECT_FALSE(read->supplier);
    EXPECT_TRUE(read->buyer);

    // The change empties the short name and the inn and flips every flag. Contacts and person keep
    // their values.
    r.nameFull = "ИП Петров";
    r.nameShort = "";
    r.inn = "";
    r.active = true;
    r.supplier = true;
    r.buyer = false;
    db::ChangeSupplier(Set(), r);
    read = db::ReadSupplier(Set(), r.id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->nameFull, "ИП Петров");
    EXPECT_EQ(read->nameShort, "");
    EXPECT_EQ(read->inn, "");
    EXPECT_EQ(read->contacts, r.contacts);
    EXPECT_TRUE(read->active);
    EXPECT_TRUE(read->supplier);
    EXPECT_FALSE(read->buyer);
    // After a change a false role is stored as 0, whereas AddSupplier stored the false supplier
    // role as null.
    EXPECT_EQ(Scalar("SELECT SU_WORK || '|' || SU_SUPPLIER || '|' || SU_BUYER FROM SUPPLIERS WHERE SU_ID = ?",
                     {r.id}),
              "1|1|0");
    // Reading an id that has no row yields a value that tests false.
    EXPECT_FALSE(db::ReadSupplier(Set(), r.id + 1000));
}

TEST_F(SupplierStore, AFailedAddLeavesNoRowAndNamesTheFailedPart) {
    // A name the column cannot hold fails inside the procedure.
    SupplierRecord tooLong = Party(QString(db::supplier::kNameFullWidth + 1, u'Я'), {}, true, false);
    try {
        db::AddSupplier(Set(), tooLong);
        FAIL() << "no error";
    } catch (const db::SupplierWriteError& e) {
        EXPECT_EQ(e.FailedStep(), db::SupplierWriteError::Procedure);
    }
    // A role the table refuses fails after the row is in: the row goes too.
    Exec("ALTER TABLE SUPPLIERS ADD CONSTRAINT CHK_NO_BUYERS CHECK (SU_BUYER IS NULL)");
    try {
        db::AddSupplier(Set(), Party("Покупатель", {}, false, true));
        FAIL() << "no error";
    } catch (const db::SupplierWriteError& e) {
        EXPECT_EQ(e.FailedStep(), db::SupplierWriteError::Roles);
    }
    // A count of zero shows that neither failed add left a row behind.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SUPPLIERS"), "0");
    // The connection goes on working.
    EXPECT_GT(db::AddSupplier(Set(), Party("Поставщик", {}, true, false)), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SUPPLIERS"), "1");
}

TEST_F(SupplierStore, ACounterpartyNamedByDocumentsIsKept) {
    const int used = db::AddSupplier(Set(), Party("В документах", {}, true, false));
    const int unused = db::AddSupplier(Set(), Party("Свободный", {}, true, false));
    // A PORTIONS row naming `used` in P_SUPPLIER_ID is what makes it count as used.
    Exec("INSERT INTO PORTIONS (P_GOOD_ID, P_GOOD_COUNT, P_SUPPLIER_ID) VALUES (1, '1', ?)", {used});

    EXPECT_TRUE(db::SupplierIsUsed(Set(), used));
    EXPECT_FALSE(db::SupplierIsUsed(Set(), unused));
    // DeleteSupplier returns false and keeps the row when documents name it, and returns true when
    // nothing stops the delete.
    EXPECT_FALSE(db::DeleteSupplier(Set(), used));
    EXPECT_TRUE(db::DeleteSupplier(Set(), unused));
    EXPECT_TRUE(db::ReadSupplier(Set(), used));
    EXPECT_FALSE(db::ReadSupplier(Set(), unused));
    // Deleting an id that no longer exists still returns true.
    EXPECT_TRUE(db::DeleteSupplier(Set(), unused)); // already gone: nothing kept
}

TEST(SupplierRules, ChecksInOrderWithTheirMessages) {
    struct Case {
        const char* what;
        SupplierRecord record;
        QString message;
    };
    const QString longName(10000, u'Ж');
    SupplierRecord longContacts = Party("Имя", {}, true, false);
    longContacts.contacts = QString(251, u'к');
    SupplierRecord longPerson = Party("Имя", {}, true, false);
    longPerson.person = QString(101, u'л');
    // CheckSupplier returns the message of the first failing check, or an empty string when every
    // check passes. A missing name is reported before a missing role, and having either name is
    // enough. The inn must be exactly 10 or 12 digits. Full name and contacts allow 250
    // characters, short name and person allow 100. Each length and code-page message ends in five
    // spaces.
    const Case cases[] = {
        {"no name", Party("", "", true, true), warehouse::kSupplierNameMissing},
        {"no name before no role", Party("", "", false, false), warehouse::kSupplierNameMissing},
        {"no role", Party("Имя", "", false, false), warehouse::kSupplierRoleMissing},
        {"short name only", Party("", "Имя", false, true), ""},
        {"full name only", Party("Имя", "", true, false), ""},
        {"inn of 10", Party("Имя", "", true, false, true, "7701000001"), ""},
        {"inn of 12", Party("Имя", "", true, false, true, "500100732259"), ""},
        {"inn of 11", Party("Имя", "", true, false, true, "77010000011"), warehouse::kSupplierInnRefused},
        {"inn of 9", Party("Имя", "", true, false, true, "770100000"), warehouse::kSupplierInnRefused},
        {"inn with a letter", Party("Имя", "", true, false, true, "77010000O1"),
         warehouse::kSupplierInnRefused},
        {"inn too long", Party("Имя", "", true, false, true, "7701000001000"),
         warehouse::kSupplierInnRefused},
        {"10 000 characters", Party(longName, "", true, false),
         "Поле \"Полное название\" длиннее 250 знаков.     "},
        {"short name of 101", Party("", QString(101, u'к'), true, false),
         "Поле \"Сокращенное название\" длиннее 100 знаков.     "},
        {"full name of 250", Party(QString(250, u'к'), "", true, false), ""},
        {"contacts of 251", longContacts, "Поле \"Контакты\" длиннее 250 знаков.     "},
        {"person of 101", longPerson, "Поле \"Контактное лицо\" длиннее 100 знаков.     "},
        {"outside the code page", Party("Ωμέγα", "", true, false),
         "Поле \"Полное название\" содержит недопустимые знаки.     "},
    };
    // The case name is streamed so a failure shows which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(warehouse::CheckSupplier(c.record), c.message) << c.what;
}

TEST(SupplierRules, TrimmingAndTheFiltersAfterASave) {
    SupplierRecord typed = Party("  ООО Сад \t", " Сад ", true, false, true, " 7701000001 ");
    typed.contacts = "\n тел. 1 ";
    typed.person = "  ";
    // TrimmedSupplier strips spaces, tabs and newlines from both ends of every text field, so a
    // field of blanks becomes empty.
    const SupplierRecord t = warehouse::TrimmedSupplier(typed);
    EXPECT_EQ(QStringList({t.nameFull, t.nameShort, t.inn, t.contacts, t.person}),
              QStringList({"ООО Сад", "Сад", "7701000001", "тел. 1", ""}));
    // Trimming comes before the check, so a name made only of blanks is reported as missing.
    EXPECT_EQ(warehouse::CheckSupplier(warehouse::TrimmedSupplier(Party(" ", " \t", true, false))),
              warehouse::kSupplierNameMissing);

    struct Case {
        bool suppliers, buyers, activeOnly; // the list's filters
        bool supplier, buyer, active;       // the saved row
        bool wantSuppliers, wantBuyers, wantActiveOnly;
    };
    // FilterShowing turns on each role the saved row has and keeps roles that are already on. It
    // clears activeOnly only for an inactive row. For example, the second case starts as (false,
    // true, true), saves a supplier-and-buyer inactive row, and gives (true, true, false). The
    // name filter is never touched.
    const Case cases[] = {
        {false, false, true, true, false, true, true, false, true},
        {false, true, true, true, true, false, true, true, false},
        {true, false, false, false, true, true, true, true, false},
        {true, true, true, false, false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SupplierFilter f;
        f.suppliers = c.suppliers;
        f.buyers = c.buyers;
        f.activeOnly = c.activeOnly;
        f.name = "фильтр";
        const SupplierFilter after =
            warehouse::FilterShowing(f, Party("x", "", c.supplier, c.buyer, c.active));
        EXPECT_EQ(after.suppliers, c.wantSuppliers);
        EXPECT_EQ(after.buyers, c.wantBuyers);
        EXPECT_EQ(after.activeOnly, c.wantActiveOnly);
        EXPECT_EQ(after.name, "фильтр");
    }
    // The question is the shown name with " ?" after it, with a space before the mark.
    EXPECT_EQ(warehouse::DeleteSupplierQuestion("ООО Сад"), "Удалить контрагента ООО Сад ?");
}

} // namespace
