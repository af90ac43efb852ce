/*
 * Checks and saves what the cashier editor holds. CheckCashierInput refuses the service account's
 * name, a blank name, or a blank password when adding. It then measures every field, in the
 * trimmed and defaulted form StoredCashierFields gives, against its USERS column width from
 * kColumns. SaveCashier runs that check first, hashes a typed password through runAside, and only
 * then writes the row; a database error becomes a Failed result instead of an exception.
 */
#include "admin/CashierEditing.h"

#include "db/CashierPassword.h"
#include "db/StoredText.h"
#include "platform/firebird/DbError.h"
#include "sale/UserRights.h"

#include <optional>

namespace orkal::admin {

namespace {

// One column the check covers: the label a refusal names, a pointer to the matching db::UserFields
// member, and the width passed to StoredTextProblem.
struct StoredColumn {
    const char* label;
    QString db::UserFields::*field;
    int width;
};

// Widths of the USERS columns the editor writes.
const StoredColumn kColumns[] = {
    {"ФИО", &db::UserFields::fio, 50},        {"ИНН", &db::UserFields::inn, 12},
    {"Должность", &db::UserFields::post, 50}, {"Карта (ШК)", &db::UserFields::barcode, 50},
    {"Права", &db::UserFields::rights, 10},
};

} // namespace

QString DeleteCashierQuestion(const QString& name) {
    return "Удалить пользователя \"" + name + "\"?     ";
}

QString CheckCashierInput(const CashierInput& input, bool adding) {
    const QString fio = input.fio.trimmed();
    if (fio == sale::kServiceAccountName)
        return kBadCashierName;
    if (fio.isEmpty() || (adding && input.password.trimmed().isEmpty()))
        return kRequiredFieldsEmpty;
    // The widths are measured on the stored form, so a blank post is checked as "Кассир" and not
    // as empty text.
    const db::UserFields fields = StoredCashierFields(input);
    for (const StoredColumn& c : kColumns) {
        if (QString problem = db::StoredTextProblem(c.label, fields.*c.field, c.width); !problem.isEmpty())
            return problem;
    }
    return {};
}

db::UserFields StoredCashierFields(const CashierInput& input) {
    db::UserFields f{input.fio.trimmed(), input.inn.trimmed(), input.post.trimmed(), input.barcode.trimmed(),
                     input.rights.trimmed()};
    if (f.post.isEmpty())
        f.post = kDefaultPost;
    if (f.rights.isEmpty())
        f.rights = kCashierRights;
    return f;
}

CashierSaveResult SaveCashier(db::ConnectionSet& main, int id, const CashierInput& input,
                              const RunAside& runAside) {
    using Outcome = CashierSaveResult::Outcome;
    // id 0 means adding, and only then is a blank password refused.
    if (const QString refusal = CheckCashierInput(input, id == 0); !refusal.isEmpty())
        return {Outcome::Refused, refusal, 0};
    // Stays nullopt when the typed password is blank, so SaveUser is given no new password;
    // runAside returns only after its work, so stored is set before the write reads it.
    std::optional<QString> stored;
    if (!input.password.trimmed().isEmpty())
        runAside([&] { stored = db::StorePassword(input.password); });
    try {
        return {Outcome::Saved, {}, db::SaveUser(main, id, StoredCashierFields(input), stored)};
    } catch (const platform::DbError&) {
        return {Outcome::Failed, kCashierSaveFailed, 0};
    }
}

} // namespace orkal::admin
