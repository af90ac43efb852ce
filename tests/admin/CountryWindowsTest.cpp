// The countries list and editor on a real database, every box and dialog answered through the door.
#include "admin/uCountries.h"
#include "admin/uCountryEdit.h"
#include "db/CountryStore.h"
#include "sale/ReceiptModel.h"
#include "support/DataModuleFixture.h"
#include "support/ScriptedResponder.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace orkal;
using admin::TfmCountries;
using admin::TfmCountryEdit;
using orkal::testing::ScriptedResponder;
using platform::MessageButton;
using platform::MessageKind;

namespace {

// Each window opens its own connection from Params(). The door answers every message box and
// dialog the windows raise and records each box in order. Box indexes therefore count from the
// start of the test.
class CountryWindows : public orkal::testing::DataModuleFixture {
protected:
    platform::FbConnectParams Params() { return module->Main().database.Params(); }

    // The list is shown so that visibility checks on its buttons and dialogs mean something.
    std::unique_ptr<TfmCountries> OpenList(TfmCountries::Mode mode = TfmCountries::kEditing) {
        auto list = std::make_unique<TfmCountries>(Params(), mode);
        list->show();
        return list;
    }

    // The committed rows, read on the main set.
    std::vector<db::CountryRecord> Stored() {
        // Committing on the main set first lets its next read take in rows the windows committed
        // on their own connections.
        module->Main().database.CommitRetaining();
        return db::ReadCountryList(module->Main());
    }

    int RowOf(const TfmCountries& list, const QString& code) {
        for (int r = 0; r < list.DBGrid1->rowCount(); ++r)
            if (list.DBGrid1->item(r, 0)->text() == code)
                return r;
        // A missing code is reported as a test failure, and -1 goes back to the caller.
        ADD_FAILURE() << "no row with code " << code.toStdString();
        return -1;
    }

    static QStringList Cells(const TfmCountries& list, int row) {
        return {list.DBGrid1->item(row, 0)->text(), list.DBGrid1->item(row, 1)->text()};
    }

    void ExpectBox(size_t index, MessageKind kind, const QString& caption, const QString& text) {
        // An ASSERT here returns only from this helper, so the test goes on after a missing box.
        ASSERT_GT(door.Boxes().size(), index);
        const ScriptedResponder::Box& box = door.Boxes()[index];
        EXPECT_EQ(box.kind, kind);
        EXPECT_EQ(box.caption, caption);
        EXPECT_EQ(box.text, text);
    }

