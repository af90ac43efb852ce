// Rules of the countries list and the sales-screen prompts, and the countries store on a real database.
#include "admin/CountryRules.h"
#include "admin/SalePrompts.h"
#include "db/CountryStore.h"
#include "support/DataModuleFixture.h"

#include <gtest/gtest.h>

using namespace orkal;

namespace {

// Editor accepts exactly three ASCII digits once outer blanks are trimmed, so "40" and "0400" are
// refused there. Picking accepts any text that reads as a non-zero number, so "0400", "-40" and
// "+40" pass, while "000", "", "4a0", "12 3" and Arabic-Indic digits do not. "000" is the one code
// the editor takes but picking refuses.
TEST(CountryCodes, EditorWantsThreeDigitsAndPickingANonZeroNumber) {
    struct Case {
        const char* code;
        bool editor;   // accepted by the editor
        bool pickable; // may be chosen for a good
    };
    const Case cases[] = {
        {"040", true, true},   {"40", false, true},  {"643", true, true},  {" 643 ", true, true},
        {"000", true, false},  {"0", false, false},  {"", false, false},   {"4a0", false, false},
        {"0400", false, true}, {"-40", false, true}, {"+40", false, true}, {"12 3", false, false},
        {"٤٠٠", false, false}, // digits of another script
    };
    for (const Case& c : cases) {
        EXPECT_EQ(admin::IsEditorCountryCode(QString::fromUtf8(c.code)), c.editor) << c.code;
        EXPECT_EQ(admin::IsPickableCountryCode(QString::fromUtf8(c.code)), c.pickable) << c.code;
    }
}

// Codes are left-padded with zeros to three digits and put in parentheses before the name. "4"
// becomes "(004)", and " 8 " is trimmed before padding, giving "008".
TEST(CountryCodes, ChosenCountryShowsThePaddedCodeBeforeTheName) {
    EXPECT_EQ(admin::PickedCountryText("40", "АВСТРИЯ"), "(040) АВСТРИЯ");
    EXPECT_EQ(admin::PickedCountryText("4", "АФГАНИСТАН"), "(004) АФГАНИСТАН");
    EXPECT_EQ(admin::PickedCountryText("643", "РОССИЯ"), "(643) РОССИЯ");
    EXPECT_EQ(admin::CountryCodeText(" 8 "), "008");
}

TEST(CountryDeleting, TheDomesticCountryIsNeverDeletedAndSomeAreAskedAboutGravely) {
    // Only code 643 is refused, and the leading blank in " 643" does not get it past the check.
    // "000" stays deletable.
    EXPECT_FALSE(admin::IsCountryDeletable("643"));
    EXPECT_FALSE(admin::IsCountryDeletable(" 643"));
    EXPECT_TRUE(admin::IsCountryDeletable("644"));
    EXPECT_TRUE(admin::IsCountryDeletable("000"));

    // Both questions carry their double spaces and trailing blanks, and the comparison below is
    // exact, so the spacing matters.
    const QString grave = "Вы хотите удалить страну  '' СТРАНА '' ?     ";
    const QString plain = "Удалить из списка запись  '' СТРАНА '' ?     ";
    struct Case {
        const char* code;
        const QString& question;
    };
    // The seven listed codes get the grave question; every other code gets the plain one. "84" is
    // compared as written and falls to the plain question.
    const Case cases[] = {{"233", grave}, {"428", grave}, {"440", grave}, {"616", grave},
                          {"804", grave}, {"826", grave}, {"840", grave}, {"112", plain},
                          {"036", plain}, {"234", plain}, {"84", plain}};
    for (const Case& c : cases)
        EXPECT_EQ(admin::DeleteCountryQuestion(c.code, "СТРАНА"), c.question) << c.code;
}

TEST(DeclarationNumber, TrimmedAndAtMostThirtyTwoCharacters) {
    const QString n32(32, QChar('7'));
    struct Case {
        QString typed;
        std::optional<QString> kept;
    };
    // Blanks at either end are dropped before counting, so the padded 32-character number is kept.
    // A 33rd character refuses the whole number (nullopt). Empty or blank input is kept as an
    // empty string, not refused.
    const Case cases[] = {
        {n32, n32},
        {"  " + n32 + "  ", n32}, // blanks do not count
        {n32 + "8", std::nullopt},
        {"", QString()},
        {"   ", QString()},
        {" 10702010/050324/0001234 ", "10702010/050324/0001234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(admin::DeclarationNumber(c.typed), c.kept) << c.typed.toStdString();
}

TEST(RecipeRequisite, TextByKindNumberAndDate) {
    using admin::RecipeKind;
    const QDate march5(2024, 3, 5);
    struct Case {
        RecipeKind kind;
        QString number;
        QDate date;
        bool accepted;
        QString requisite, message;
    };
    // The requisite joins tm (VPR for a prescription, VPT for a requirement), the trimmed number
    // and the date as ddMMyy. For example, 5 March 2024 gives dd=050324. A blank number is refused
    // with a message that depends on the kind. Without a recipe, the answer is accepted with an
    // empty requisite.
    const Case cases[] = {
        {RecipeKind::Prescription, "123", march5, true, "tm=VPR&dn=123&dd=050324", ""},
        {RecipeKind::Requirement, "123", march5, true, "tm=VPT&dn=123&dd=050324", ""},
        {RecipeKind::Prescription, " 77-АБ ", QDate(2025, 12, 31), true, "tm=VPR&dn=77-АБ&dd=311225", ""},
        {RecipeKind::Prescription, "  ", march5, false, "", "Не указан номер рецепта   "},
        {RecipeKind::Requirement, "", march5, false, "", "Не указан номер требования.   "},
        {RecipeKind::WithoutRecipe, "123", march5, true, "", ""}, // number and date ignored
    };
    for (const Case& c : cases) {
        const admin::RecipeAnswer a = admin::RecipeRequisite(c.kind, c.number, c.date);
        EXPECT_EQ(a.accepted, c.accepted) << c.number.toStdString();
        EXPECT_EQ(a.requisite, c.requisite) << c.number.toStdString();
        EXPECT_EQ(a.message, c.message) << c.number.toStdString();
    }
    EXPECT_EQ(admin::RecipeNumberLabel(RecipeKind::WithoutRecipe), "Номер документа");
    EXPECT_EQ(admin::RecipeNumberLabel(RecipeKind::Prescription), "Номер рецепта");
    EXPECT_EQ(admin::RecipeNumberLabel(RecipeKind::Requirement), "Номер требования");
}

class CountryStore : public orkal::testing::DataModuleFixture {
protected:
    // What another connection sees: only committed rows.
    std::vector<db::CountryRecord> Committed() {
        // A separate connection opened with the main database's parameters reads only what was
        // committed. The query is closed and the connection dropped before returning, so each call
        // leaves nothing open.
        db::ConnectionSet other;
        other.SetParams(module->Main().database.Params());
        auto rows = db::ReadCountryList(other);
        db::StatementAccess::Query(other).Close();
        other.database.Disconnect();
        return rows;
    }
    // Returns a pointer into the given vector, or nullptr when no row has that id.
    static const db::CountryRecord* Find(const std::vector<db::CountryRecord>& rows, int id) {
        for (const auto& r : rows)
            if (r.id == id)
                return &r;
        return nullptr;
    }
};

TEST_F(CountryStore, ListIsTheSeededClassifierInCyrillicNameOrder) {
    const auto rows = db::ReadCountryList(module->Set3());
    // The seeded classifier has more than 200 rows. The order check compares neighbours with the
    // locale-aware collation, not code points.
    ASSERT_GT(rows.size(), 200u);
    QStringList names;
    for (const auto& r : rows)
        names << r.name;
    for (int i = 1; i < names.size(); ++i)
        EXPECT_LE(QString::localeAwareCompare(names[i - 1], names[i]), 0)
            << names[i - 1].toStdString() << " / " << names[i].toStdString();
    const auto russia = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.code == "643"; });
    ASSERT_NE(russia, rows.end());
    EXPECT_EQ(russia->name, "РОССИЯ");
}

TEST_F(CountryStore, AddChangeAndDeleteAreCommittedForOtherConnections) {
    db::ConnectionSet& set = module->Set3();
    const int id = db::AddCountry(set, "999", "ЗЕМЛЯ САННИКОВА");
    ASSERT_GT(id, 0);
    const db::CountryRecord* added = Find(Committed(), id);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->code, "999");
    EXPECT_EQ(added->name, "ЗЕМЛЯ САННИКОВА");
    // A second add must get an id of its own.
    EXPECT_NE(db::AddCountry(set, "998", "АТЛАНТИДА"), id);

