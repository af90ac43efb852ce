// The settings dialog, offscreen, on a real database: what it opens with, how its boxes and lists
// behave, the save with its checks and its all-or-nothing writing, and the three connection checks
// against the marking API simulator and the scale simulator.
#include "../scales/ScaleSimulator.h"
#include "admin/uOptions.h"
#include "emulators/MarkApiSimulator.h"
#include "scales/ScaleLink.h"
#include "support/DataModuleFixture.h"
#include "support/ScriptedResponder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <nlohmann/json.hpp>

using namespace orkal;
using admin::TfmOptions;
using orkal::testing::ScriptedResponder;
using platform::MessageButton;
using platform::MessageKind;
using json = nlohmann::json;

namespace {

// Collects the texts in index order, so a whole box can be compared in one expectation. An empty
// box gives an empty list.
QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Collects the row texts top to bottom, like the combo-box overload. It reads item(i) for every
// row, so it expects each row to hold an item.
QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Each test opens windows on the fixture's database through `module`. The `door` responder records
// every message box and answers the ones a test scripts. `applied` counts how often a save reached
// the apply callback.
class OptionsWindow : public orkal::testing::DataModuleFixture {
protected:
    // Builds the context the window takes: the settings store, an optional scale link, a fixed
    // port list and an apply callback that only counts. The window is shown because visibility,
    // focus and the current page are checked afterwards.
    std::unique_ptr<TfmOptions> Open(scales::ScaleLinkState* scale = nullptr) {
        admin::OptionsContext context;
        context.settings = &module->Set4();
        context.scale = scale;
        // The list is given unsorted. The window offers it as ttyS2, ttyS10, ttyUSB0, so the
        // number inside a name is ordered by value, not as text.
        context.serialPorts = {"ttyUSB0", "ttyS10", "ttyS2"};
        // A counter instead of real screen switching lets a test tell a save that got through to
        // the end from one stopped by a check or a failure.
        context.applySaved = [this] { ++applied; };
        auto w = std::make_unique<TfmOptions>(std::move(context));
        w->show();
        return w;
    }

    // Everything a save can change.
    QStringList Stored() {
        // The "--" markers keep the four parts apart, so a row that moves from one table to
        // another still changes the snapshot. Each query is ordered by its first column, so the
        // comparison does not depend on the order in which the database returns rows.
        return StoredRows() + QStringList{"--"} + Rows("SELECT MARKTYPECODE FROM MARKTYPERRUSED ORDER BY 1") +
               QStringList{"--"} + Rows("SELECT MARKTYPECODE FROM MARKTYPEUSED ORDER BY 1") +
               QStringList{"--"} +
               Rows("SELECT QMU_ORDERNUMBER, QMU_FFDVALUE FROM QUANTITYMEASURESUSED ORDER BY 1");
    }

    // Picks the item of the source list whose text is given, then presses the pair's button.
    static void Add(const TfmOptions::ListPair& pair, const QString& text) {
        // An exact match that must find exactly one item. A misspelt or doubled entry then fails
        // with its text. ASSERT_EQ only leaves this helper, and the calling test goes on to its
        // own checks.
        const auto found = pair.source->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        // The add button works on the source list's current item, so the selection has to come
        // first.
        pair.source->setCurrentItem(found.front());
        pair.add->click();
    }

    // Switches the permissive mode on with a token and a mark type: a form that saves.
    static void PermissiveOn(TfmOptions& w) {
        // Clicking the box opens the token field and the other permissive-mode fields. The
        // refused-save cases show that the mode also needs a mark type, otherwise the save is
        // refused.
        w.chAPICheck->click();
        w.edTokenAPI->setText("test-token");
        // A later save test stores this type as code 13 in MARKTYPERRUSED.
        Add(w.permissiveTypes, "молочная продукция");
    }

