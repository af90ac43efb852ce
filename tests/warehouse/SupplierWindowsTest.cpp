// The counterparties list, its editor and the picker on a real database, every box and dialog
// answered through the door.
#include "db/SupplierStore.h"
#include "support/DataModuleFixture.h"
#include "support/ScriptedResponder.h"
#include "warehouse/SupplierRules.h"
#include "warehouse/uPartners.h"
#include "warehouse/uSupplierEdit.h"
#include "warehouse/uSuppliers.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace orkal;
using db::SupplierRecord;
using orkal::testing::ScriptedResponder;
using platform::MessageButton;
using platform::MessageKind;
using warehouse::TfmPartners;
using warehouse::TfmSupplierEdit;
using warehouse::TfmSuppliers;

namespace {

// Unlike the store tests' helper, activity has no default here, so every call states it.
SupplierRecord Party(const QString& full, const QString& shortName, bool supplier, bool buyer, bool active,
                     const QString& inn = {}) {
    SupplierRecord r;
    r.nameFull = full;
    r.nameShort = shortName;
    r.supplier = supplier;
    r.buyer = buyer;
    r.active = active;
    r.inn = inn;
    return r;
}

// Types as a keyboard does, one key event per character, Cyrillic too.
void TypeKeys(QWidget* w, const QString& text) {
    // Qt::Key_A goes with every character. The event carries the real character as its text, which
    // is what a line edit inserts, so Cyrillic and punctuation arrive as typed.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_A, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_A, QString(c), Qt::NoModifier);
    }
}

QStringList Column(const QTableWidget* grid, int column) {
    QStringList cells;
    // Returns the cell texts of one column, top row first.
    for (int r = 0; r < grid->rowCount(); ++r)
        cells << grid->item(r, column)->text();
    return cells;
}

class SupplierWindows : public orkal::testing::DataModuleFixture {
protected:
    void SetUp() override {
        // Five counterparties are added after the base setup, and their ids are kept for lookups.
        // Here Ежевика is an inactive supplier and buyer, and no row is both inactive and without
        // a role.
        DataModuleFixture::SetUp();
        alpha = db::AddSupplier(Set(), Party("ООО Альфа", "Альфа", true, false, true, "7701000001"));
        beta = db::AddSupplier(Set(), Party("ООО Бета", "Бета", false, true, true, "7702000002"));
        gamma = db::AddSupplier(Set(), Party("ООО Гамма", "Гамма", true, true, true, "7703000003"));
        delta = db::AddSupplier(Set(), Party("ООО Дельта", "Дельта", false, false, true));
        old = db::AddSupplier(Set(), Party("ООО Ежевика", "Ежевика", true, true, false, "7705000005"));
    }

    db::ConnectionSet& Set() { return module->Main(); }

    void ExpectOnlyBox(MessageKind kind, const QString& text) {
        // Exactly one box must have been shown. The record is then cleared so the next step starts
        // from none.
        ASSERT_EQ(door.Boxes().size(), 1u);
        EXPECT_EQ(door.Boxes()[0].kind, kind);
        EXPECT_EQ(door.Boxes()[0].text, text);
        door.ClearRecord();
    }

    // Types into the editor's fields.
    static void Fill(TfmSupplierEdit& e, const SupplierRecord& r) {
        // Uses setText and setChecked rather than key events. Edit1 to Edit5 take the full name,
        // short name, inn, contacts and person, and CheckBox1 takes the activity.
        e.Edit1->setText(r.nameFull);
        e.Edit2->setText(r.nameShort);
        e.Edit3->setText(r.inn);
        e.Edit4->setText(r.contacts);
        e.Edit5->setText(r.person);
        e.chSupplier->setChecked(r.supplier);
        e.chBuyer->setChecked(r.buyer);
        e.CheckBox1->setChecked(r.active);
    }

    int alpha = 0, beta = 0, gamma = 0, delta = 0, old = 0;
    // Answers the boxes and dialogs the windows open with the responses scripted through
    // ExpectMessage and ExpectDialog, and records each box shown.
    ScriptedResponder door;
};