    ScriptedResponder door;
};

// The grid must list the stored rows in the same order, with the cursor on the first row.
TEST_F(CountryWindows, ListShowsTheCountriesByNameWithButtonsByMode) {
    auto list = OpenList();
    EXPECT_EQ(list->windowTitle(), "Страны по ОКСМ");
    EXPECT_EQ(list->DBGrid1->horizontalHeaderItem(0)->text(), "Код страны");
    EXPECT_EQ(list->DBGrid1->horizontalHeaderItem(1)->text(), "Наименование");
    const auto stored = Stored();
    ASSERT_EQ(list->DBGrid1->rowCount(), int(stored.size()));
    for (int r = 0; r < int(stored.size()); ++r)
        EXPECT_EQ(Cells(*list, r), QStringList({stored[size_t(r)].code, stored[size_t(r)].name}));
    EXPECT_EQ(list->DBGrid1->currentRow(), 0);

    struct Case {
        TfmCountries::Mode mode;
        const char* first;
        bool editing;
    };
    // In editing mode the first button adds, and edit and delete are visible. In both choosing
    // modes the first button is relabelled OK, and edit and delete are hidden. The edit, delete
    // and close labels never change.
    const Case cases[] = {
        {TfmCountries::kEditing, "ДОБАВИТЬ", true},
        {TfmCountries::kForGood, "OK", false},
        {TfmCountries::kForReceipt, "OK", false},
    };
    for (const Case& c : cases) {
        auto l = OpenList(c.mode);
        EXPECT_EQ(l->btnAdd->text(), c.first);
        EXPECT_TRUE(l->btnAdd->isVisible());
        EXPECT_EQ(l->btnEdit->isVisible(), c.editing);
        EXPECT_EQ(l->btnDelete->isVisible(), c.editing);
        EXPECT_EQ(l->btnEdit->text(), "ИЗМЕНИТЬ");
        EXPECT_EQ(l->btnDelete->text(), "УДАЛИТЬ");
        EXPECT_EQ(l->btnClose->text(), "ЗАКРЫТЬ");
    }
}

// Each wheel event moves the cursor exactly one row, whatever its delta.
TEST_F(CountryWindows, WheelMovesTheCursorOneRow) {
    auto list = OpenList();
    auto wheel = [&](int delta) {
        const QPointF at(10, 10);
        QWheelEvent event(at, list->DBGrid1->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->DBGrid1->viewport(), &event);
    };
    // A delta of -360 (three notches) still moves only from row 0 to row 1.
    wheel(-360); // one notch or several, one row
    EXPECT_EQ(list->DBGrid1->currentRow(), 1);
    wheel(-120);
    EXPECT_EQ(list->DBGrid1->currentRow(), 2);
    // Three steps up from row 2 reach row 0 after two. The third leaves the cursor on row 0.
    wheel(120);
    wheel(120);
    wheel(120);
    EXPECT_EQ(list->DBGrid1->currentRow(), 0);
    // At the last row, a step down keeps the cursor there.
    list->DBGrid1->setCurrentCell(list->DBGrid1->rowCount() - 1, 0);
    wheel(-120);
    EXPECT_EQ(list->DBGrid1->currentRow(), list->DBGrid1->rowCount() - 1);
}

// The editor opens blank with the title for a new country. Each bad code raises one error box and
// leaves the editor open, and `shown` tracks the box index. "099" finally closes it. The name was
// typed with outer blanks and is stored trimmed.
TEST_F(CountryWindows, AddingRefusesACodeThatIsNotThreeDigitsAndReopensAtTheNewCountry) {
    auto list = OpenList();
    const size_t before = Stored().size();
    door.ExpectDialog([&](QDialog& d) {
        auto& editor = dynamic_cast<TfmCountryEdit&>(d);
        d.show();
        EXPECT_EQ(d.windowTitle(), "Страны мира: НОВАЯ");
        EXPECT_EQ(editor.edName->text(), "");
        EXPECT_EQ(editor.edCode->text(), "");
        editor.edName->setText(" ЗЕМЛЯ САННИКОВА ");
        size_t shown = 0;
        for (const char* bad : {"99", "", "9a9", "9 9"}) {
            editor.edCode->setText(bad);
            door.ExpectMessage(MessageButton::Ok);
            editor.btnOK->click();
            ExpectBox(shown++, MessageKind::Error, "", "Некорректный код страны.     ");
            EXPECT_TRUE(d.isVisible()) << bad;
        }
        editor.edCode->setText("099");
        editor.btnOK->click();
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    list->btnAdd->click();

    // Exactly one row is added. The cursor lands on it, and CurrentId matches its stored id.
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), before + 1);
    const int row = list->DBGrid1->currentRow();
    EXPECT_EQ(Cells(*list, row), QStringList({"099", "ЗЕМЛЯ САННИКОВА"}));
    EXPECT_EQ(stored[size_t(row)].name, "ЗЕМЛЯ САННИКОВА");
    EXPECT_EQ(list->CurrentId(), stored[size_t(row)].id);
    // A row above zero shows the list was re-read in name order instead of having the row tacked
    // on at the end.
    EXPECT_GT(row, 0); // placed by name, not appended
}

// The new name sorts later than the old one, so the row moves down. The cursor must follow the id,
// not stay at the old row index.
TEST_F(CountryWindows, ChangingKeepsTheCursorOnTheChangedCountry) {
    auto list = OpenList();
    const int row = RowOf(*list, "036");
    list->DBGrid1->setCurrentCell(row, 1);
    const int id = list->CurrentId();
    door.ExpectDialog([&](QDialog& d) {
        auto& editor = dynamic_cast<TfmCountryEdit&>(d);
        d.show();
        EXPECT_EQ(d.windowTitle(), "Страны мира: РЕДАКТИРОВАТЬ");
        EXPECT_EQ(editor.edName->text(), "АВСТРАЛИЯ");
        EXPECT_EQ(editor.edCode->text(), "036");
        editor.edName->setText("ЯВСТРАЛИЯ"); // moves far down the list
        editor.btnOK->click();
        return d.result();
    });
    list->btnEdit->click();
    EXPECT_EQ(list->CurrentId(), id);
    EXPECT_GT(list->DBGrid1->currentRow(), row);
    EXPECT_EQ(Cells(*list, list->DBGrid1->currentRow()), QStringList({"036", "ЯВСТРАЛИЯ"}));

    // Closing the editor changes nothing.
    door.ExpectDialog([&](QDialog& d) {
        // The second dialog changes the name and then leaves with the close button. The stored
        // name stays as the first edit left it, and no box is raised.
        auto& editor = dynamic_cast<TfmCountryEdit&>(d);
        editor.edName->setText("ДРУГАЯ");
        editor.btnClose->click();
        return d.result();
    });
    list->btnEdit->click();
    const auto stored = Stored();
    const auto found = std::find_if(stored.begin(), stored.end(), [&](const auto& r) { return r.id == id; });
    ASSERT_NE(found, stored.end());
    EXPECT_EQ(found->name, "ЯВСТРАЛИЯ");
    EXPECT_TRUE(door.Boxes().empty());
}

// A name the database cannot hold raises the write-error box, and the editor stays open. A second
// OK with a valid name in the same dialog succeeds, so the failed write did not spoil the
// connection.
TEST_F(CountryWindows, DatabaseFailuresAreReportedAndTheEditorStaysOpen) {
    auto list = OpenList();
    const size_t before = Stored().size();
    door.ExpectDialog([&](QDialog& d) {
        auto& editor = dynamic_cast<TfmCountryEdit&>(d);
        d.show();
        editor.edName->setText("Ωμέγα"); // the database cannot hold it
        editor.edCode->setText("999");
        door.ExpectMessage(MessageButton::Ok);
        editor.btnOK->click();
        ExpectBox(0, MessageKind::Error, "", "Ошибка БД при записи страны.     ");
        EXPECT_TRUE(d.isVisible());
        editor.edName->setText("ОСТРОВ"); // the same connection goes on working
        editor.btnOK->click();
        return d.result();
    });
    list->btnAdd->click();
    EXPECT_EQ(Stored().size(), before + 1);
    EXPECT_EQ(Cells(*list, list->DBGrid1->currentRow()), QStringList({"999", "ОСТРОВ"}));

    // A failed change raises a different error text. This is box index 1, because boxes are
    // counted from the start of the test. The row keeps its stored values after the editor is
    // closed.
    door.ExpectDialog([&](QDialog& d) {
        auto& editor = dynamic_cast<TfmCountryEdit&>(d);
        editor.edName->setText("Ωμέγα");
        door.ExpectMessage(MessageButton::Ok);
        editor.btnOK->click();
        ExpectBox(1, MessageKind::Error, "", "Ошибка БД при редактировании записи.      ");
        editor.btnClose->click();
        return d.result();
    });
    list->btnEdit->click();
    EXPECT_EQ(Cells(*list, list->DBGrid1->currentRow()), QStringList({"999", "ОСТРОВ"}));
}

// Deleting the country coded 643 raises only an error box and asks no question.
TEST_F(CountryWindows, DeletingAsksFirstRefusesTheDomesticCountryAndReturnsToTheSameRow) {
    auto list = OpenList();
    const size_t before = Stored().size();

    list->DBGrid1->setCurrentCell(RowOf(*list, "643"), 0);
    door.ExpectMessage(MessageButton::Ok);
    list->btnDelete->click();
    ExpectBox(0, MessageKind::Error, "", "Удаление записи невозможно!!!    ");
    EXPECT_EQ(door.Boxes().size(), 1u); // no question asked

    const int usa = RowOf(*list, "840");
    list->DBGrid1->setCurrentCell(usa, 0);
    const QString usaName = list->DBGrid1->item(usa, 1)->text();
    // Code 840 gets the grave question. Answering No leaves the stored count unchanged.
    door.ExpectMessage(MessageButton::No);
    list->btnDelete->click();
    ExpectBox(1, MessageKind::Question, "Удалить?", "Вы хотите удалить страну  '' " + usaName + " '' ?     ");
    EXPECT_EQ(Stored().size(), before);

    // Code 040 gets the plain question. After Yes, the cursor stays at the same row index, which
    // now holds the country that followed.
    const int austria = RowOf(*list, "040");
    list->DBGrid1->setCurrentCell(austria, 0);
    const QString next = list->DBGrid1->item(austria + 1, 1)->text();
    door.ExpectMessage(MessageButton::Yes);
    list->btnDelete->click();
    ExpectBox(2, MessageKind::Question, "Удалить?", "Удалить из списка запись  '' АВСТРИЯ '' ?     ");
    EXPECT_EQ(Stored().size(), before - 1);
    EXPECT_EQ(list->DBGrid1->currentRow(), austria);
    EXPECT_EQ(list->DBGrid1->item(austria, 1)->text(), next);

    // The last row deleted: the cursor stays on the new last row.
    const int last = list->DBGrid1->rowCount() - 1;
    list->DBGrid1->setCurrentCell(last, 0);
    door.ExpectMessage(MessageButton::Yes);
    list->btnDelete->click();
    EXPECT_EQ(list->DBGrid1->rowCount(), last);
    EXPECT_EQ(list->DBGrid1->currentRow(), last - 1);
}

// Both added names sort before the seeded ones, so they take rows 0 and 1. Row 0 has the zero
// code, and row 1 has a two-digit code stored as typed.
class CountryChoice : public CountryWindows {
protected:
    void SetUp() override {
        CountryWindows::SetUp();
        Exec("INSERT INTO COUNTRIES (COUNTRY_CODE, COUNTRY_NAME) VALUES ('000', 'ААА НЕИЗВЕСТНАЯ')");
        Exec("INSERT INTO COUNTRIES (COUNTRY_CODE, COUNTRY_NAME) VALUES ('40', 'ААБ ДВЕ ЦИФРЫ')");
    }
};

// In the for-good mode, OK or a double-click on any column of the zero-code row raises the
// bad-code error and keeps the list open. That makes two boxes in all. Double-clicking row 1
// closes the list with the raw code "40", while the text shows "(040)".
TEST_F(CountryChoice, ForAGoodZeroIsRefusedAndTheChoiceIsShownWithAPaddedCode) {
    door.ExpectDialog([&](QDialog& d) {
        auto& list = dynamic_cast<TfmCountries&>(d);
        d.show();
        EXPECT_EQ(list.WindowMode(), TfmCountries::kForGood);
        EXPECT_EQ(Cells(list, 0), QStringList({"000", "ААА НЕИЗВЕСТНАЯ"}));
        door.ExpectMessage(MessageButton::Ok);
        list.btnAdd->click();
        ExpectBox(0, MessageKind::Error, "", "Некорректный код страны.    ");
        EXPECT_TRUE(d.isVisible());
        door.ExpectMessage(MessageButton::Ok);
        emit list.DBGrid1->cellDoubleClicked(0, 1);
        EXPECT_EQ(door.Boxes().size(), 2u);
        EXPECT_TRUE(d.isVisible());

        emit list.DBGrid1->cellDoubleClicked(1, 0);
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    const auto chosen = admin::ChooseCountryForGood(Params());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->code, "40");
    EXPECT_EQ(chosen->text, "(040) ААБ ДВЕ ЦИФРЫ");

    // Closing without a choice gives an empty result.
    door.ExpectDialog([&](QDialog& d) {
        auto& list = dynamic_cast<TfmCountries&>(d);
        list.btnClose->click();
        return d.result();
    });
    EXPECT_FALSE(admin::ChooseCountryForGood(Params()));
}

// The receipt holds two positions, both with country 643. Row 2 is made current, so only that row
// should change.
TEST_F(CountryChoice, ForAReceiptRowAnyCodeIsWrittenIntoTheCurrentRow) {
    sale::SalesScreenState screen;
    sale::ReceiptModel receipt(screen);
    for (const char* id : {"1", "2"}) {
        sale::NewPosition p;
        p.goodId = id;
        p.kind = "P";
        p.name = "Товар";
        p.price = "10.00";
        p.country = "643";
        receipt.AddPosition(p);
    }
    receipt.SetCurrentRow(2);

    // In the receipt mode, OK on the zero-code row is not refused. The code is written into the
    // current row as "000", and row 1 keeps 643.
    door.ExpectDialog([&](QDialog& d) {
        auto& list = dynamic_cast<TfmCountries&>(d);
        d.show();
        EXPECT_EQ(list.WindowMode(), TfmCountries::kForReceipt);
        list.DBGrid1->setCurrentCell(0, 0);
        list.btnAdd->click();
        return d.result();
    });
    EXPECT_TRUE(admin::ChooseCountryForReceipt(Params(), receipt));
    EXPECT_EQ(receipt.Cell(2, sale::kColCountry), "000");
    EXPECT_EQ(receipt.Cell(1, sale::kColCountry), "643");

    // A double-click chooses as well and writes the two-digit code unpadded.
    door.ExpectDialog([&](QDialog& d) {
        auto& list = dynamic_cast<TfmCountries&>(d);
        d.show();
        emit list.DBGrid1->cellDoubleClicked(1, 1);
        return d.result();
    });
    EXPECT_TRUE(admin::ChooseCountryForReceipt(Params(), receipt));
    EXPECT_EQ(receipt.Cell(2, sale::kColCountry), "40");

    // Closing returns false and leaves the cell as it was. No box is raised in this mode at any
    // step.
    door.ExpectDialog([&](QDialog& d) {
        dynamic_cast<TfmCountries&>(d).btnClose->click();
        return d.result();
    });
    EXPECT_FALSE(admin::ChooseCountryForReceipt(Params(), receipt));
    EXPECT_EQ(receipt.Cell(2, sale::kColCountry), "40");
    EXPECT_TRUE(door.Boxes().empty());
}

// In editing mode a double-click neither closes the list nor raises a box.
TEST_F(CountryChoice, DoubleClickInTheEditingModeChoosesNothing) {
    auto list = OpenList();
    emit list->DBGrid1->cellDoubleClicked(0, 0);
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(door.Boxes().empty());
}

} // namespace