    ScriptedResponder door;
    int applied = 0;
};

// Stores a value for each option the first pages show, plus one unit and one mark type. It then
// checks that every page opens with them and without any message box.
TEST_F(OptionsWindow, OpensWithEveryPageFilledFromTheStore) {
    for (const auto& [name, value] : {std::pair{"TaxSystem", "2"},
                                      {"USNWithNDS", "1"},
                                      {"OperDefault", "2"},
                                      {"PayTypeDefault", "1"},
                                      {"MaxDiscount", "20"},
                                      {"Email", "shop@example.ru"},
                                      {"TimeZone", "3"},
                                      {"Port", "ttyUSB0"},
                                      {"BaudRate", "19200"},
                                      {"WriteLog", "1"},
                                      {"APIToken", "secret-token"},
                                      {"LMPassword", "lm-secret"},
                                      {"ScaleProtocol", "2"},
                                      {"ScalePort", "ttyS2"},
                                      {"ScaleBaudRate", "9600"},
                                      {"ScaleTimeout", "300"}})
        ASSERT_TRUE(module->SetOption(name, value)) << name;
    // One chosen unit, "кг", which must appear in the units page's chosen list.
    Exec("INSERT INTO QUANTITYMEASURESUSED (QMU_ORDERNUMBER, QMU_PRINTVALUE, QMU_FFDVALUE) VALUES (0, 'кг', "
         "11)");
    // One goods-card mark type, which must appear in the card types' chosen list.
    Exec("INSERT INTO MARKTYPEUSED (MARKTYPENAME, MARKTYPECODE) VALUES ('обувь', 5)");

    auto w = Open();
    EXPECT_EQ(w->windowTitle(), "Настройки");
    QStringList pages;
    // The tab texts are compared with their padding spaces, exactly as the window sets them.
    for (int i = 0; i < w->PageControl1->count(); ++i)
        pages << w->PageControl1->tabText(i);
    EXPECT_EQ(pages, (QStringList{"  Общие  ", " РР: настройки ", "РР: группы МТ", "Оборудование",
                                  "Ед. измер.", "Типы маркировки"}));
    EXPECT_EQ(w->PageControl1->currentIndex(), 0);

    // Six entries, the last one empty.
    EXPECT_EQ(Items(w->cmbTaxSystem),
              (QStringList{"УСН(доход)", "УСН(доход-расход)", "Патент", "ОСН(общая)", "ЕСХН", ""}));
    // The stored "2" selects the first entry, and a later save writes index 3 as "1". The stored
    // code is therefore not the combo index.
    EXPECT_EQ(w->cmbTaxSystem->currentText(), "УСН(доход)");
    EXPECT_TRUE(w->chUSNWithNDS->isChecked());
    // The stored OperDefault "2" shows this entry, and PayTypeDefault "1" shows "безналичными".
    EXPECT_EQ(w->ComboBox1->currentText(), "Возврат прихода");
    EXPECT_EQ(w->cmbPayTypeDefault->currentText(), "безналичными");
    EXPECT_EQ(w->meMaxDisc->text(), "20");
    EXPECT_EQ(w->meMaxDisc->maxLength(), 5);
    EXPECT_EQ(w->edEmail->text(), "shop@example.ru");
    // TimeZone "3" selects this entry out of twelve.
    EXPECT_EQ(w->cmbTimeZone->currentText(), " 3 (МСК+1) ");
    EXPECT_EQ(w->cmbTimeZone->count(), 12);

    // Permissive mode off: its fields shown but closed, the offered addresses filled in.
    EXPECT_FALSE(w->chAPICheck->isChecked());
    EXPECT_FALSE(w->edTokenAPI->isEnabled());
    EXPECT_FALSE(w->btnCheckAPI->isEnabled());
    EXPECT_FALSE(w->chBlockSaleByLimitTime->isEnabled());
    EXPECT_FALSE(w->gbOffline->isEnabled());
    // None of these four was stored above, so the window fills in its own defaults.
    EXPECT_EQ(w->edHost->text(), "https://cdn.crpt.ru");
    EXPECT_EQ(w->edURLAPI->text(), "/api/v4/true-api");
    EXPECT_EQ(w->edTimeout->text(), "1500");
    EXPECT_EQ(w->edLMHost->text(), "http://127.0.0.1:5995");

    // Secrets show as dots until asked for.
    EXPECT_EQ(w->edTokenAPI->text(), "secret-token");
    EXPECT_EQ(w->edTokenAPI->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w->edLMPassword->echoMode(), QLineEdit::Password);
    // The mode is switched on first. The show-password button belongs to the closed fields, and
    // QAbstractButton::click does nothing on a disabled button.
    w->chAPICheck->click();
    w->btnShowLMPassword->click();
    EXPECT_EQ(w->edLMPassword->echoMode(), QLineEdit::Normal);
    w->btnShowLMPassword->click();
    EXPECT_EQ(w->edLMPassword->echoMode(), QLineEdit::Password);

    // The ports are listed in the window's order rather than the order given in the context, and
    // the stored ttyUSB0 is selected.
    EXPECT_EQ(Items(w->ComboBox3), (QStringList{"ttyS2", "ttyS10", "ttyUSB0"}));
    EXPECT_EQ(w->ComboBox3->currentText(), "ttyUSB0");
    EXPECT_EQ(w->ComboBox4->currentText(), "19200");
    EXPECT_TRUE(w->chWriteLog->isChecked());
    EXPECT_EQ(w->cmbScaleProtocol->currentText(), "POS2-M");
    EXPECT_EQ(w->cmbScalePort->currentText(), "ttyS2");
    EXPECT_EQ(w->cmbScaleBaudRate->currentText(), "9600");
    // The opening options stored 300 for the time-out.
    EXPECT_EQ(w->edScaleTimeout->value(), 25) << "a stored time-out outside 25..255 shows the minimum";

    // The window offers 20 mark types, and none is chosen because MARKTYPERRUSED is empty.
    EXPECT_EQ(w->permissiveTypes.source->count(), 20);
    EXPECT_TRUE(Items(w->permissiveTypes.chosen).isEmpty());
    EXPECT_EQ(Items(w->units.chosen), QStringList{"кг"});
    // The unit at index 23 is "иное", so the source list holds at least 24 units.
    EXPECT_EQ(w->units.source->item(23)->text(), "иное");
    EXPECT_EQ(Items(w->cardTypes.chosen), QStringList{"обувь"});
    // Opening, even with this many options, raised no message box.
    EXPECT_TRUE(door.Boxes().empty());
}

// Checks how the enabled states depend on each other: the mode box opens its fields, and the
// blocking box closes the offline group while it is checked.
TEST_F(OptionsWindow, ThePermissiveModeOpensItsFieldsAndTheBlockingBoxClosesTheOfflineGroup) {
    auto w = Open();
    w->chBlockSaleByLimitTime->setChecked(true); // a check while the mode is off is undone
    EXPECT_FALSE(w->chBlockSaleByLimitTime->isChecked());

    // Switching the mode on opens the token, the check button, the blocking box and the offline
    // group together.
    w->chAPICheck->click();
    EXPECT_TRUE(w->edTokenAPI->isEnabled());
    EXPECT_TRUE(w->btnCheckAPI->isEnabled());
    EXPECT_TRUE(w->chBlockSaleByLimitTime->isEnabled());
    EXPECT_TRUE(w->gbOffline->isEnabled());

    w->chBlockSaleByLimitTime->click();
    EXPECT_TRUE(w->chBlockSaleByLimitTime->isChecked());
    EXPECT_FALSE(w->gbOffline->isEnabled());
    w->chBlockSaleByLimitTime->click();
    EXPECT_TRUE(w->gbOffline->isEnabled());

    // The blocking box is checked again before the mode goes off, so the test sees that switching
    // off clears it.
    w->chBlockSaleByLimitTime->click();
    w->chAPICheck->click(); // off again: the box is unchecked and everything closes
    EXPECT_FALSE(w->chBlockSaleByLimitTime->isChecked());
    EXPECT_FALSE(w->chBlockSaleByLimitTime->isEnabled());
    EXPECT_FALSE(w->gbOffline->isEnabled());
    EXPECT_FALSE(w->edHost->isEnabled());
}

// Checks the add and remove buttons of one list pair, using the units page.
TEST_F(OptionsWindow, ListButtonsAddOnceAndRemoveSelectingTheOneBefore) {
    auto w = Open();
    // Each added item goes to the end and becomes current. After three adds row 2, "л", is
    // selected.
    Add(w->units, "шт");
    Add(w->units, "кг");
    Add(w->units, "л");
    EXPECT_EQ(Items(w->units.chosen), (QStringList{"шт", "кг", "л"}));
    EXPECT_EQ(w->units.chosen->currentRow(), 2);
    Add(w->units, "кг"); // already there: only selected
    EXPECT_EQ(Items(w->units.chosen), (QStringList{"шт", "кг", "л"}));
    // Adding "кг" again leaves three rows and only moves the selection to its row 1.
    EXPECT_EQ(w->units.chosen->currentRow(), 1);

    // Removing row 1 selects row 0, the row before it.
    w->units.remove->click();
    EXPECT_EQ(Items(w->units.chosen), (QStringList{"шт", "л"}));
    EXPECT_EQ(w->units.chosen->currentRow(), 0);
    w->units.remove->click();
    EXPECT_EQ(Items(w->units.chosen), QStringList{"л"});
    EXPECT_EQ(w->units.chosen->currentRow(), 0) << "the first went: the new first is selected";
    w->units.remove->click();
    w->units.remove->click(); // nothing left to remove
    EXPECT_TRUE(Items(w->units.chosen).isEmpty());
}

// Changes fields on several pages and saves twice. Apply must write and keep the dialog open; OK
// must write, close and accept.
TEST_F(OptionsWindow, OkStoresEverythingAndSwitchesTheScreenApplyStaysOpen) {
    // Port "COM1" is stored, so the blank port text further down must leave it in place.
    ASSERT_TRUE(module->SetOption("Port", "COM1"));
    ASSERT_TRUE(module->SetOption("Email", "old@shop.ru"));
    auto w = Open();
    w->cmbTaxSystem->setCurrentIndex(3); // ОСН
    // Index 1 is written as "0", so here too the stored code differs from the index.
    w->cmbPayTypeDefault->setCurrentIndex(1);
    w->meMaxDisc->setText("15");
    w->edEmail->clear();           // removes the stored e-mail
    w->ComboBox3->setEditText(""); // keeps the stored port
    PermissiveOn(*w);
    w->edHost->setText("http://127.0.0.1:8780");
    Add(w->cardTypes, "обувь");
    Add(w->units, "шт");

    // Apply runs the checks, writes everything and calls the callback once. No message box
    // appears, and the window stays up.
    w->btnApply->click();
    EXPECT_TRUE(w->isVisible()) << "ПРИМЕНИТЬ leaves the dialog open";
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(door.Boxes().empty());
    EXPECT_EQ(module->GetOption("Port"), "COM1");
    EXPECT_EQ(module->GetOption("Email"), "");
    EXPECT_EQ(module->GetOption("TaxSystem"), "1");
    EXPECT_EQ(module->GetOption("PayTypeDefault"), "0");
    EXPECT_EQ(module->GetOption("MaxDiscount"), "15");
    EXPECT_EQ(module->GetOption("APICheck"), "1");
    EXPECT_EQ(module->GetOption("APIToken"), "test-token");
    EXPECT_EQ(module->GetOption("APIHost"), "http://127.0.0.1:8780");
    // The blocking box was never checked, so it is stored as "0" even with the mode on.
    EXPECT_EQ(module->GetOption("BlockSaleByLimitTime"), "0");
    // The code 13 comes from the window's own list of types, not from anything typed.
    EXPECT_EQ(Rows("SELECT MARKTYPENAME, MARKTYPECODE FROM MARKTYPERRUSED"),
              QStringList{"молочная продукция|13"});
    EXPECT_EQ(Rows("SELECT MARKTYPENAME, MARKTYPECODE FROM MARKTYPEUSED"), QStringList{"обувь|5"});
    // The chosen units replace the former rows. "шт" is stored at order number 0 with FFD value 0.
    EXPECT_EQ(Rows("SELECT QMU_ORDERNUMBER, QMU_PRINTVALUE, QMU_FFDVALUE FROM QUANTITYMEASURESUSED"),
              QStringList{"0|шт|0"});

    // The surrounding spaces are trimmed before the port is stored.
    w->ComboBox3->setEditText(" ttyUSB0 ");
    // The second save calls the callback again, which brings `applied` to 2.
    w->btnOK->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(module->GetOption("Port"), "ttyUSB0") << "a Linux name keeps its letters";

    // Opened again it shows what was stored.
    auto again = Open();
    // A new window reads what the save stored: the mode is on, the chosen type is listed and the
    // host is shown.
    EXPECT_TRUE(again->chAPICheck->isChecked());
    EXPECT_EQ(Items(again->permissiveTypes.chosen), QStringList{"молочная продукция"});
    EXPECT_EQ(again->edHost->text(), "http://127.0.0.1:8780");
}

// Each case fills the form in a way one check refuses, then presses OK. The test expects one
// warning, the dialog still open, focus on the field at fault with its page shown, nothing stored
// and no apply.
TEST_F(OptionsWindow, ARefusedSaveWritesNothingAndGoesToTheField) {
    ASSERT_TRUE(module->SetOption("Email", "old@shop.ru"));
    // The snapshot is taken after the e-mail is stored, so every case compares against the same
    // state.
    const QStringList before = Stored();
    struct Case {
        const char* what;
        std::function<void(TfmOptions&)> type;
        QString text; // "*" + a part of it
        // Returns the widget that must hold focus after the refusal.
        QWidget* (*field)(TfmOptions&);
    } const cases[] = {
        {"time-out 15a",
         [](TfmOptions& w) {
             PermissiveOn(w);
             // The mode is otherwise complete, so only the non-numeric time-out can be refused.
             w.edTimeout->setText("15a");
         },
         "Некорректное значение в поле 'Тайм-аут'.     ",
         [](TfmOptions& w) -> QWidget* { return w.edTimeout; }},
        {"no mark type",
         [](TfmOptions& w) {
             // A token without any chosen mark type.
             w.chAPICheck->click();
             w.edTokenAPI->setText("t");
         },
         "Не указаны типы маркировки, для которых    \r\nтребуется применять 'разрешительный режим'.    ",
         [](TfmOptions& w) -> QWidget* { return w.permissiveTypes.chosen; }},
        {"plain http to another host",
         [](TfmOptions& w) {
             PermissiveOn(w);
             w.edHost->setText("http://10.0.0.7");
         },
         "*https://", [](TfmOptions& w) -> QWidget* { return w.edHost; }},
        {"host without scheme",
         [](TfmOptions& w) {
             PermissiveOn(w);
             // No scheme at all gets the same https warning.
             w.edHost->setText("cdn.crpt.ru");
         },
         "*https://", [](TfmOptions& w) -> QWidget* { return w.edHost; }},
        {"discount 100", [](TfmOptions& w) { w.meMaxDisc->setText("100"); }, "*от 1 до 99",
         [](TfmOptions& w) -> QWidget* { return w.meMaxDisc; }},
        {"port of 300 characters", [](TfmOptions& w) { w.ComboBox3->setEditText(QString(300, 'A')); },
         "*длиннее 50 знаков", [](TfmOptions& w) -> QWidget* { return w.ComboBox3; }},
    };
    // Every case opens a fresh window, so edits from one case cannot carry into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = Open();
        c.type(*w);
        // The record is cleared so that Boxes() counts only this case's box. One OK answer is
        // scripted for the warning.
        door.ClearRecord();
        door.ExpectMessage(MessageButton::Ok);
        w->btnOK->click();
        ASSERT_EQ(door.Boxes().size(), 1u);
        EXPECT_EQ(door.Boxes()[0].kind, MessageKind::Warning);
        // A leading '*' turns the comparison into a substring search on the rest of the text.
        if (c.text.startsWith('*'))
            EXPECT_TRUE(door.Boxes()[0].text.contains(c.text.mid(1))) << door.Boxes()[0].text.toStdString();
        else
            EXPECT_EQ(door.Boxes()[0].text, c.text);
        EXPECT_TRUE(w->isVisible());
        QWidget* field = c.field(*w);
        QWidget* focused = w->focusWidget();
        // For an editable combo box the focus may sit in its line edit, a child of the field,
        // which is why descendants count.
        EXPECT_TRUE(focused == field || field->isAncestorOf(focused))
            << "focus on " << (focused ? focused->objectName().toStdString() : "nothing");
        // The tab holding the field at fault is brought to front.
        EXPECT_TRUE(w->PageControl1->currentWidget()->isAncestorOf(field)) << "its page is shown";
        // The store still equals the snapshot, and the callback never ran.
        EXPECT_EQ(Stored(), before);
        EXPECT_EQ(applied, 0);
    }
}

