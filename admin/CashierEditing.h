#pragma once

#include "admin/CashierLogin.h"
#include "db/ConnectionSet.h"
#include "db/UserStore.h"

#include <QString>

namespace orkal::admin {

inline constexpr const char* kBadCashierName = "Недопустимые ФИО    ";
inline constexpr const char* kRequiredFieldsEmpty = "Не заполнены обязательные поля.     ";
inline constexpr const char* kCashierSaveFailed = "Ошибка";
inline constexpr const char* kCashierDeleteFailed = "Ошибка при удалении записи";
inline constexpr const char* kAdministratorRights = "админ";
inline constexpr const char* kCashierRights = "кассир";
inline constexpr const char* kDefaultPost = "Кассир";

// What the cashier editor holds. When a cashier is changed, an empty password keeps the stored one.
struct CashierInput {
    QString fio, inn, post, password, barcode, rights;
};

// "Удалить пользователя "NAME"?     "
QString DeleteCashierQuestion(const QString& name);

// Why the input cannot be saved, or empty when it can: the service account's name, a missing
// name or (when adding) password, and values that USERS cannot hold (too long, or characters
// outside the database's code page).
QString CheckCashierInput(const CashierInput& input, bool adding);

// The fields as stored: trimmed, "Кассир" for an empty post and "кассир" for empty rights.
db::UserFields StoredCashierFields(const CashierInput& input);

struct CashierSaveResult {
    enum class Outcome {
        Refused, // `message` says what to correct; nothing was written
        Failed,  // the database refused; rolled back
        Saved,   // `id` is the cashier's id
    };
    Outcome outcome = Outcome::Refused;
    QString message;
    int id = 0;
};

// Adds (id 0) or changes a cashier after CheckCashierInput; a typed password is stored hashed.
CashierSaveResult SaveCashier(db::ConnectionSet& main, int id, const CashierInput& input,
                              const RunAside& runAside = RunInPlace);

} // namespace orkal::admin
