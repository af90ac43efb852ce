/*
 * Prepares the company details for storing. kFields ties each CompanyInfo field to its label and
 * column width. TrimmedCompanyInfo trims every field listed there. CheckCompanyInfo tests the two
 * registration numbers first, then each field's length and characters, returning the first problem
 * only.
 */
#include "admin/CompanyRules.h"

#include "db/StoredText.h"

namespace orkal::admin {

namespace {

struct Field {
    const char* label;
    QString db::CompanyInfo::*value;
    int width;
};

// A CompanyInfo member left out of this table is neither trimmed nor width-checked.
const Field kFields[] = {
    {"Наименование организации", &db::CompanyInfo::name, db::company::kNameWidth},
    {"Полное наименование", &db::CompanyInfo::fullName, db::company::kFullNameWidth},
    {"ИНН организации", &db::CompanyInfo::inn, db::company::kInnWidth},
    {"ОГРН организации", &db::CompanyInfo::ogrn, db::company::kOgrnWidth},
    {"Телефон организации", &db::CompanyInfo::phone, db::company::kPhoneWidth},
    {"Должность", &db::CompanyInfo::bossPost, db::company::kBossPostWidth},
    {"ФИО", &db::CompanyInfo::bossFio, db::company::kBossFioWidth},
    {"Информация о торговой точке", &db::CompanyInfo::salesPointInfo, db::company::kSalesPointWidth},
};

} // namespace

db::CompanyInfo TrimmedCompanyInfo(const db::CompanyInfo& typed) {
    db::CompanyInfo info = typed;
    for (const Field& f : kFields)
        info.*f.value = (info.*f.value).trimmed();
    return info;
}

QString CheckCompanyInfo(const db::CompanyInfo& info) {
    // The number checks run before the width checks, so a bad number is reported even when another
    // field is also too long.
    if (!db::IsDigitsOfLength(info.inn, {10, 12}))
        return kCompanyInnRefused;
    if (!db::IsDigitsOfLength(info.ogrn, {13, 15}))
        return kCompanyOgrnRefused;
    // Problems are reported in the table's order, one at a time.
    for (const Field& f : kFields)
        if (QString problem = db::StoredTextProblem(f.label, info.*f.value, f.width); !problem.isEmpty())
            return problem;
    return {};
}

} // namespace orkal::admin
