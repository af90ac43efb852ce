// The login window and the cashier change on a real database file, driven by keys and clicks.
#include "CashierFixture.h"
#include "admin/CashierLogin.h"
#include "admin/uAuthor.h"
#include "admin/uNumLatKeyBoard.h"
#include "admin/uReAuthor.h"
#include "support/PollUntil.h"
#include "support/ScriptedResponder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace orkal;
using orkal::admin::TfmAuthor;
using orkal::platform::MessageButton;
using orkal::platform::MessageKind;
using orkal::testing::ScriptedResponder;

namespace {

class LoginWindow : public orkal::testing::CashierFixture {
protected:
    // Open shows and activates the window before ConnectDatabase, so the database status and the
    // name list are filled in on a window that already takes key clicks. It uses EXPECT rather
    // than ASSERT because gtest's ASSERT macros only work in functions that return void.
    std::unique_ptr<TfmAuthor> Open() {
        admin::LoginEnvironment env;
        env.dataModule = module.get();
        // The two callbacks only count their calls. A test can then see whether the sales screen
        // opened or the program was ended, without either really happening.
        env.showSalesScreen = [this] { ++salesScreenShown; };
        env.terminate = [this] { ++terminated; };
        auto window = std::make_unique<TfmAuthor>(env, state);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->ConnectDatabase();
        return window;
    }

    // Status and Colour read the label's text and style sheet. The tests only check that the
    // colour name is contained in the style sheet, not the whole sheet.
    static QString Status(const TfmAuthor& w) { return w.lblStatusDB->text(); }
    static QString Colour(const TfmAuthor& w) { return w.lblStatusDB->styleSheet(); }
    // Names copies every combo item in order, so the whole list can be compared at once, and a
    // name left out of it shows up as a mismatch.
    static QStringList Names(const TfmAuthor& w) {
        QStringList names;
        for (int i = 0; i < w.cmbLogin->count(); ++i)
            names << w.cmbLogin->itemText(i);
        return names;
    }