// With the mode off, the goods-card list can be edited and the save succeeds, but MARKTYPEUSED
// keeps its former rows.
TEST_F(OptionsWindow, WithThePermissiveModeOffTheGoodsCardListIsNotStored) {
    Exec("INSERT INTO MARKTYPEUSED (MARKTYPENAME, MARKTYPECODE) VALUES ('обувь', 5)");
    auto w = Open();
    Add(w->cardTypes, "шины");
    w->cardTypes.chosen->setCurrentRow(0);
    // Row 0 is "обувь", so after the remove only "шины" is listed.
    w->cardTypes.remove->click();
    EXPECT_EQ(Items(w->cardTypes.chosen), QStringList{"шины"});
    // The save succeeds and calls the callback, yet the table still holds only code 5.
    w->btnOK->click();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(Rows("SELECT MARKTYPECODE FROM MARKTYPEUSED"), QStringList{"5"});
}

// A trigger that raises an exception is put on each table and operation in turn. Every failing
// step must show its own error text, keep the dialog open, skip the apply and leave the store
// unchanged.
TEST_F(OptionsWindow, AFailureAtAnyStepOfTheSaveShowsItsMessageAndLeavesTheStoreAsItWas) {
    ASSERT_TRUE(module->SetOption("Email", "old@shop.ru"));
    // One row in each table, so the BEFORE DELETE triggers have rows to fire on.
    Exec("INSERT INTO MARKTYPERRUSED (MARKTYPENAME, MARKTYPECODE) VALUES ('шины', 10)");
    Exec("INSERT INTO MARKTYPEUSED (MARKTYPENAME, MARKTYPECODE) VALUES ('обувь', 5)");
    Exec("INSERT INTO QUANTITYMEASURESUSED (QMU_ORDERNUMBER, QMU_PRINTVALUE, QMU_FFDVALUE) VALUES (0, 'кг', "
         "11)");
    // The database exception that every injected trigger raises.
    Exec("CREATE EXCEPTION E_INJECTED 'injected failure'");
    // Taken after the setup rows, so it contains what a failed save must leave in place.
    const QStringList before = Stored();
    struct Case {
        const char* trigger;
        QString text;
    } const cases[] = {
        {"FOR OPTIONS BEFORE INSERT OR UPDATE OR DELETE",
         "При сохранении настроек произошла ошибка.    \r\nПовторите попытку.    "},
        {"FOR MARKTYPERRUSED BEFORE DELETE", "Ошибка при сохранении настроек"},
        {"FOR MARKTYPERRUSED BEFORE INSERT",
         "При сохранении настроек произошла ошибка.    \r\nПерезапустите программу и повторите попытку.    "},
        {"FOR MARKTYPEUSED BEFORE DELETE",
         "При сохранении настроек произошла ошибка.   \r\nПерезапустите программу и повторите попытку.   "},
        {"FOR MARKTYPEUSED BEFORE INSERT",
         "При сохранении настроек произошла ошибка.    \r\nПерезапустите программу и повторите попытку.    "},
        {"FOR QUANTITYMEASURESUSED BEFORE DELETE", " При сохранении данных 'единицы измерения' произошла "
                                                   "ошибка.     \r\n\r\n Перезапустите программу и "
                                                   "повторите попытку.     "},
        {"FOR QUANTITYMEASURESUSED BEFORE INSERT",
         " При записи данных 'единицы измерения' произошла ошибка.     \r\n\r\n Перезапустите программу и "
         "повторите попытку.     "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        // Only one trigger exists at a time. Each iteration creates it under the same name and
        // drops it before the next one creates it again.
        Exec(QString("CREATE TRIGGER T_INJECTED %1 AS BEGIN EXCEPTION E_INJECTED; END").arg(c.trigger));
        auto w = Open();
        // The changes touch the options, both mark-type tables and the units. Every save step
        // therefore has work to do before or at the failing one.
        PermissiveOn(*w);
        w->edEmail->setText("new@shop.ru");
        Add(w->cardTypes, "шины");
        Add(w->units, "шт");
        door.ClearRecord();
        door.ExpectMessage(MessageButton::Ok);
        w->btnOK->click();
        ASSERT_EQ(door.Boxes().size(), 1u);
        // An error box with the exact text of the failing step. Some texts differ only in their
        // padding spaces.
        EXPECT_EQ(door.Boxes()[0].kind, MessageKind::Error);
        EXPECT_EQ(door.Boxes()[0].text, c.text);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(applied, 0) << "the running screen is not switched";
        // The trigger is dropped before the next iteration creates one under the same name.
        Exec("DROP TRIGGER T_INJECTED");
        // Steps that ran before the failure are undone as well: the store equals the snapshot.
        EXPECT_EQ(Stored(), before);
    }
}

// Removing the OPTIONS table makes the first read fail. The test expects a message box instead of
// a window opened with nothing filled in.
TEST_F(OptionsWindow, AStoreThatCannotBeReadIsReportedInsteadOfOpeningEmpty) {
    Exec("DROP TABLE OPTIONS");
    door.ExpectMessage(MessageButton::Ok);
    admin::OptionsContext context;
    context.settings = &module->Set4();
    // The static Show gets a context with only the settings store set. It reports the failed read
    // through the responder.
    TfmOptions::Show(context);
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].text, "Не удалось прочитать настройки из базы данных.     ");
}

