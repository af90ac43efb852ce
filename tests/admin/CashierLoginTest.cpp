// Signing in against a real database file: the login window, the card, the cashier change and
// the card on the sales screen.
#include "admin/CashierLogin.h"

#include "CashierFixture.h"
#include "admin/CashierIdentity.h"

#include <QFile>

using namespace orkal;
using namespace orkal::admin;
using Outcome = SignInResult::Outcome;

namespace {

// Login wraps PasswordLogin on the main connection, which is the path the login window takes.
class CashierLogin : public orkal::testing::CashierFixture {
protected:
    SignInResult Login(const QString& name, const QString& password) {
        return PasswordLogin(module->Main(), name, password);
    }
};

// Two rows share one name, so the password decides which of them signs in. Blanks around the name
// and the password are expected to be ignored.
TEST_F(CashierLogin, TwoCashiersOfOneNameAreToldApartByTheirPasswords) {
    const int first = Add({.fio = "Петрова Ольга", .password = "1111", .post = "Старший кассир"});
    const int second = Add({.fio = "Петрова Ольга", .password = "2222", .inn = "77010203040"});

    const SignInResult a = Login("  Петрова Ольга ", "1111");
    ASSERT_EQ(a.outcome, Outcome::SignedIn);
    EXPECT_EQ(a.cashier.id, first);
    // The login window is expected to give the post with two leading blanks and " : ", and to give
    // "Кассир" when no post is stored.
    EXPECT_EQ(a.cashier.post, "  Старший кассир : ");

    const SignInResult b = Login("Петрова Ольга", " 2222 ");
    ASSERT_EQ(b.outcome, Outcome::SignedIn);
    EXPECT_EQ(b.cashier.id, second);
    EXPECT_EQ(b.cashier.name, "Петрова Ольга");
    EXPECT_EQ(b.cashier.post, "  Кассир : ");
    EXPECT_EQ(b.cashier.inn, "") << "an 11-digit taxpayer number is no number";
    EXPECT_EQ(b.cashier.accessMode, sale::kCashier);
    EXPECT_FALSE(b.cashier.IsAdmin());
}

// The login window compares passwords with their exact letter case. CashierChange, which is given
// the id, accepts any case and surrounding blanks.
TEST_F(CashierLogin, TheLoginWindowWantsTheExactLetterCaseTheCashierChangeAnyCase) {
    const int id = Add({.fio = "Смирнов", .password = "Ключ7", .rights = "админ", .inn = "500100732259"});

    const SignInResult exact = Login("Смирнов", "Ключ7");
    ASSERT_EQ(exact.outcome, Outcome::SignedIn);
    EXPECT_EQ(exact.cashier.accessMode, sale::kAdministrator);
    EXPECT_TRUE(exact.cashier.IsAdmin());
    EXPECT_EQ(exact.cashier.inn, "500100732259");

    EXPECT_EQ(Login("Смирнов", "КЛЮЧ7").message, kWrongPassword);
    EXPECT_EQ(Login("Смирнов", "").message, kEnterPassword);
    EXPECT_EQ(Login("Смирнов", "   ").message, kEnterPassword);
    // The not-found message carries the typed name followed by six blanks, and it is compared
    // exactly.
    EXPECT_EQ(Login("Сидоров", "x").message, "Пользователь Сидоров не найден      ");
    // A blank name is ignored rather than refused.
    EXPECT_EQ(Login("  ", "x").outcome, Outcome::Ignored);

    for (const QString typed : {"ключ7", "КЛЮЧ7", " Ключ7 "}) {
        const SignInResult change = CashierChange(module->Main(), id, typed);
        ASSERT_EQ(change.outcome, Outcome::SignedIn) << typed.toStdString();
        EXPECT_EQ(change.cashier.post, "Кассир : ");
        EXPECT_EQ(change.cashier.accessMode, sale::kAdministrator);
    }
    EXPECT_EQ(CashierChange(module->Main(), id, "ключ8").message, kChangeWrongPassword);
    EXPECT_EQ(CashierChange(module->Main(), id, " ").message, kChangeEnterPassword);
    // An id with no row is reported as not found, while the id 0 is ignored.
    EXPECT_EQ(CashierChange(module->Main(), id + 100, "ключ7").message, kChangeUserNotFound);
    EXPECT_EQ(CashierChange(module->Main(), 0, "ключ7").outcome, Outcome::Ignored);
}

TEST_F(CashierLogin, APlainTextPasswordIsReplacedByItsHashesOnTheFirstGoodLogin) {
    // plain = true stores the typed text unhashed.
    const int login = Add({.fio = "Old", .password = "Secret", .plain = true});
    const int change = Add({.fio = "Older", .password = "Secret", .plain = true});

    EXPECT_EQ(Login("Old", "secret").message, kWrongPassword);
    EXPECT_EQ(StoredPassword(login), "Secret") << "a failed login writes nothing";

    ASSERT_EQ(Login("Old", "Secret").outcome, Outcome::SignedIn);
    // CashierChange upgrades the stored password too, even when it was typed in another letter
    // case.
    ASSERT_EQ(CashierChange(module->Main(), change, "SECRET").outcome, Outcome::SignedIn);
    for (const int id : {login, change}) {
        const QString stored = StoredPassword(id);
        EXPECT_FALSE(stored.contains("Secret", Qt::CaseInsensitive));
        EXPECT_FALSE(db::IsPlainPassword(stored));
    }
    EXPECT_EQ(Login("Old", "Secret").outcome, Outcome::SignedIn);
    EXPECT_EQ(Login("Old", "SECRET").message, kWrongPassword) << "letter case still counts after the upgrade";
    // After the upgrade the window still needs the exact case, while the change still takes any
    // case. The stored value must therefore serve both comparisons.
    EXPECT_EQ(CashierChange(module->Main(), login, "secret").outcome, Outcome::SignedIn);
}

TEST_F(CashierLogin, TheServiceAccountOpensOnlyUntilAnAdministratorExists) {
    // The name ZEPTO with an empty password signs in as the service account while USERS holds no
    // administrator. The expected name keeps its leading blank.
    const SignInResult service = Login(" ZEPTO ", "");
    ASSERT_EQ(service.outcome, Outcome::SignedIn);
    EXPECT_EQ(service.cashier.accessMode, sale::kServiceAccount);
    EXPECT_EQ(service.cashier.name, " ZEPTO");
    EXPECT_EQ(service.cashier.post, "ZEPTO : ");

    Add({.fio = "Кассир", .password = "1"});
    EXPECT_EQ(Login("ZEPTO", "").outcome, Outcome::SignedIn) << "a plain cashier is no administrator";

    // Every spelling of the rights that some way in reads as an administrator closes it.
    for (const QString rights : {"админ", " АДМИН ", "1"}) {
        const int id = Add({.fio = "Главный", .password = "1", .rights = rights});
        const SignInResult refused = Login("ZEPTO", "");
        EXPECT_EQ(refused.outcome, Outcome::Refused) << rights.toStdString();
        EXPECT_EQ(refused.message, kWrongPassword);
        // Each administrator row is removed again, so the next spelling is tried against a table
        // without one.
        Exec("DELETE FROM USERS WHERE USER_ID = ?", {id});
    }
}

TEST_F(CashierLogin, CardInTheLoginWindowIsCleanedOfScannerBlanksAndLineFeeds) {
    const int id = Add({.fio = "Карточкин", .password = "1", .post = "Продавец", .barcode = "2000000012345"});

    // Each spelling of the same card, with line feeds or blanks inside it, must find the same
    // cashier. The window gives the post with ": " and no leading blanks.
    for (const QString scanned : {"2000000012345", "2000000012345\r\n", " 2000 0000 12345 \n"}) {
        const SignInResult r = CardLoginInWindow(module->Main(), scanned);
        ASSERT_EQ(r.outcome, Outcome::SignedIn) << scanned.toStdString();
        EXPECT_EQ(r.cashier.id, id);
        EXPECT_EQ(r.cashier.post, "Продавец: ");
    }
    EXPECT_EQ(CardLoginInWindow(module->Main(), " \r\n \n").outcome, Outcome::Ignored);
    // Quotes, a percent sign, a 10000-character code and non-ASCII text must all end as
    // kCardNotFound, not as a database error.
    for (const QString& unknown :
         QStringList{"2000000099999", "' OR ''='", "%", QString(10000, 'x'), "карта№1"})
        EXPECT_EQ(CardLoginInWindow(module->Main(), unknown).message, kCardNotFound)
            << unknown.left(20).toStdString();
}

TEST_F(CashierLogin, BadInputGivesAClearRefusalNeverADatabaseError) {
    Add({.fio = "O'Brien", .password = "p'q%"});
    EXPECT_EQ(Login("O'Brien", "p'q%").outcome, Outcome::SignedIn);

    // A 10000-character name must be refused with a short message. A name in neither Cyrillic nor
    // Latin letters is echoed as typed.
    const QString longName(10000, QChar(0x0416));
    const SignInResult tooLong = Login(longName, "x");
    EXPECT_EQ(tooLong.outcome, Outcome::Refused);
    EXPECT_LT(tooLong.message.size(), 100) << "the message shows the start of the name only";
    EXPECT_EQ(Login("名前", "x").message, "Пользователь 名前 не найден      ");
    EXPECT_EQ(Login("O'Brien", QString(10000, 'p')).message, kWrongPassword);
    // A control character in the password counts as a wrong password, not as a failure.
    EXPECT_EQ(Login("O'Brien", "p\x01q").message, kWrongPassword);
}

TEST_F(CashierLogin, ALostConnectionChangesNothingAndReportsTheDatabase) {
    const int id = Add({.fio = "Ушедший", .password = "1", .barcode = "555"});
    // The database goes away under the open program (a server stopped, a disk unplugged).
    module->DisconnectAll();
    const QString file = module->Settings().address;
    ASSERT_TRUE(QFile::rename(file, file + ".away"));
    EXPECT_EQ(Login("Ушедший", "1").outcome, Outcome::DatabaseFailed);
    EXPECT_EQ(Login("ZEPTO", "").outcome, Outcome::DatabaseFailed);
    EXPECT_EQ(CardLoginInWindow(module->Main(), "555").outcome, Outcome::DatabaseFailed);
    EXPECT_EQ(CashierChange(module->Main(), id, "1").outcome, Outcome::DatabaseFailed);

    sale::SalesScreenState state;
    state.SetWorkplaceLocked(true);
    // A failed lookup must leave the sales screen locked.
    EXPECT_FALSE(CardLoginOnSalesScreen(state, module->Main(), "555", true));
    EXPECT_TRUE(state.IsWorkplaceLocked());

    // Putting the file back and reconnecting through the same module restores sign-in.
    ASSERT_TRUE(QFile::rename(file + ".away", file));
    QString error;
    ASSERT_TRUE(module->Connect(&error)) << error.toStdString();
    EXPECT_EQ(Login("Ушедший", "1").outcome, Outcome::SignedIn) << "works again once reconnected";
}

TEST_F(CashierLogin, CardOnTheSalesScreenUnlocksWhenLockedAndStopsAtFifteenCharactersWhenNot) {
    // The administrator's card has 14 characters and the plain cashier's has 15, one on each side
    // of the sales screen's limit.
    const int admin = Add({.fio = "Админова", .password = "1", .rights = "1", .barcode = "12345678901234"});
    Add({.fio = "Длинная", .password = "1", .barcode = "123456789012345"});

    sale::SalesScreenState state;
    state.SetWorkplaceLocked(true);
    EXPECT_FALSE(CardLoginOnSalesScreen(state, module->Main(), "999", true));
    EXPECT_TRUE(state.IsWorkplaceLocked()) << "a code that is no card changes nothing";

    ASSERT_TRUE(CardLoginOnSalesScreen(state, module->Main(), " 12345678901234 ", true));
    EXPECT_FALSE(state.IsWorkplaceLocked());
    EXPECT_EQ(state.Cashier().id, admin);
    // The locked screen is expected to write the post with two leading blanks and " : ". The open
    // screen writes it with one leading blank and ":".
    EXPECT_EQ(state.Cashier().post, "  Кассир : ");
    EXPECT_EQ(state.Cashier().accessMode, sale::kCashier)
        << "while locked only \"админ\" gives the administrator";

    ASSERT_TRUE(CardLoginOnSalesScreen(state, module->Main(), "12345678901234", false));
    EXPECT_EQ(state.Cashier().post, " Кассир:");
    EXPECT_EQ(state.Cashier().accessMode, sale::kAdministrator)
        << "the open screen reads \"1\" as administrator";
    EXPECT_FALSE(state.IsWorkplaceLocked());

    const sale::CurrentCashier before = state.Cashier();
    EXPECT_FALSE(CardLoginOnSalesScreen(state, module->Main(), "123456789012345", false))
        << "fifteen characters are a good's code, never a card";
    EXPECT_EQ(state.Cashier(), before);

    ASSERT_TRUE(CardLoginOnSalesScreen(state, module->Main(), "123456789012345", true));
    EXPECT_EQ(state.Cashier().name, "Длинная") << "while locked any code is tried as a card";
}

TEST(CashierIdentity, TaxpayerNumberAndCardCode) {
    struct Case {
        const char* inn;
        // CheckInn12 is expected to accept only 12 digits after trimming. 11 or 13 digits, a
        // letter or an empty text all give an empty text.
        const char* expected;
    } cases[] = {{"500100732259", "500100732259"},
                 {" 500100732259 ", "500100732259"},
                 {"50010073225", ""},
                 {"5001007322590", ""},
                 {"50010073225a", ""},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(CheckInn12(c.inn), c.expected) << c.inn;
    // CleanCardCode drops carriage returns, line feeds and blanks anywhere in the code.
    EXPECT_EQ(CleanCardCode("\r\n 12 34\r\n"), "1234");
}

} // namespace
