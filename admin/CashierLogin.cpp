/*
 * Signs cashiers in by password, by card in the login window, by cashier change, and by a card
 * code typed on the sales screen. Each path turns the USERS row it finds into the current cashier
 * through CashierFromRecord with its own SignInWay. A DbError becomes DatabaseFailed, or false on
 * the sales screen. Password checks go through MatchPassword, which runs the comparisons inside
 * the caller's runAside. When the matching row still holds a plain-text password, it writes that
 * password's hash afterwards.
 */
#include "admin/CashierLogin.h"

#include "admin/CashierIdentity.h"
#include "db/CashierPassword.h"
#include "db/UserStore.h"
#include "platform/EventLog.h"
#include "platform/firebird/DbError.h"
#include "sale/UserRights.h"

namespace orkal::admin {

namespace {

using Outcome = SignInResult::Outcome;

// A longer name is cut to its first 50 characters plus "…" in the not-found message.
constexpr int kShownNameLength = 50;
// On the unlocked sales screen a code longer than this is not looked up as a card at all.
constexpr int kLongestCardOnOpenScreen = 14;

SignInResult Refused(const QString& message) {
    return {Outcome::Refused, message, {}};
}
SignInResult SignedIn(const sale::CurrentCashier& cashier) {
    return {Outcome::SignedIn, {}, cashier};
}

// The first row whose password matches; a plain-text password found so is hashed in place.
std::optional<db::UserRecord> MatchPassword(db::ConnectionSet& main, const std::vector<db::UserRecord>& rows,
                                            const QString& password, db::LetterCase letterCase,
                                            const RunAside& runAside) {
    std::optional<db::UserRecord> match;
    QString upgraded;
    // The slow comparisons and hashing run inside runAside; the database write below happens only
    // after it returns.
    runAside([&] {
        for (const db::UserRecord& row : rows) {
            if (db::PasswordMatches(password, row.password, letterCase)) {
                match = row;
                break;
            }
        }
        // Only the matching row is upgraded, and only when its stored password is still plain;
        // otherwise upgraded stays empty and nothing is written.
        if (match && db::IsPlainPassword(match->password))
            upgraded = db::StorePassword(password);
    });
    if (match && !upgraded.isEmpty()) {
        try {
            db::ReplacePlainPassword(main, match->id, match->password, upgraded);
        } catch (const platform::DbError&) {
            // The login stands; the next one tries the upgrade again.
        }
    }
    return match;
}

} // namespace

QString UserNotFoundMessage(const QString& name) {
    // E.g. a 60-character name shows as 50 characters and an ellipsis.
    const QString shown = name.size() > kShownNameLength ? name.left(kShownNameLength) + "…" : name;
    return "Пользователь " + shown + " не найден      ";
}

void RunInPlace(const std::function<void()>& work) {
    work();
}

SignInResult PasswordLogin(db::ConnectionSet& main, const QString& name, const QString& password,
                           const RunAside& runAside) {
    const QString login = name.trimmed();
    // A blank name gives the default result, Ignored with no message.
    if (login.isEmpty())
        return {};
    // Checked before any query so a lost connection reports DatabaseFailed without trying.
    if (!main.database.IsConnected())
        return {Outcome::DatabaseFailed, {}, {}};
    try {
        // The service account is matched before the password is looked at, so while no
        // administrator exists it signs in with any password, a blank one included.
        if (login == sale::kServiceAccountName) {
            // Only for the first set-up: once an administrator exists it is a wrong password.
            if (db::AdministratorExists(main))
                return Refused(kWrongPassword);
            return SignedIn(ServiceAccountCashier());
        }
        if (password.trimmed().isEmpty())
            return Refused(kEnterPassword);
        // Several rows can share a name; MatchPassword takes the first that matches, in the order
        // ReadUsersByName returns them.
        const std::vector<db::UserRecord> rows = db::ReadUsersByName(main, login);
        if (rows.empty())
            return Refused(UserNotFoundMessage(login));
        // Letter case must match here, unlike CashierChange which ignores it.
        const auto match = MatchPassword(main, rows, password, db::LetterCase::Exact, runAside);
        if (!match)
            return Refused(kWrongPassword);
        return SignedIn(CashierFromRecord(*match, SignInWay::PasswordLogin));
    } catch (const platform::DbError&) {
        return {Outcome::DatabaseFailed, {}, {}};
    }
}

SignInResult CardLoginInWindow(db::ConnectionSet& main, const QString& collected) {
    const QString code = CleanCardCode(collected);
    // A scan of only line ends and blanks cleans to empty and is Ignored.
    if (code.isEmpty())
        return {};
    try {
        const auto row = db::ReadUserByCard(main, code);
        if (!row)
            return Refused(kCardNotFound);
        return SignedIn(CashierFromRecord(*row, SignInWay::CardInLoginWindow));
    } catch (const platform::DbError&) {
        return {Outcome::DatabaseFailed, {}, {}};
    }
}

SignInResult CashierChange(db::ConnectionSet& main, int userId, const QString& password,
                           const RunAside& runAside) {
    // A non-positive id gives Ignored, as no cashier was chosen.
    if (userId <= 0)
        return {};
    if (password.trimmed().isEmpty())
        return Refused(kChangeEnterPassword);
    try {
        const auto row = db::ReadUserById(main, userId);
        if (!row)
            return Refused(kChangeUserNotFound);
        // The one row is wrapped in a vector so the same matching and plain-password upgrade apply
        // as on the login window.
        if (!MatchPassword(main, {*row}, password, db::LetterCase::Ignored, runAside))
            return Refused(kChangeWrongPassword);
        return SignedIn(CashierFromRecord(*row, SignInWay::CashierChange));
    } catch (const platform::DbError&) {
        return {Outcome::DatabaseFailed, {}, {}};
    }
}

bool CardLoginOnSalesScreen(sale::SalesScreenState& state, db::ConnectionSet& main, const QString& code,
                            bool locked) {
    // Only a locked screen trims the code; unlocked, it is looked up as given and its blanks count
    // toward the length limit.
    const QString card = locked ? code.trimmed() : code;
    if (!locked && card.size() > kLongestCardOnOpenScreen)
        return false;
    try {
        const auto row = db::ReadUserByCard(main, card);
        if (!row)
            return false;
        // Logged for every card found, before the screen state changes.
        platform::LogEvent("Карта кассира: " + row->fio.trimmed());
        if (locked)
            state.UnlockFor(CashierFromRecord(*row, SignInWay::CardOnLockedScreen));
        else
            state.SetCashier(CashierFromRecord(*row, SignInWay::CardOnUnlockedScreen));
        return true;
    } catch (const platform::DbError&) {
        // To the caller a database error looks the same as an unknown card.
        return false;
    }
}

} // namespace orkal::admin