    // The window shares this state. The tests read the signed-in cashier and the workplace lock
    // from it after each action.
    sale::SalesScreenState state;
    int salesScreenShown = 0;
    int terminated = 0;
};

// Login here is case-sensitive: "kl7x" is refused for the stored "Kl7x". The cashier-change dialog
// in the last test accepts any letter case.
TEST_F(LoginWindow, ThePasswordOpensTheSalesScreenOnceARefusalLeavesEverythingAsItWas) {
    Add({.fio = "Иванова Анна", .password = "Kl7x", .post = "Продавец"});
    ScriptedResponder responder;
    auto w = Open();
    EXPECT_EQ(Status(*w), TfmAuthor::kConnected);
    EXPECT_TRUE(Colour(*w).contains("green"));

    w->cmbLogin->setEditText("Иванова Анна");
    w->edPassword->setText("kl7x");
    // The answer is queued before the click because the box opens during the click. Boxes() then
    // records what was shown.
    responder.ExpectMessage(MessageButton::Ok);
    w->btnOK->click();
    ASSERT_EQ(responder.Boxes().size(), 1u);
    EXPECT_EQ(responder.Boxes()[0].kind, MessageKind::Error);
    EXPECT_EQ(responder.Boxes()[0].caption, "");
    EXPECT_EQ(responder.Boxes()[0].text, admin::kWrongPassword);
    EXPECT_EQ(salesScreenShown, 0);
    // After a refusal the state still holds a cashier equal to a fresh sale::CurrentCashier(), so
    // a wrong password leaves no partial sign-in behind.
    EXPECT_EQ(state.Cashier(), sale::CurrentCashier());
    EXPECT_TRUE(w->isVisible());

    // Enter in the password field is OK.
    w->edPassword->setText("Kl7x");
    w->edPassword->setFocus();
    QTest::keyClick(w->edPassword, Qt::Key_Return);
    EXPECT_EQ(salesScreenShown, 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(state.Cashier().name, "Иванова Анна");
    // The post is stored with its exact spacing and separator. A card sign-in at the end of the
    // next test gives the different form "Кассир: ".
    EXPECT_EQ(state.Cashier().post, "  Продавец : ");

    // Every showing starts empty.
    w->show();
    // Hiding and showing the same window clears both the name and the password.
    EXPECT_TRUE(w->cmbLogin->currentText().isEmpty());
    EXPECT_TRUE(w->edPassword->text().isEmpty());
}

TEST_F(LoginWindow, AScannedCardAndCtrlISignIn) {
    const int id = Add({.fio = "Карточкин", .password = "1", .barcode = "2000000012345"});
    ScriptedResponder responder;
    auto w = Open();
    w->cmbLogin->setFocus();

    // Edit1 collects keys typed while focus is in the name combo. This is how a scanner's digits
    // are gathered.
    QTest::keyClicks(w->cmbLogin, "999");
    EXPECT_EQ(w->Edit1->text(), "999") << "the window collects what is typed anywhere in it";
    QTest::keyClick(w->cmbLogin, Qt::Key_Delete);
    EXPECT_TRUE(w->Edit1->text().isEmpty()) << "Delete forgets what was collected";

    QTest::keyClicks(w->cmbLogin, "99");
    responder.ExpectMessage(MessageButton::Ok);
    QTest::keyClick(w->cmbLogin, Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(responder.Boxes().size(), 1u);
    EXPECT_EQ(responder.Boxes()[0].text, admin::kCardNotFound);
    EXPECT_TRUE(w->Edit1->text().isEmpty());
    EXPECT_TRUE(w->cmbLogin->currentText().isEmpty());

    QTest::keyClicks(w->cmbLogin, "2000000012345");
    QTest::keyClick(w->cmbLogin, Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(salesScreenShown, 1);
    EXPECT_EQ(state.Cashier().id, id);
    EXPECT_EQ(state.Cashier().post, "Кассир: ");
}

TEST_F(LoginWindow, CancelEmptiesAndClosingAsksFirst) {
    ScriptedResponder responder;
    auto w = Open();
    w->cmbLogin->setEditText("Кто-то");
    w->edPassword->setText("x");
    w->Edit1->setText("123");
    // Cancel clears all three fields, including the scanner buffer Edit1.
    w->btnCancel->click();
    EXPECT_TRUE(w->cmbLogin->currentText().isEmpty());
    EXPECT_TRUE(w->edPassword->text().isEmpty());
    EXPECT_TRUE(w->Edit1->text().isEmpty());

    responder.ExpectMessage(MessageButton::No);
    // Button1 asks a question each time it is clicked. "No" leaves terminate uncalled; "Yes" calls
    // it once. That makes two boxes in all.
    w->Button1->click();
    EXPECT_EQ(terminated, 0);
    responder.ExpectMessage(MessageButton::Yes);
    w->Button1->click();
    EXPECT_EQ(terminated, 1);
    ASSERT_EQ(responder.Boxes().size(), 2u);
    EXPECT_EQ(responder.Boxes()[0].kind, MessageKind::Question);
    EXPECT_EQ(responder.Boxes()[0].text, TfmAuthor::kCloseQuestion);
}

TEST_F(LoginWindow, ALostDatabaseTurnsTheStatusRedAndReconnectingBringsTheNamesBack) {
    Add({.fio = "Петров", .password = "1"});
    Add({.fio = "ZEPTO", .password = "1"});
    auto w = Open();
    // "ZEPTO" was added with a password but is not listed.
    EXPECT_EQ(Names(*w), QStringList({"Петров"}));

    // The database file is replaced under the running program by something that is no database.
    module->DisconnectAll();
    const QString file = module->Settings().address;
    ASSERT_TRUE(QFile::rename(file, file + ".away"));
    {
        QFile junk(file);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' leave a file at the same path that exists but cannot be opened as a
        // database.
        junk.write(QByteArray(4096, 'x'));
    }
    w->btnOpenDB->click();
    EXPECT_EQ(Status(*w), TfmAuthor::kNotConnected);
    EXPECT_TRUE(Colour(*w).contains("red"));
    EXPECT_FALSE(w->lblStatusDB->toolTip().isEmpty()) << "the engine's reason is kept for the engineer";
    w->cmbLogin->setEditText("Петров");
    w->edPassword->setText("1");
    w->btnOK->click(); // not connected: nothing happens, no box
    EXPECT_EQ(salesScreenShown, 0);

    // The junk file is removed and the real one moved back. A second click reconnects, and the
    // name list is rebuilt still without "ZEPTO".
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(file + ".away", file));
    w->btnOpenDB->click();
    EXPECT_EQ(Status(*w), TfmAuthor::kConnected);
    EXPECT_EQ(Names(*w), QStringList({"Петров"}));
}

TEST_F(LoginWindow, TheOnScreenKeyboardTypesIntoThePasswordAndPressesOk) {
    Add({.fio = "Q", .password = "A1"});
    auto w = Open();
    w->cmbLogin->setEditText("Q");
    w->Button2->click();
    // The keyboard may be created either as a child of the login window or as a separate top-level
    // window, so both places are searched.
    auto* keyboard = w->findChild<admin::TfmNumLatKeyBoard*>();
    if (!keyboard)
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* k = qobject_cast<admin::TfmNumLatKeyBoard*>(top))
                keyboard = k;
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(keyboard->isVisible());
    // The keyboard has 36 buttons whose object names start with "key", besides the clear,
    // backspace and OK buttons used below.
    EXPECT_EQ(keyboard->findChildren<QPushButton*>(QRegularExpression("^key")).size(), 36);

    auto press = [&](const char* name) {
        auto* b = keyboard->findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
    };
    // Trace: Z typed, Clear empties; A and 2 typed, Backspace drops the 2; 1 typed. That gives
    // "A1", which matches the stored password.
    press("keyZ");
    press("btnClear");
    press("keyA");
    press("key2");
    press("btnBackspace");
    press("key1");
    EXPECT_EQ(w->edPassword->text(), "A1");
    press("btnKeyboardOK");
    // The keyboard's OK shows btnOK pressed at once and signs in only later. The test therefore
    // polls, processing events for up to 10 seconds, until the sales screen opens, and btnOK is
    // released afterwards.
    EXPECT_TRUE(w->btnOK->isDown()) << "the press is seen before it acts";
    EXPECT_TRUE(orkal::testing::PollUntil(
        [&] {
            QCoreApplication::processEvents();
            return salesScreenShown == 1;
        },
        std::chrono::seconds(10)));
    EXPECT_FALSE(w->btnOK->isDown());

    // The QPointer becomes null once the keyboard object is destroyed. Flushing DeferredDelete
    // events runs any pending deleteLater so that destruction can happen inside the poll.
    QPointer<admin::TfmNumLatKeyBoard> closed(keyboard);
    EXPECT_TRUE(orkal::testing::PollUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return closed.isNull();
        },
        std::chrono::seconds(10)))
        << "the keyboard closes and is freed with the login window";
}

