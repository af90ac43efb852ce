// The cashier list and editor on a real database, every box and dialog answered through the door.
#include "CashierFixture.h"
#include "admin/CashierEditing.h"
#include "admin/uUserEdit.h"
#include "admin/uUsers.h"
#include "app/Registration_Mode.h"
#include "db/UserStore.h"
#include "support/ScriptedResponder.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace orkal;
using admin::TfmUserEdit;
using admin::TfmUsers;
using orkal::testing::ScriptedResponder;
using platform::MessageButton;
using platform::MessageKind;

namespace {

// Each test runs on the fixture's database. The door is a ScriptedResponder that answers message
// boxes and modal dialogs in the order they are queued with ExpectMessage and ExpectDialog, and it
// records every box shown in Boxes().
class CashierWindows : public orkal::testing::CashierFixture {
protected:
    // Opens the cashier list on the main connection and shows it. Showing is what fills the grid:
    // the first test checks that hiding empties the grid and showing reads the table again.
    std::unique_ptr<TfmUsers> OpenList() {
        auto list = std::make_unique<TfmUsers>(module->Main());
        list->show();
        return list;
    }

    // Reads one grid column from top to bottom as text. It dereferences item(r, column), so every
    // cell of that column must hold an item.
    static QStringList Column(const TfmUsers& list, int column) {
        QStringList cells;
        for (int r = 0; r < list.DBGridUsers->rowCount(); ++r)
            cells << list.DBGridUsers->item(r, column)->text();
        return cells;
    }
    // Column 0 holds the full name (ФИО), so this returns the cashiers in grid order.
    static QStringList Names(const TfmUsers& list) { return Column(list, 0); }

    // Counts labels whose whole text is a single asterisk, which mark required fields. There are
    // two when adding (name and password) and one when changing, where the password may stay
    // empty.
    static int RequiredMarks(const QDialog& d) {
        int marks = 0;
        for (const QLabel* label : d.findChildren<QLabel*>())
            marks += label->text() == "*";
        return marks;
    }

    // The next box shown: an error with no caption and this text.
    void ExpectErrorBox(size_t index, const QString& text) {
        // An ASSERT failing here returns from this helper only. A missing box therefore fails the
        // test without reading past the end of Boxes().
        ASSERT_GT(door.Boxes().size(), index);
        const ScriptedResponder::Box& box = door.Boxes()[index];
        EXPECT_EQ(box.kind, MessageKind::Error);
        EXPECT_EQ(box.caption, "");
        EXPECT_EQ(box.text, text);
    }

    // Reads the users table directly, past the grid, so a test can see what was really written.
    std::vector<db::UserRecord> Stored() { return db::ReadUserList(module->Main()); }

    // Shared by every step of a test. Queued answers are used up in order, and the record of boxes
    // keeps growing until it is cleared.
    ScriptedResponder door;
};

TEST_F(CashierWindows, ListShowsEveryCashierButTheServiceAccountAndMasksPasswords) {
    // Сидорова has every field set, so row 2 can be checked column by column against the six
    // headers.
    const int sidorova = Add({.fio = "Сидорова",
                              .password = "pw1",
                              .rights = "админ",
                              .post = "Старший кассир",
                              .inn = "123456789012",
                              .barcode = "777"});
    // The password "старый" is searched for below, to show that no cell reveals it.
    Add({.fio = "Антонов", .password = "старый", .plain = true});
    // An empty password shows as an empty cell instead of asterisks, as column 3 of row 1 shows.
    Add({.fio = "Борисов", .password = "", .plain = true});
    // ZEPTO is stored like the others but never appears in the list.
    Add({.fio = "ZEPTO", .password = "x"});

    auto list = OpenList();
    EXPECT_EQ(list->windowTitle(), "Пользователи");
    QStringList headers;
    for (int c = 0; c < list->DBGridUsers->columnCount(); ++c)
        headers << list->DBGridUsers->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, QStringList({"ФИО", "Должность", "ИНН", "Пароль", "ШК карты", "Права"}));