    db::ChangeCountry(set, id, "997", "ЗЕМЛЯ ФРАНЦА");
    const auto changed = Committed();
    ASSERT_NE(Find(changed, id), nullptr);
    EXPECT_EQ(Find(changed, id)->code, "997");
    EXPECT_EQ(Find(changed, id)->name, "ЗЕМЛЯ ФРАНЦА");

    const size_t before = changed.size();
    db::DeleteCountry(set, id);
    const auto after = Committed();
    EXPECT_EQ(Find(after, id), nullptr);
    EXPECT_EQ(after.size(), before - 1);
}

TEST_F(CountryStore, AFailedWriteIsRolledBackAndTheConnectionStaysUsable) {
    db::ConnectionSet& set = module->Set3();
    const size_t before = db::ReadCountryList(set).size();
    // 101 copies of one Cyrillic letter. The store is expected to refuse a name of this length
    // with a DbError.
    const QString tooLong(101, QChar(0x0416)); // 'Ж'
    EXPECT_THROW(db::AddCountry(set, "999", tooLong), platform::DbError);
    // A four-character code is refused, just like the over-long name and the name outside the code
    // page.
    EXPECT_THROW(db::AddCountry(set, "9999", "ЧЕТЫРЕ ЗНАКА"), platform::DbError);
    EXPECT_THROW(db::AddCountry(set, "999", "Ωμέγα"), platform::DbError); // not in the code page
    // After three refused writes, the same connection set still accepts an add.
    const int id = db::AddCountry(set, "999", "ОСТРОВ");
    EXPECT_THROW(db::ChangeCountry(set, id, "1000", "ОСТРОВ"), platform::DbError);
    const auto rows = Committed();
    // Exactly one new committed row, and it keeps code 999. So none of the refused adds or changes
    // left anything behind.
    EXPECT_EQ(rows.size(), before + 1);
    ASSERT_NE(Find(rows, id), nullptr);
    EXPECT_EQ(Find(rows, id)->code, "999");
}

} // namespace