TEST_F(SupplierWindows, ListOpensOnEveryCounterpartyWithARoleAndCheckBoxesRerunAtOnce) {
    TfmSuppliers list(Set());
    list.show();
    EXPECT_EQ(list.windowTitle(), "Контрагенты");
    EXPECT_EQ(list.DBGrid1->horizontalHeaderItem(0)->text(), "КОНТРАГЕНТ");
    EXPECT_EQ(list.DBGrid1->horizontalHeaderItem(1)->text(), "ИНН");
    EXPECT_EQ(list.btnAdd->toolTip(), "Добавить контрагента");
    EXPECT_TRUE(list.chNameFull->isChecked());
    EXPECT_FALSE(list.chWorkOnly->isChecked());
    // Дельта has no role, so it is missing from the opening list. The inactive Ежевика is listed
    // because chWorkOnly starts unchecked.
    EXPECT_EQ(Column(list.DBGrid1, 0), QStringList({"ООО Альфа", "ООО Бета", "ООО Гамма", "ООО Ежевика"}));
    EXPECT_EQ(Column(list.DBGrid1, 1), QStringList({"7701000001", "7702000002", "7703000003", "7705000005"}));
    // The inactive row looks different from the active ones.
    EXPECT_NE(list.DBGrid1->item(3, 0)->foreground(), list.DBGrid1->item(0, 0)->foreground());
    EXPECT_TRUE(list.DBGrid1->item(3, 0)->font().italic());
    EXPECT_FALSE(list.DBGrid1->item(0, 0)->font().italic());

    // The cursor stays on Гамма as long as it is listed.
    list.DBGrid1->setCurrentCell(2, 0);
    // Each step toggles one check box through a member pointer, and the changes accumulate. With
    // both roles off, only Дельта, which has no role, remains. When the current row drops out, the
    // cursor moves to the first row: Дельта, then Бета.
    struct Step {
        QCheckBox* TfmSuppliers::*box;
        bool on;
        QStringList names;
        int currentId; // 0: the first row
    };
    const Step steps[] = {
        {&TfmSuppliers::chBuyers, false, {"ООО Альфа", "ООО Гамма", "ООО Ежевика"}, gamma},
        {&TfmSuppliers::chWorkOnly, true, {"ООО Альфа", "ООО Гамма"}, gamma},
        {&TfmSuppliers::chNameFull, false, {"Альфа", "Гамма"}, gamma},
        {&TfmSuppliers::chSuppliers, false, {"Дельта"}, delta}, // no role at all
        {&TfmSuppliers::chBuyers, true, {"Бета", "Гамма"}, beta},
    };
    for (const Step& s : steps) {
        (list.*s.box)->setChecked(s.on);
        EXPECT_EQ(Column(list.DBGrid1, 0), s.names) << (list.*s.box)->objectName().toStdString();
        EXPECT_EQ(list.CurrentId(), s.currentId) << (list.*s.box)->objectName().toStdString();
    }
    // Toggling filters shows no box.
    EXPECT_TRUE(door.Boxes().empty());

    // A picture of the whole list, when an engineer asks for pictures.
    if (const QString shots = qEnvironmentVariable("ORKAL_SCREENSHOT_DIR"); !shots.isEmpty()) {
        list.chSuppliers->setChecked(true);
        list.chWorkOnly->setChecked(false);
        list.chNameFull->setChecked(true);
        QDir().mkpath(shots);
        EXPECT_TRUE(list.grab().save(shots + "/suppliers.png"));
    }
}

TEST_F(SupplierWindows, TypedFiltersRunWhenTheTypingPauses) {
    TfmSuppliers list(Set());
    list.show();
    // Typed filters wait for a 1500 ms pause, and the timer fires once per pause.
    EXPECT_EQ(list.FilterTimer->interval(), 1500);
    EXPECT_TRUE(list.FilterTimer->isSingleShot());
    list.edFilterName->setFocus();
    TypeKeys(list.edFilterName, "гам");
    EXPECT_TRUE(list.FilterTimer->isActive());
    // Right after typing, the timer is still running and the list is unchanged.
    EXPECT_EQ(list.DBGrid1->rowCount(), 4); // not yet
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.DBGrid1->rowCount() == 1; }, 10000));
    EXPECT_EQ(Column(list.DBGrid1, 0), QStringList({"ООО Гамма"}));

    // The clear button empties the field, and the list returns to all four rows once the timer
    // fires.
    list.btnClearFN->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.DBGrid1->rowCount() == 4; }, 10000));
    EXPECT_EQ(list.edFilterName->text(), "");

    // The number filter takes digits only.
    TypeKeys(list.edFilterINN, "7a7-05");
    EXPECT_EQ(list.edFilterINN->text(), "7705");
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.DBGrid1->rowCount() == 1; }, 10000));
    EXPECT_EQ(Column(list.DBGrid1, 0), QStringList({"ООО Ежевика"}));
    list.btnClearFINN->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.DBGrid1->rowCount() == 4; }, 10000));
}