    // Rows are ordered by name, not by the order they were added in.
    EXPECT_EQ(Names(*list), QStringList({"Антонов", "Борисов", "Сидорова"}));
    EXPECT_EQ(Column(*list, 3), QStringList({"******", "", "******"}));
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(list->DBGridUsers->item(2, c)->text(),
                  QStringList({"Сидорова", "Старший кассир", "123456789012", "******", "777", "админ"})[c]);
    // Every cell is compared with Сидорова's stored password value and searched for the typed
    // passwords. Neither the stored value nor any plain text may appear anywhere in the grid.
    const QString stored = StoredPassword(sidorova);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c) {
            const QString cell = list->DBGridUsers->item(r, c)->text();
            EXPECT_NE(cell, stored);
            EXPECT_FALSE(cell.contains("старый") || cell.contains("pw1")) << cell.toStdString();
        }
    // After opening, the first row is current.
    EXPECT_EQ(list->DBGridUsers->currentRow(), 0);

    // Read anew at each showing.
    Add({.fio = "Васильев", .password = "1"});
    // Васильев was added while the list was open. Hiding clears the grid, and the next showing
    // reads him in at his sorted place.
    list->hide();
    EXPECT_EQ(list->DBGridUsers->rowCount(), 0);
    list->show();
    EXPECT_EQ(Names(*list), QStringList({"Антонов", "Борисов", "Васильев", "Сидорова"}));
}