// The marking API check and the local module check run against the simulator. One delayed reply
// must end the check early without blocking the event loop, and the retry must succeed.
TEST_F(OptionsWindow, TheMarkingChecksAnswerWhileTheWindowKeepsPainting) {
    orkal::testing::MarkApiSimulator sim;
    // The simulator delays its first lm/status answer by 6000 ms, once only.
    sim.Start({R"({"faults":[{"endpoint":"lm/status","action":"delay","delayMs":6000,"times":1}]})", {}});
    auto w = Open();
    PermissiveOn(*w);
    // Both hosts point at the simulator's ports on 127.0.0.1.
    w->edHost->setText(QString("http://127.0.0.1:%1").arg(sim.ApiPort()));
    w->edLMHost->setText(QString("http://127.0.0.1:%1").arg(sim.LmPort()));
    w->edLMLogin->setText("admin");
    w->edLMPassword->setText("admin");

    door.ExpectMessage(MessageButton::Ok);
    // The API check answers with an information box that lists the CDN hosts.
    w->btnCheckAPI->click();
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].kind, MessageKind::Information);
    EXPECT_TRUE(door.Boxes()[0].text.startsWith("Информация по CDN-площадкам.\r\n1.  "))
        << door.Boxes()[0].text.toStdString();

    // The module's first answer is late: the check gives up within its budget while timers go on.
    int ticks = 0;
    // A 100 ms timer that only counts ticks, to show whether the event loop kept running while the
    // check waited.
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&ticks] { ++ticks; });
    clock.start(100);
    QElapsedTimer timer;
    timer.start();
    door.ExpectMessage(MessageButton::Ok);
    w->btnCheckLM->click();
    // The check returns before the 6000 ms reply arrives, with margin under 5900 ms.
    EXPECT_LT(timer.elapsed(), 5900);
    // At least 10 ticks of 100 ms means the loop ran for at least about one second during the
    // wait.
    EXPECT_GE(ticks, 10) << "the event loop turned during the check";
    ASSERT_EQ(door.Boxes().size(), 2u);
    EXPECT_EQ(door.Boxes()[1].kind, MessageKind::Error);
    EXPECT_TRUE(
        door.Boxes()[1].text.startsWith("Ошибка при выполнении запроса.\r\nУбедитесь, что программа"));

    door.ExpectMessage(MessageButton::Ok);
    // The delay was for one request only, so the second check gets the module's status.
    w->btnCheckLM->click();
    ASSERT_EQ(door.Boxes().size(), 3u);
    EXPECT_EQ(door.Boxes()[2].kind, MessageKind::Information);
    EXPECT_TRUE(door.Boxes()[2].text.startsWith("Версия ПО 'Локальный модуль':  2.0.0\r\nСтатус:    ready\r\n"
                                                "Время последней синхронизации(UTM):   "))
        << door.Boxes()[2].text.toStdString();
    // No recorded request contains the login and password joined as plain text.
    for (const json& r : sim.Requests())
        EXPECT_EQ(r.dump().find("admin:admin"), std::string::npos)
            << "credentials go only as Basic authorization";
}