TEST_F(SupplierWindows, AddingChecksInOrderThenWidensTheFiltersToShowTheNewRow) {
    TfmSuppliers list(Set());
    list.show();
    // The list starts on active suppliers only, so the buyer added below would not be shown
    // without widening.
    list.chBuyers->setChecked(false);
    list.chWorkOnly->setChecked(true);
    // The callback gets the modal editor and returns its result as the dialog's answer.
    door.ExpectDialog([&](QDialog& d) {
        auto& e = dynamic_cast<TfmSupplierEdit&>(d);
        d.show();
        EXPECT_EQ(d.windowTitle(), "Контрагент. Новый");
        EXPECT_TRUE(e.CheckBox1->isChecked());
        EXPECT_FALSE(e.chSupplier->isChecked());
        EXPECT_FALSE(e.chBuyer->isChecked());
        EXPECT_TRUE(e.btnOK->isVisible());
        struct Case {
            SupplierRecord typed;
            QString message;
        };
        // The cases follow the check order. A blank full name with the short name " Сад " passes
        // the name check and fails on roles. Each click must show exactly one warning and leave
        // the editor open.
        const Case cases[] = {
            {Party("  ", " ", false, false, false), warehouse::kSupplierNameMissing},
            {Party("", " Сад ", false, false, false), warehouse::kSupplierRoleMissing},
            {Party(QString(10000, u'С'), "Сад", false, true, false),
             "Поле \"Полное название\" длиннее 250 знаков.     "},
            {Party("", "Сад", false, true, false, "123"), warehouse::kSupplierInnRefused},
        };
        for (const Case& c : cases) {
            Fill(e, c.typed);
            // One Ok is queued to answer the warning expected from this click.
            door.ExpectMessage(MessageButton::Ok);
            e.btnOK->click();
            ExpectOnlyBox(MessageKind::Warning, c.message);
            EXPECT_TRUE(d.isVisible());
        }
        // A short name alone will do.
        SupplierRecord r = Party("", "  Сад 10%_'  ", false, true, false, "500100732259");
        r.contacts = " тел. 1 ";
        r.person = " Петров ";
        Fill(e, r);
        e.btnOK->click();
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    // Insert adds, wherever the focus is; Enter in a filter field presses nothing.
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    list.edFilterName->setFocus();
    QTest::keyClick(list.edFilterName, Qt::Key_Return);
    QTest::keyClick(list.edFilterName, Qt::Key_Insert);
    EXPECT_TRUE(door.Boxes().empty());

    // Buyers added to the roles shown, inactive rows shown, the cursor on the new row.
    EXPECT_TRUE(list.chSuppliers->isChecked());
    EXPECT_TRUE(list.chBuyers->isChecked());
    EXPECT_FALSE(list.chWorkOnly->isChecked());
    const auto rows = list.Rows();
    const int row = list.DBGrid1->currentRow();
    ASSERT_GE(row, 0);
    // Full names are shown, and this row has none, so its short name appears.
    EXPECT_EQ(list.DBGrid1->item(row, 0)->text(), "Сад 10%_'"); // no full name: the short one
    const auto stored = db::ReadSupplier(Set(), list.CurrentId());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->nameFull, "");
    EXPECT_EQ(stored->nameShort, "Сад 10%_'");
    EXPECT_EQ(stored->inn, "500100732259");
    EXPECT_EQ(stored->contacts, "тел. 1");
    EXPECT_EQ(stored->person, "Петров");
    EXPECT_FALSE(stored->active);
    EXPECT_FALSE(stored->supplier);
    EXPECT_TRUE(stored->buyer);
}

TEST_F(SupplierWindows, ChangingShowsBothNamesAndKeepsTheCursorOnTheRow) {
    TfmSuppliers list(Set());
    list.show();
    // Short names are shown, and row 1 is Бета.
    list.chNameFull->setChecked(false);
    list.DBGrid1->setCurrentCell(1, 0); // Бета
    ASSERT_EQ(list.CurrentId(), beta);
    door.ExpectDialog([&](QDialog& d) {
        auto& e = dynamic_cast<TfmSupplierEdit&>(d);
        d.show();
        EXPECT_EQ(d.windowTitle(), "Контрагент. Изменить");
        EXPECT_EQ(e.Edit1->text(), "ООО Бета");
        EXPECT_EQ(e.Edit2->text(), "Бета");
        EXPECT_EQ(e.Edit3->text(), "7702000002");
        EXPECT_FALSE(e.chSupplier->isChecked());
        EXPECT_TRUE(e.chBuyer->isChecked());
        // Among the listed short names Альфа, Бета, Гамма and Ежевика, "Ягода" sorts last.
        e.Edit2->setText("Ягода"); // moves to the end of the list
        e.chSupplier->setChecked(true);
        e.btnOK->click();
        return d.result();
    });
    list.btnEdit->click();
    // After the save the cursor follows the row's id to its new place at the end.
    EXPECT_EQ(list.CurrentId(), beta);
    EXPECT_EQ(list.DBGrid1->item(list.DBGrid1->currentRow(), 0)->text(), "Ягода");
    EXPECT_EQ(list.DBGrid1->currentRow(), list.DBGrid1->rowCount() - 1);
    const auto stored = db::ReadSupplier(Set(), beta);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->supplier);
    EXPECT_TRUE(stored->buyer);

    // Closing the editor changes nothing; a double click opens it too.
    door.ExpectDialog([&](QDialog& d) {
        auto& e = dynamic_cast<TfmSupplierEdit&>(d);
        e.Edit1->setText("Другое");
        e.btnClose->click();
        return d.result();
    });
    // A double click on the grid opens the same editor as btnEdit.
    emit list.DBGrid1->cellDoubleClicked(list.DBGrid1->currentRow(), 0);
    EXPECT_EQ(db::ReadSupplier(Set(), beta)->nameFull, "ООО Бета");
    EXPECT_TRUE(door.Boxes().empty());
}