TEST_F(CashierWindows, AddingStoresTrimmedFieldsWithDefaultsAndOnlyTheHashOfThePassword) {
    // Абрамов and Яковлев sort around every "Петров Пётр n", so the new row lands at index n. In
    // case 1 the rows are Абрамов, Петров 1, Яковлев, giving index 1. In case 2, Петров 2 follows
    // Петров 1, giving index 2.
    Add({.fio = "Абрамов", .password = "1"});
    Add({.fio = "Яковлев", .password = "1"});
    struct Case {
        const char* post;
        int rightsIndex; // -1: none chosen
        const char* storedPost;
        const char* storedRights;
    };
    // Case 1 leaves the post empty and the rights unchosen, which are stored as the defaults
    // Кассир and кассир. Case 2 pads the post with blanks and picks index 0, which is stored
    // trimmed as Директор with rights админ.
    const Case cases[] = {
        {"", -1, "Кассир", "кассир"},
        {"  Директор ", 0, "Директор", "админ"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Names are numbered so that each case adds its own distinct row.
        const QString name = QString("Петров Пётр %1").arg(++n);
        auto list = OpenList();
        // The door hands the modal editor to this lambda. Its return value stands for the dialog's
        // exec result.
        door.ExpectDialog([&](QDialog& d) {
            auto& editor = dynamic_cast<TfmUserEdit&>(d);
            // The dialog is shown explicitly, so that its being hidden after OK proves that OK
            // closed it.
            d.show();
            EXPECT_EQ(d.windowTitle(), "Добавить пользователя");
            for (QLineEdit* e :
                 {editor.edFIO, editor.edINN, editor.edPost, editor.edPassword, editor.edCardBarcode})
                EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
            EXPECT_EQ(editor.edPassword->echoMode(), QLineEdit::Password);
            EXPECT_EQ(editor.cmbRights->currentIndex(), -1);
            EXPECT_EQ(RequiredMarks(d), 2);
            // Every typed value is padded with blanks, so the stored record shows that saving
            // trims each field.
            editor.edFIO->setText("  " + name + "  ");
            editor.edPassword->setText(" Секрет1 ");
            editor.edINN->setText(" 500100732259 ");
            editor.edCardBarcode->setText(" CARD-1 ");
            editor.edPost->setText(c.post);
            editor.cmbRights->setCurrentIndex(c.rightsIndex);
            editor.btnOK->click();
            EXPECT_FALSE(d.isVisible());
            return d.result();
        });
        // Clicking Add runs the queued dialog. Afterwards CurrentId is the id of the newly added
        // row.
        list->btnAdd->click();

        const auto saved = db::ReadUserById(module->Main(), list->CurrentId());
        ASSERT_TRUE(saved) << c.post;
        EXPECT_EQ(list->DBGridUsers->currentRow(), n); // between the two, by name
        EXPECT_EQ(saved->fio, name);
        EXPECT_EQ(saved->inn, "500100732259");
        EXPECT_EQ(saved->barcode, "CARD-1");
        EXPECT_EQ(saved->post, c.storedPost);
        EXPECT_EQ(saved->rights, c.storedRights);
        // Only a hash is stored, and it holds no plain text. PasswordMatches with Exact accepts
        // the trimmed typed value and rejects the same word in lower case.
        EXPECT_FALSE(saved->password.contains("Секрет1"));
        EXPECT_TRUE(db::PasswordMatches("Секрет1", saved->password, db::LetterCase::Exact));
        EXPECT_FALSE(db::PasswordMatches("секрет1", saved->password, db::LetterCase::Exact));
    }
    // Neither valid entry raised any box.
    EXPECT_TRUE(door.Boxes().empty());
}

TEST_F(CashierWindows, EditorRefusesBadInputKeepsOpenAndStoresNothing) {
    Add({.fio = "Иванов", .password = "1"});
    // Ten thousand letters exceed every length limit checked below.
    const QString tooLong(10000, QChar(0x042F)); // 'Я'
    struct Case {
        QString fio, password, inn, post, barcode;
        QString message;
    };
    // Each case is one bad entry paired with its exact error text, trailing blanks included. ZEPTO
    // is refused as a name even when padded. A name or password made only of blanks counts as
    // empty. ИНН is limited to 12 characters and the other fields to 50. A Greek letter and an
    // emoji are refused as characters.
    const Case cases[] = {
        {"ZEPTO", "1", "", "", "", "Недопустимые ФИО    "},
        {"  ZEPTO ", "", "", "", "", "Недопустимые ФИО    "},
        {"", "1", "", "", "", "Не заполнены обязательные поля.     "},
        {"   ", "1", "", "", "", "Не заполнены обязательные поля.     "},
        {"Смирнов", "   ", "", "", "", "Не заполнены обязательные поля.     "},
        {tooLong, "1", "", "", "", "Поле \"ФИО\" длиннее 50 знаков.     "},
        {"Смирнов", "1", "1234567890123", "", "", "Поле \"ИНН\" длиннее 12 знаков.     "},
        {"Смирнов", "1", "", tooLong, "", "Поле \"Должность\" длиннее 50 знаков.     "},
        {"Смирнов", "1", "", "", tooLong, "Поле \"Карта (ШК)\" длиннее 50 знаков.     "},
        {"Ωмега", "1", "", "", "", "Поле \"ФИО\" содержит недопустимые знаки.     "},
        {"Смирнов", "1", "", "Кассир \U0001F600", "", "Поле \"Должность\" содержит недопустимые знаки.     "},
    };
    auto list = OpenList();
    door.ExpectDialog([&](QDialog& d) {
        auto& editor = dynamic_cast<TfmUserEdit&>(d);
        d.show();
        // Counts the boxes so far, since each refused OK adds exactly one box.
        size_t shown = 0;
        for (const Case& c : cases) {
            editor.edFIO->setText(c.fio);
            editor.edPassword->setText(c.password);
            editor.edINN->setText(c.inn);
            editor.edPost->setText(c.post);
            editor.edCardBarcode->setText(c.barcode);
            // Each OK needs one queued Ok answer for the error box it raises.
            door.ExpectMessage(MessageButton::Ok);
            editor.btnOK->click();
            ExpectErrorBox(shown++, c.message);
            // The editor stays open after each refusal, so the next case is typed into the same
            // dialog.
            EXPECT_TRUE(d.isVisible()) << c.message.toStdString();
        }
        // Cancel ends the dialog. Nothing was stored, so the list and the table hold only Иванов.
        editor.btnCancel->click();
        return d.result();
    });
    list->btnAdd->click();
    EXPECT_EQ(Names(*list), QStringList({"Иванов"}));
    EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(CashierWindows, ChangingWithAnEmptyPasswordKeepsTheStoredHash) {
    // The rights are stored in capitals. The editor must still pick админ, and saving then writes
    // the lower-case choice.
    const int id = Add({.fio = "Кузнецов",
                        .password = "Старый",
                        .rights = "АДМИН",
                        .post = "Кассир",
                        .inn = "123",
                        .barcode = "C1"});
    // This hash is taken before the edit and compared after a change that leaves the password
    // field empty.
    const QString before = StoredPassword(id);
    auto list = OpenList();

    door.ExpectDialog([&](QDialog& d) {
        auto& editor = dynamic_cast<TfmUserEdit&>(d);
        d.show();
        EXPECT_EQ(d.windowTitle(), "Изменить данные пользователя");
        EXPECT_EQ(editor.edFIO->text(), "Кузнецов");
        EXPECT_EQ(editor.edINN->text(), "123");
        EXPECT_EQ(editor.edPost->text(), "Кассир");
        EXPECT_EQ(editor.edCardBarcode->text(), "C1");
        EXPECT_EQ(editor.edPassword->text(), ""); // the hash is never put in the field
        EXPECT_EQ(editor.cmbRights->currentText(), "админ");
        EXPECT_EQ(RequiredMarks(d), 1); // the password may stay empty
        editor.edPost->setText("Старший кассир");
        editor.btnOK->click();
        return d.result();
    });
    list->btnEdit->click();
    // An empty password field on a change keeps the stored hash exactly as it was.
    EXPECT_EQ(StoredPassword(id), before);
    auto changed = db::ReadUserById(module->Main(), id);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->post, "Старший кассир");
    EXPECT_EQ(changed->rights, "админ");
    // The grid is refreshed after saving; column 1 is the post column.
    EXPECT_EQ(list->DBGridUsers->item(0, 1)->text(), "Старший кассир");
    // The edited user stays the current row.
    EXPECT_EQ(list->CurrentId(), id);

    // The second edit types a new password without showing the dialog; no other field changes.
    door.ExpectDialog([&](QDialog& d) {
        auto& editor = dynamic_cast<TfmUserEdit&>(d);
        editor.edPassword->setText("Новый");
        editor.btnOK->click();
        return d.result();
    });
    list->btnEdit->click();
    const QString after = StoredPassword(id);
    EXPECT_TRUE(db::PasswordMatches("Новый", after, db::LetterCase::Exact));
    // With Ignored, the old password does not match in any letter case.
    EXPECT_FALSE(db::PasswordMatches("Старый", after, db::LetterCase::Ignored));
    EXPECT_TRUE(door.Boxes().empty());
}

TEST_F(CashierWindows, EditorChoosesTheRightsOfTheRowIgnoringLetterCase) {
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"админ", "админ"}, {"Админ", "админ"}, {"КАССИР", "кассир"}, {"кассир", "кассир"}, {"1", ""}};
    // The editor is built directly from a record, with no list and no door. The combo picks the
    // entry equal to the rights ignoring case. "1" matches no entry and leaves the combo with no
    // current text.
    for (const auto& c : cases) {
        db::UserRecord row;
        row.id = 5;
        row.fio = "Орлов";
        row.rights = c.stored;
        TfmUserEdit editor(module->Main(), &row);
        EXPECT_EQ(editor.cmbRights->currentText(), c.shown) << c.stored;
    }
}

