#pragma once

#include "db/ConnectionSet.h"
#include "sale/SalesScreenState.h"

#include <QString>
#include <functional>

namespace orkal::admin {

inline constexpr const char* kEnterPassword = " Введите пароль!     ";
inline constexpr const char* kWrongPassword = " Неверный пароль!!!     ";
inline constexpr const char* kCardNotFound = "Карта авторизации не найдена      ";
inline constexpr const char* kChangeEnterPassword = "Введите пароль.    ";
inline constexpr const char* kChangeUserNotFound = "Пользователь не найден.   ";
inline constexpr const char* kChangeWrongPassword = "Неверный пароль.     ";
QString UserNotFoundMessage(const QString& name);

// Runs slow work (the password hashes) and returns when it is done. A window runs it beside its
// event loop so it keeps painting; the default runs it in place.
using RunAside = std::function<void(const std::function<void()>& work)>;
void RunInPlace(const std::function<void()>& work);

struct SignInResult {
    enum class Outcome {
        Ignored,        // nothing to do (no name, no code)
        Refused,        // `message` says why
        DatabaseFailed, // the connection is gone; nothing changed
        SignedIn,       // `cashier` is the new current cashier
    };
    Outcome outcome = Outcome::Ignored;
    QString message;
    sale::CurrentCashier cashier;
};

// The login window's OK: the service account while no administrator exists, otherwise the
// first row of that name whose password matches in its exact letter case. A password still
// stored as plain text is replaced by its hashes on success.
SignInResult PasswordLogin(db::ConnectionSet& main, const QString& name, const QString& password,
                           const RunAside& runAside = RunInPlace);

// The login window's card: the characters collected from the scanner, cleaned.
SignInResult CardLoginInWindow(db::ConnectionSet& main, const QString& collected);

// "Смена кассира": the chosen cashier's password in any letter case.
SignInResult CashierChange(db::ConnectionSet& main, int userId, const QString& password,
                           const RunAside& runAside = RunInPlace);

// A code entered on the sales screen taken as a cashier's card: always while the workplace is
// locked (the caller then clears the entry line whatever the outcome), otherwise only a code
// shorter than 15 characters that matched no good. A card found makes its cashier current (and
// unlocks); false leaves everything as it was.
bool CardLoginOnSalesScreen(sale::SalesScreenState& state, db::ConnectionSet& main, const QString& code,
                            bool locked);

} // namespace orkal::admin