TEST_F(SupplierWindows, DeletingAsksAndKeepsACounterpartyThatDocumentsName) {
    // A PORTIONS row naming Альфа makes it a counterparty that documents use.
    Exec("INSERT INTO PORTIONS (P_GOOD_ID, P_GOOD_COUNT, P_SUPPLIER_ID) VALUES (1, '1', ?)", {alpha});
    TfmSuppliers list(Set());
    list.show();
    struct Case {
        int id;
        MessageButton answer;
        bool gone;
        const char* warning; // shown after Yes, or nullptr
    };
    // The cases run in order: No keeps Гамма, Yes deletes it, and Yes on Альфа is followed by the
    // in-use warning.
    const Case cases[] = {
        {gamma, MessageButton::No, false, nullptr},
        {gamma, MessageButton::Yes, true, nullptr},
        {alpha, MessageButton::Yes, false, warehouse::kSupplierInUse},
    };
    for (const Case& c : cases) {
        const auto rows = list.Rows();
        // The row is found by id each time, because a delete shifts the rows below it.
        const auto at = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == c.id; });
        ASSERT_NE(at, rows.end());
        list.DBGrid1->setCurrentCell(int(at - rows.begin()), 0);
        door.ExpectMessage(c.answer);
        if (c.warning)
            door.ExpectMessage(MessageButton::Ok);
        list.btnDelete->click();
        ASSERT_GE(door.Boxes().size(), 1u);
        EXPECT_EQ(door.Boxes()[0].kind, MessageKind::Question);
        // The question matches DeleteSupplierQuestion for the row's shown name.
        EXPECT_EQ(door.Boxes()[0].text, "Удалить контрагента " + at->shownName + " ?");
        if (c.warning) {
            ASSERT_EQ(door.Boxes().size(), 2u);
            EXPECT_EQ(door.Boxes()[1].text, c.warning);
        }
        door.ClearRecord();
        EXPECT_EQ(!db::ReadSupplier(Set(), c.id), c.gone);
        const auto now = list.Rows();
        // The list is reread after each answer, so it lists a row exactly when the row was kept.
        EXPECT_EQ(std::none_of(now.begin(), now.end(), [&](const auto& r) { return r.id == c.id; }), c.gone);
    }
}