TEST_F(CashierWindows, DeletingAsksFirstAndReturnsToTheRowNumberOrTheLastRow) {
    // The names are added in alphabetical order, so row indexes follow this order.
    for (const char* name : {"Алексеев", "Белов", "Волков", "Гусев"})
        Add({.fio = name, .password = "1"});
    auto list = OpenList();
    // Selects Белов, at row 1.
    list->DBGridUsers->setCurrentCell(1, 0);

    // Answering No keeps all four users stored. The question names the selected user, with
    // trailing blanks.
    door.ExpectMessage(MessageButton::No);
    list->btnDelete->click();
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].kind, MessageKind::Question);
    EXPECT_EQ(door.Boxes()[0].caption, "");
    EXPECT_EQ(door.Boxes()[0].text, "Удалить пользователя \"Белов\"?     ");
    EXPECT_EQ(Stored().size(), 4u);

    // Answering Yes deletes Белов. The current row stays at number 1, which is now Волков.
    door.ExpectMessage(MessageButton::Yes);
    list->btnDelete->click();
    EXPECT_EQ(Names(*list), QStringList({"Алексеев", "Волков", "Гусев"}));
    EXPECT_EQ(list->DBGridUsers->currentRow(), 1);
    EXPECT_EQ(Stored().size(), 3u);

    // Deleting Гусев, the last row at index 2, moves the current row to the new last row, index 1.
    list->DBGridUsers->setCurrentCell(2, 0);
    door.ExpectMessage(MessageButton::Yes);
    list->btnDelete->click();
    EXPECT_EQ(Names(*list), QStringList({"Алексеев", "Волков"}));
    EXPECT_EQ(list->DBGridUsers->currentRow(), 1); // the new last row

    // The two remaining users are deleted one at a time, leaving an empty grid with CurrentId 0.
    for (int i = 0; i < 2; ++i) {
        door.ExpectMessage(MessageButton::Yes);
        list->btnDelete->click();
    }
    EXPECT_EQ(list->DBGridUsers->rowCount(), 0);
    EXPECT_EQ(list->CurrentId(), 0);

    // An empty list: neither a question nor the editor.
    const size_t boxes = door.Boxes().size();
    // With no rows, Delete asks nothing and Edit opens no editor, so the box count stays the same.
    // No dialog is queued for Edit.
    list->btnDelete->click();
    list->btnEdit->click();
    EXPECT_EQ(door.Boxes().size(), boxes);
}