// The scale check uses the protocol, port and speed typed into the window, not stored ones. It
// connects the shared link and shows the weight read.
TEST_F(OptionsWindow, TheScaleCheckConnectsTheScaleWithTheTypedValues) {
    // The simulator reports 1234, which the window shows as 1.234 кг.
    orkal::testing::ScaleSimulator scale({"--weight", "1234"});
    scales::ScaleLinkState link;
    auto w = Open(&link);
    w->cmbScaleProtocol->setCurrentIndex(0);
    w->cmbScalePort->setEditText(QString::fromStdString(scale.DevicePath()));
    w->cmbScaleBaudRate->setEditText("9600");
    // A successful check leaves the link connected on the simulator's device path and raises no
    // message box.
    w->btnScaleCheck->click();
    EXPECT_EQ(w->lblScaleResult->text(), " Есть соединение. Вес 1.234 кг");
    EXPECT_TRUE(link.ScaleConnected());
    EXPECT_EQ(link.Port(), QString::fromStdString(scale.DevicePath()));
    EXPECT_TRUE(door.Boxes().empty());

    // A plain file is no serial port: a clear message, and the scale is no longer connected.
    w->cmbScalePort->setEditText(tmp.File("not-a-port"));
    // An empty regular file is created at the typed path, so the open succeeds but setting up the
    // port fails.
    QFile plain(tmp.File("not-a-port"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    door.ExpectMessage(MessageButton::Ok);
    w->btnScaleCheck->click();
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].kind, MessageKind::Error);
    EXPECT_EQ(door.Boxes()[0].text, "Ошибка при настройке параметров порта.");
    // After the failed check, the link no longer reports a connected scale.
    EXPECT_FALSE(link.ScaleConnected());
}

} // namespace
