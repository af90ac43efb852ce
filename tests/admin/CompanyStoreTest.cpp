// The shop's own details on a real database: reading, writing through the procedure with the two
// columns beside it, and the checks before writing.
#include "db/CompanyStore.h"

#include "admin/CompanyRules.h"
#include "support/DataModuleFixture.h"

#include <gtest/gtest.h>

using namespace orkal;
using db::CompanyInfo;

namespace {

// Every field is filled, with quotes, an apostrophe, percent and underscore signs and a CR LF
// pair. A round trip then shows that such text comes back unchanged.
CompanyInfo Full() {
    return {"ООО \"Ромашка\"", "Общество с ограниченной ответственностью \"Ромашка\" O'Neil 5%_",
            "7701000001",      "Генеральный директор",
            "Иванов И. И.",    "Магазин у дома\r\nул. Садовая, 1",
            "1027700132195",   "+7 (495) 000-00-00"};
}

class CompanyStore : public orkal::testing::DataModuleFixture {};

TEST_F(CompanyStore, EmptyTableReadsAsEmptyTextsAndTheFirstWriteCreatesTheRow) {
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM COMPANY_INFO"), "0");
    // With no row in the table, reading returns a default CompanyInfo of empty texts instead of
    // failing.
    EXPECT_EQ(db::ReadCompanyInfo(module->Main()), CompanyInfo{});

    // The first write inserts the only row. The direct select then reads the OGRN and phone
    // columns on their own.
    db::WriteCompanyInfo(module->Main(), Full());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM COMPANY_INFO"), "1");
    EXPECT_EQ(db::ReadCompanyInfo(module->Main()), Full());
    EXPECT_EQ(Scalar("SELECT COMPANY_OGRN || '|' || COMPANY_TEL FROM COMPANY_INFO"),
              "1027700132195|+7 (495) 000-00-00");
}

TEST_F(CompanyStore, AWriteReplacesTheOneRowAndAFailedOneKeepsIt) {
    db::WriteCompanyInfo(module->Main(), Full());
    CompanyInfo changed = Full();
    changed.name = "ИП Петров";
    changed.ogrn = "";
    changed.phone = "";
    // A second write replaces the row instead of adding one, so the count stays 1. The emptied
    // OGRN and phone read back empty.
    db::WriteCompanyInfo(module->Main(), changed);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM COMPANY_INFO"), "1");
    EXPECT_EQ(db::ReadCompanyInfo(module->Main()), changed);

    // A phone the column cannot hold fails after the procedure has replaced the row: both go back.
    CompanyInfo bad = Full();
    // One character over kPhoneWidth makes the write throw DbError. The read afterwards still
    // equals changed, so the row the procedure had replaced is restored as well.
    bad.phone = QString(db::company::kPhoneWidth + 1, u'1');
    EXPECT_THROW(db::WriteCompanyInfo(module->Main(), bad), platform::DbError);
    EXPECT_EQ(db::ReadCompanyInfo(module->Main()), changed);
}

TEST(CompanyRules, TrimmedFieldsAndTheChecks) {
    CompanyInfo typed;
    typed.name = "  ООО Ромашка\t";
    typed.fullName = " ООО \"Ромашка\" ";
    typed.inn = " 7701000001 ";
    typed.bossPost = "\nДиректор ";
    typed.bossFio = " Иванов ";
    typed.salesPointInfo = "  ул. Садовая  ";
    typed.ogrn = " 1027700132195";
    typed.phone = " 123 ";
    // Trimming removes blanks, tabs and newlines at both ends of all eight fields.
    const CompanyInfo t = admin::TrimmedCompanyInfo(typed);
    EXPECT_EQ(
        QStringList({t.name, t.fullName, t.inn, t.bossPost, t.bossFio, t.salesPointInfo, t.ogrn, t.phone}),
        QStringList({"ООО Ромашка", "ООО \"Ромашка\"", "7701000001", "Директор", "Иванов", "ул. Садовая",
                     "1027700132195", "123"}));

    struct Case {
        const char* what;
        QString CompanyInfo::*field;
        QString value;
        QString message;
    };
    // CheckCompanyInfo returns an empty string when it accepts and the exact message otherwise.
    // Each case sets one field of an otherwise empty record, so empty fields pass. An ИНН of 12
    // digits passes; 11 digits or an inner blank are refused. An ОГРН of 15 digits passes; 14
    // digits or a letter are refused. Name, full name and sales point allow 250 characters, and
    // post, ФИО and phone allow 100.
    const Case cases[] = {
        {"empty details", &CompanyInfo::name, "", ""},
        {"inn of 12", &CompanyInfo::inn, "500100732259", ""},
        {"inn of 11", &CompanyInfo::inn, "50010073225", admin::kCompanyInnRefused},
        {"inn with a blank", &CompanyInfo::inn, "77010 00001", admin::kCompanyInnRefused},
        {"ogrn of 15", &CompanyInfo::ogrn, "304500116000157", ""},
        {"ogrn of 14", &CompanyInfo::ogrn, "30450011600015", admin::kCompanyOgrnRefused},
        {"ogrn with a letter", &CompanyInfo::ogrn, "102770013219x", admin::kCompanyOgrnRefused},
        {"name of 10 000", &CompanyInfo::name, QString(10000, u'Я'),
         "Поле \"Наименование организации\" длиннее 250 знаков.     "},
        {"full name of 251", &CompanyInfo::fullName, QString(251, u'Я'),
         "Поле \"Полное наименование\" длиннее 250 знаков.     "},
        {"post of 101", &CompanyInfo::bossPost, QString(101, u'Я'),
         "Поле \"Должность\" длиннее 100 знаков.     "},
        {"name of 101", &CompanyInfo::bossFio, QString(101, u'Я'), "Поле \"ФИО\" длиннее 100 знаков.     "},
        {"sales point of 251", &CompanyInfo::salesPointInfo, QString(251, u'Я'),
         "Поле \"Информация о торговой точке\" длиннее 250 знаков.     "},
        {"phone of 101", &CompanyInfo::phone, QString(101, u'1'),
         "Поле \"Телефон организации\" длиннее 100 знаков.     "},
        {"outside the code page", &CompanyInfo::bossFio, "Ωμέγα",
         "Поле \"ФИО\" содержит недопустимые знаки.     "},
    };
    for (const Case& c : cases) {
        CompanyInfo info;
        // The pointer to member writes the case's value into one field of a fresh record.
        info.*c.field = c.value;
        EXPECT_EQ(admin::CheckCompanyInfo(info), c.message) << c.what;
    }
    EXPECT_EQ(admin::CheckCompanyInfo(Full()), "");
}

} // namespace