TEST_F(CashierWindows, DatabaseFailuresShowTheirMessageRollBackAndLeaveTheListUsable) {
    const int kept = Add({.fio = "Лебедев", .password = "1"});
    // The trigger raises an exception on every insert, update or delete, so every write fails
    // inside the database.
    Exec("CREATE EXCEPTION E_USERS_LOCKED 'locked'");
    Exec("CREATE TRIGGER USERS_LOCKED FOR USERS BEFORE INSERT OR UPDATE OR DELETE AS "
         "BEGIN EXCEPTION E_USERS_LOCKED; END");
    auto list = OpenList();

    // Builds a dialog handler that types a name and a password and then presses OK. The name is
    // captured by copy because the handler runs after this call has returned.
    auto fillAndSave = [&](const QString& name) {
        return [&, name](QDialog& d) {
            auto& editor = dynamic_cast<TfmUserEdit&>(d);
            d.show();
            editor.edFIO->setText(name);
            editor.edPassword->setText("1");
            editor.btnOK->click();
            EXPECT_FALSE(d.isVisible()); // closed on failure as on success
            return d.result();
        };
    };
    door.ExpectDialog(fillAndSave("Морозов"));
    // Answers the error box raised by the failed insert. Box 0 has only the text "Ошибка".
    door.ExpectMessage(MessageButton::Ok);
    list->btnAdd->click();
    ExpectErrorBox(0, "Ошибка");

    // Delete first asks its question (box 1, answered Yes). The failed delete then shows box 2.
    door.ExpectMessage(MessageButton::Yes);
    door.ExpectMessage(MessageButton::Ok);
    list->btnDelete->click();
    ExpectErrorBox(2, "Ошибка при удалении записи");
    // After the failed delete, Лебедев is still listed and still current.
    EXPECT_EQ(Names(*list), QStringList({"Лебедев"}));
    EXPECT_EQ(list->CurrentId(), kept);

    // Rolled back: the same connection reads and writes again once the table accepts changes.
    Exec("DROP TRIGGER USERS_LOCKED");
    // Once the trigger is dropped, the same connection adds Морозов, which shows the failed writes
    // were rolled back. No new box appears, so the count stays at 3.
    door.ExpectDialog(fillAndSave("Морозов"));
    list->btnAdd->click();
    EXPECT_EQ(Names(*list), QStringList({"Лебедев", "Морозов"}));
    EXPECT_EQ(door.Boxes().size(), 3u);
}

TEST_F(CashierWindows, SalesScreenMenuOpensAFreshListEachTime) {
    Add({.fio = "Иванов", .password = "1"});
    // The sales screen gets the fixture's data module and a terminate callback that does nothing.
    app::SalesScreenEnvironment env;
    env.dataModule = module.get();
    env.terminate = [] {};
    sale::SaleCore core;
    app::TfmReg screen(env, core);
    // Rights for the service account enable the users menu item.
    screen.ApplyUserRights(sale::kServiceAccount); // the first set-up: only the cashier list
    ASSERT_TRUE(screen.View().MUsersDB->isEnabled());

    // Each trigger of the menu item opens a new modal list. The handler checks the names in that
    // list and closes it with the close button.
    auto expectList = [&](const QStringList& names) {
        door.ExpectDialog([&, names](QDialog& d) {
            auto& list = dynamic_cast<TfmUsers&>(d);
            d.show();
            EXPECT_EQ(d.windowTitle(), "Пользователи");
            EXPECT_EQ(Names(list), names);
            list.btnClose->click();
            EXPECT_FALSE(d.isVisible());
            return d.result();
        });
        screen.View().MUsersDB->trigger();
    };
    expectList({"Иванов"});
    Add({.fio = "Андреев", .password = "1"});
    // Андреев, added between two openings, appears in the second list, so each opening reads the
    // table anew.
    expectList({"Андреев", "Иванов"});
}

} // namespace