TEST_F(SupplierWindows, ViewModeShowsWithoutSaving) {
    const auto row = db::ReadSupplier(Set(), gamma);
    ASSERT_TRUE(row);
    // The editor opens directly in view mode on a record that was read first.
    TfmSupplierEdit e(Set(), TfmSupplierEdit::kView, &*row);
    e.show();
    EXPECT_EQ(e.windowTitle(), "Контрагент. Просмотр");
    EXPECT_FALSE(e.btnOK->isVisible());
    EXPECT_TRUE(e.Edit1->isReadOnly());
    EXPECT_FALSE(e.chSupplier->isEnabled());
    EXPECT_EQ(e.Edit1->text(), "ООО Гамма");
    // In view mode Return saves nothing and shows no box.
    QTest::keyClick(e.Edit1, Qt::Key_Return);
    EXPECT_EQ(db::ReadSupplier(Set(), gamma)->nameFull, "ООО Гамма");
    EXPECT_TRUE(door.Boxes().empty());
}

TEST_F(SupplierWindows, PickerOffersActiveRowsOfItsRoleAndHandsBackTheChoice) {
    struct Case {
        warehouse::PartnerRole role;
        QStringList names;
    };
    // Only active rows of the role are offered. Ежевика is inactive and Дельта has no role, so
    // neither appears.
    const Case cases[] = {
        {warehouse::PartnerRole::Supplier, {"ООО Альфа", "ООО Гамма"}},
        {warehouse::PartnerRole::Buyer, {"ООО Бета", "ООО Гамма"}},
    };
    for (const Case& c : cases) {
        TfmPartners picker(Set(), c.role);
        picker.show();
        EXPECT_EQ(picker.windowTitle(), "Партнеры");
        EXPECT_EQ(picker.DBGrid1->horizontalHeaderItem(0)->text(), "НАЗВАНИЕ");
        EXPECT_EQ(Column(picker.DBGrid1, 0), c.names);
    }

    // "ОК" after filtering.
    door.ExpectDialog([&](QDialog& d) {
        auto& p = dynamic_cast<TfmPartners&>(d);
        d.show();
        // The inn filter leaves only Гамма, so OK hands back its id, name and inn.
        TypeKeys(p.edFilterINN, "7703");
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.DBGrid1->rowCount() == 1; }, 10000));
        p.btnOK->click();
        return d.result();
    });
    const auto chosen = warehouse::ChoosePartner(Set(), warehouse::PartnerRole::Supplier);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->id, gamma);
    EXPECT_EQ(chosen->name, "ООО Гамма");
    EXPECT_EQ(chosen->inn, "7703000003");

    // A double click chooses too; closing chooses nothing.
    door.ExpectDialog([&](QDialog& d) {
        auto& p = dynamic_cast<TfmPartners&>(d);
        // The dialog is not shown here. For the buyer role row 0 is Бета, and a double click
        // chooses it.
        emit p.DBGrid1->cellDoubleClicked(0, 0);
        return d.result();
    });
    const auto clicked = warehouse::ChoosePartner(Set(), warehouse::PartnerRole::Buyer);
    ASSERT_TRUE(clicked);
    EXPECT_EQ(clicked->id, beta);
    door.ExpectDialog([&](QDialog& d) {
        dynamic_cast<TfmPartners&>(d).btnClose->click();
        return d.result();
    });
    // Closing the picker chooses nothing, so ChoosePartner returns a value that tests false.
    EXPECT_FALSE(warehouse::ChoosePartner(Set(), warehouse::PartnerRole::Buyer));
}

} // namespace