// The cashier-change dialog compares passwords without regard to case. "КЛЮЧ7" opens it, while
// "ключ8" differs in a digit and is refused.
TEST_F(LoginWindow, CashierChangeUnlocksInAnyLetterCase) {
    const int id = Add({.fio = "Смирнов", .password = "Ключ7", .rights = "админ"});
    Add({.fio = "ZEPTO", .password = "1"});
    // The workplace starts locked. The test checks that only a successful change clears the lock.
    state.SetWorkplaceLocked(true);
    ScriptedResponder responder;
    admin::TfmReAuthor dialog(module->Main(), state);
    dialog.show();
    ASSERT_EQ(dialog.cmbLogin->count(), 1) << "the service account is never listed";

    // No name is chosen and no answer is queued. The box count of one after the next click proves
    // this click showed no box.
    dialog.btnOK->click(); // no name chosen: nothing
    dialog.cmbLogin->setCurrentIndex(0);
    dialog.edPassword->setText("ключ8");
    responder.ExpectMessage(MessageButton::Ok);
    dialog.btnOK->click();
    ASSERT_EQ(responder.Boxes().size(), 1u);
    EXPECT_EQ(responder.Boxes()[0].text, admin::kChangeWrongPassword);
    // A refusal clears the password field but keeps the lock and the previous cashier.
    EXPECT_TRUE(dialog.edPassword->text().isEmpty());
    EXPECT_TRUE(state.IsWorkplaceLocked());

    dialog.edPassword->setText("КЛЮЧ7");
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(state.IsWorkplaceLocked());
    EXPECT_EQ(state.Cashier().id, id);
    // A cashier stored with the rights "админ" is given administrator access mode on a successful
    // change.
    EXPECT_EQ(state.Cashier().accessMode, sale::kAdministrator);
}

} // namespace
