// The catalogue window and its side windows on a real database, offscreen, every box and dialog
// answered through the door.
#include "admin/GoodEditRules.h"
#include "admin/GoodPickLists.h"
#include "admin/GoodsListModel.h"
#include "admin/uGoodEdit.h"
#include "admin/uGoods.h"
#include "admin/uGroupEdit.h"
#include "admin/uGroupSelect.h"
#include "admin/uGroupSettings.h"
#include "db/GoodsEditorStore.h"
#include "db/GoodsNameIndex.h"
#include "db/GroupTree.h"
#include "support/DataModuleFixture.h"
#include "support/ScriptedResponder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace orkal;
using admin::TfmGoodEdit;
using admin::TfmGoods;
using orkal::testing::ScriptedResponder;
using platform::MessageButton;
using platform::MessageKind;

namespace {

// Only the filter timer and the background name index are waited on here, so five seconds is
// enough.
constexpr int kDeadlineMs = 5000;

class GoodsWindows : public orkal::testing::DataModuleFixture {
protected:
    void SetUp() override {
        DataModuleFixture::SetUp();
        // Молочное(1) ⊃ Сыры(2) ⊃ Твёрдые(3); Хлеб(4); goods at every level and one at the top.
        Group(1, "Молочное", 0);
        Group(2, "Сыры", 1);
        Group(3, "Твёрдые", 2);
        Group(4, "Хлеб", 0);
        Good(10, "Молоко 10% жирности", 1, "80.00");
        Good(11, "Молоко 100 г", 1, "50.00");
        Good(12, "Сыр российский", 3, "600.00");
        Good(13, "Батон", 4, "45.00");
        Good(14, "Пакет", 0, "5.00");
        // Good 15 has the same name as good 10 at a lower price, so sorting by name then price
        // puts 15 before 10.
        Good(15, "Молоко 10% жирности", 1, "9.50");
        // This barcode belongs to good 13. The editor test later tries to give it to good 11 and
        // is refused.
        Exec("INSERT INTO GOODS_BARCODE (GOOD_ID, GOOD_BARCODE, BARCODE_COEFF) VALUES (13, '4600000000130', "
             "'1')");
        // Every good refers to country 643, which the list shows as "РОССИЯ".
        Exec("INSERT INTO COUNTRIES (COUNTRY_CODE, COUNTRY_NAME) VALUES ('643', 'РОССИЯ')");
    }

    void Group(int id, const QString& name, int parent) {
        Exec("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD, GOOD_PARENTGROUP) VALUES (?, ?, 0, ?)",
             {id, name, parent});
    }
    // Every good gets the same type, tax, unit and country, so only the name, price and group tell
    // goods apart.
    void Good(int id, const QString& name, int parent, const QString& price) {
        Exec("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_ISGOOD, GOOD_PARENTGROUP, GOOD_TYPE, "
             "GOOD_NALOG, GOOD_EDIZM, GOOD_EDIZM_FFD, GOOD_W, GOOD_COUNTRY_CODE) "
             "VALUES (?, ?, ?, 1, ?, 'Т', '1', 'шт', 0, 'нет', '643')",
             {id, name, price, parent});
    }

    // No name index is set in this context, so the whole catalogue is listed as soon as the window
    // opens, as the first test shows.
    std::unique_ptr<TfmGoods> Open() {
        TfmGoods::Context context;
        context.main = &module->Main();
        context.set2 = &module->Set2();
        context.countries = module->Settings().ConnectParams();
        auto window = std::make_unique<TfmGoods>(context);
        window->show();
        return window;
    }

    // The goods' codes are returned in the model's row order.
    static std::vector<int> Listed(TfmGoods& w) { return w.Model().Ids(); }

    // Types the filter text and waits for the timer's run.
    static void TypeFilter(TfmGoods& w, const QString& text) {
        // Setting the text only starts the timer. The list changes when the timer fires, which is
        // why the helper waits for the timer to stop.
        w.edFilterText->setText(text);
        EXPECT_TRUE(w.filterTimer.isActive());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.filterTimer.isActive(); }, kDeadlineMs));
    }

    static void Choose(QComboBox* list, int number) {
        // The entry is found by its number rather than by its position. A number absent from the
        // list leaves index -1 and fails the helper.
        list->setCurrentIndex(admin::FindNumber(list, number));
        ASSERT_GE(list->currentIndex(), 0) << list->objectName().toStdString() << " " << number;
    }

    // Rows are added until there are enough for the codes, but extra rows are never removed, so
    // the grid can end up longer than the list.
    static void SetBarcodes(TfmGoodEdit& e, const QStringList& codes) {
        while (e.sgBarcodeGrid->rowCount() < codes.size())
            e.btnAddBarcode->click();
        for (int i = 0; i < codes.size(); ++i)
            e.sgBarcodeGrid->item(i, 0)->setText(codes[i]);
    }

    // The index counts every box recorded since the responder was created or last cleared.
    void ExpectBox(std::size_t index, MessageKind kind, const QString& text) {
        ASSERT_GT(door.Boxes().size(), index);
        EXPECT_EQ(door.Boxes()[index].kind, kind);
        EXPECT_EQ(door.Boxes()[index].text, text);
    }

    QString Stored(const QString& sql, const std::vector<platform::DbParam>& params = {}) {
        return Scalar(sql, params);
    }

    // Saves a picture for the record when a folder is named.
    static void Shot(QWidget& w, const char* name) {
        const QString folder = qEnvironmentVariable("ORKAL_SHOTS_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        EXPECT_TRUE(w.grab().save(folder + "/" + name));
    }

    // One responder serves the whole test and records boxes in order, so box indexes accumulate
    // until ClearRecord is called.
    ScriptedResponder door;
};

TEST_F(GoodsWindows, OpensOnTheWholeCatalogueByNameThenPriceWithTheFirstGoodsGroupInRed) {
    auto w = Open();
    EXPECT_EQ(w->windowTitle(), "Номенклатура");
    EXPECT_EQ(w->gbFilter->title(), "  Фильтр по наименованию  ");
    EXPECT_TRUE(w->chAllBase->isChecked());
    EXPECT_TRUE(w->rbContains->isChecked());
    QTreeWidgetItem* root = w->TreeView1->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "Номенклатура");
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(w->TreeView1->currentItem(), root);

    // Sorting by name then price gives Батон, then the two same-named goods (9.50 before 80.00),
    // then "Молоко 100 г", "Пакет" and "Сыр российский".
    EXPECT_EQ(Listed(*w), (std::vector<int>{13, 15, 10, 11, 14, 12}));
    QStringList headers;
    for (int c = 0; c < w->Model().columnCount(); ++c)
        headers << w->Model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(headers, (QStringList{"Код", "Наименование", "Цена", "Ед.изм.", "Страна пр-ва", "Вес."}));
    // Row 1 is good 15, and column 4 shows its country's name looked up from COUNTRIES.
    EXPECT_EQ(w->Model().data(w->Model().index(1, 4), Qt::DisplayRole).toString(), "РОССИЯ");
    // The first row, good 13, becomes current, so its group 4 is the node painted red.
    EXPECT_EQ(w->CurrentGoodId(), 13);
    EXPECT_EQ(w->HighlightedNode(), w->NodeOf(4));
    EXPECT_EQ(w->NodeOf(4)->foreground(0).color(), QColor(Qt::red));

    // Moving the cursor moves the red mark to the new good's group, and only there.
    w->SelectGood(12);
    EXPECT_EQ(w->HighlightedNode(), w->NodeOf(3));
    EXPECT_NE(w->NodeOf(4)->foreground(0).color(), QColor(Qt::red));
    // The wheel moves one row.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w->DBGridGoods->viewport(), &wheel);
    EXPECT_EQ(w->CurrentGoodId(), 14);
}

TEST_F(GoodsWindows, BeforeTheNameIndexArrivesTheWholeCatalogueWaitsAndFillsWhenItComes) {
    // The index does not load until Start is called, so the window first sees it still missing.
    db::GoodsNameIndex index(module->Settings().ConnectParams(),
                             db::GoodsNameIndex::Options{std::chrono::milliseconds(50)});
    TfmGoods::Context context;
    context.main = &module->Main();
    context.set2 = &module->Set2();
    context.countries = module->Settings().ConnectParams();
    context.nameIndex = &index;
    {
        // A window closed before the index came is not told of it.
        TfmGoods closed(context);
        closed.show();
    }
    TfmGoods w(context);
    w.show();
    EXPECT_TRUE(w.pnlListLoading->isVisible());
    EXPECT_TRUE(Listed(w).empty());
    // A group or a text narrows the list enough for the database to answer at once.
    w.TreeView1->setCurrentItem(w.NodeOf(1));
    // A single group lists only its own goods straight away, without waiting for the index.
    EXPECT_EQ(Listed(w), (std::vector<int>{15, 10, 11}));
    w.chAllBase->setChecked(true);
    EXPECT_TRUE(Listed(w).empty());
    TypeFilter(w, "сыр");
    // The text "сыр" matches "Сыр российский" regardless of case, and it is answered at once
    // without the index.
    EXPECT_EQ(Listed(w), std::vector<int>{12});
    w.btnFilterClear->click();
    EXPECT_TRUE(Listed(w).empty());

    index.Start();
    // Once the index arrives, the list fills with the whole catalogue in the same order as without
    // an index, and the first good is current.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Listed(w).empty(); }, kDeadlineMs));
    EXPECT_FALSE(w.pnlListLoading->isVisible());
    EXPECT_EQ(Listed(w), (std::vector<int>{13, 15, 10, 11, 14, 12}));
    EXPECT_EQ(w.CurrentGoodId(), 13);
    EXPECT_EQ(w.HighlightedNode(), w.NodeOf(4));
}

TEST_F(GoodsWindows, TreeCheckBoxRadioButtonsAndTimedTextFilterTheList) {
    auto w = Open();
    // Choosing a group clears the whole-catalogue box.
    w->TreeView1->setCurrentItem(w->NodeOf(1));
    EXPECT_FALSE(w->chAllBase->isChecked());
    EXPECT_EQ(Listed(*w), (std::vector<int>{15, 10, 11}));
    // With a single group listed, no node is painted red.
    EXPECT_EQ(w->HighlightedNode(), nullptr); // red only over the whole catalogue

    w->TreeView1->setCurrentItem(w->NodeOf(0));
    // Only good 14 sits directly under the root. Likewise, group 1 lists 15, 10 and 11 but not
    // good 12 in its subgroup.
    EXPECT_EQ(Listed(*w), std::vector<int>{14}) << "the root alone lists the top level";

    w->TreeView1->setCurrentItem(w->NodeOf(1));
    TypeFilter(*w, "10%");
    // Had "%" worked as a wildcard, "Молоко 100 г" (code 11) would match as well, but only the two
    // names containing "10%" appear.
    EXPECT_EQ(Listed(*w), (std::vector<int>{15, 10})) << "10% is taken literally";
    w->rbBeginsWith->setChecked(true);
    EXPECT_TRUE(Listed(*w).empty());
    // A lowercase prefix still matches all three "Молоко" goods, so the prefix match ignores case.
    TypeFilter(*w, "молоко 1");
    EXPECT_EQ(Listed(*w).size(), 3u);

    w->chAllBase->setChecked(true);
    EXPECT_EQ(w->TreeView1->currentItem(), w->NodeOf(0));
    // The begins-with choice still holds, so "с" matches only "Сыр российский", even though
    // "жирности" contains the letter. The red mark then follows good 12 to group 3.
    TypeFilter(*w, "с");
    EXPECT_EQ(Listed(*w), std::vector<int>{12});
    EXPECT_EQ(w->HighlightedNode(), w->NodeOf(3));
    Shot(*w, "goods_filtered.png");

    w->btnFilterClear->click();
    EXPECT_EQ(w->edFilterText->text(), "");
    EXPECT_FALSE(w->filterTimer.isActive());
    // Clearing the filter stops any pending timer and lists all six goods again.
    EXPECT_EQ(Listed(*w).size(), 6u);
}

TEST_F(GoodsWindows, AddingAGoodWithTwoBarcodesStoresItAndMovesToIt) {
    auto w = Open();
    // The tree's current group, Сыры, becomes the new good's parent.
    w->TreeView1->setCurrentItem(w->NodeOf(2));
    door.ExpectDialog([&](QDialog& d) {
        auto& e = dynamic_cast<TfmGoodEdit&>(d);
        d.show();
        EXPECT_EQ(d.windowTitle(), "Добавить номенклатуру");
        // The new code is 16, one past the fixture's highest code, 15, and the field is locked.
        EXPECT_EQ(e.edGoodID->text(), "16");
        EXPECT_FALSE(e.edGoodID->isEnabled());
        EXPECT_EQ(e.edParentGroup->text(), "Сыры");
        // Every list starts with no choice, so the cashier must pick each one.
        for (QComboBox* list : {e.cmbGoodType, e.cmbEdIzm, e.cmbNalog, e.cmbMarkingType})
            EXPECT_EQ(list->currentIndex(), -1) << list->objectName().toStdString();
        EXPECT_EQ(e.cmbGoodType->count(), 4);
        EXPECT_EQ(e.cmbNalog->count(), 12);
        EXPECT_EQ(e.cmbMarkingType->itemText(0), "немаркированный товар");
        EXPECT_FALSE(e.edPackCount->isVisibleTo(&e));
        EXPECT_EQ(e.sgBarcodeGrid->rowCount(), 1);
        EXPECT_EQ(e.gbBarcodes->title(), "Штрихкоды (EAN-8, EAN-13)");

        e.edGoodName->setText("Сыр 'Гауда' 45%_");
        Choose(e.cmbGoodType, 1);
        Choose(e.cmbEdIzm, 11);
        Choose(e.cmbNalog, 2);
        // Letters and the minus sign are dropped while typing. The comma-separated "512,5" is
        // stored as 512.50.
        QTest::keyClicks(e.edGoodPrice, "a-512,5e"); // only digits and separators get through
        EXPECT_EQ(e.edGoodPrice->text(), "512,5");
        // The spaces and line break around the codes are trimmed. "00000" does not reach the
        // database, and the two valid codes are stored.
        SetBarcodes(e, {" 4600000000161\n", "00000", "2000000000169 "});
        door.ExpectMessage(MessageButton::Yes); // "Сохранить данные?"
        e.btnOk->click();
        return d.result();
    });
    // Insert adds a good wherever the focus is (the process test clicks "ДОБАВИТЬ").
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->TreeView1->setFocus();
    QTest::keyClick(w->TreeView1, Qt::Key_Insert);
    ExpectBox(0, MessageKind::Question, admin::text::kAskSave);
    // The unit numbered 11 is stored with the text "кг" next to its number. The parent is group 2.
    EXPECT_EQ(
        Stored("SELECT GOOD_NAME || '|' || GOOD_PRICE || '|' || GOOD_TYPE || '|' || GOOD_EDIZM || '|' || "
               "GOOD_EDIZM_FFD || '|' || GOOD_NALOG || '|' || GOOD_PARENTGROUP || '|' || GOOD_W FROM GOODS "
               "WHERE GOOD_ID = 16"),
        "Сыр 'Гауда' 45%_|512.50|Т|кг|11|2|2|нет");
    EXPECT_EQ(
        Stored("SELECT LIST(GOOD_BARCODE) FROM (SELECT GOOD_BARCODE FROM GOODS_BARCODE WHERE GOOD_ID = 16 "
               "ORDER BY 1)"),
        "2000000000169,4600000000161");
    // After saving, the tree stays on the group and the list cursor moves to the new good.
    EXPECT_EQ(w->TreeView1->currentItem(), w->NodeOf(2));
    EXPECT_EQ(w->CurrentGoodId(), 16);
}

TEST_F(GoodsWindows, EditorRefusesInOrderAndAsksAboutPackCountAndTheFilter) {
    auto w = Open();
    // The filter "молоко" is active, so renaming the good to "Кефир" later moves it outside the
    // filter and triggers the extra question.
    TypeFilter(*w, "молоко");
    w->SelectGood(11);
    // The barcode is added after the window has opened but before the editor, so the editor reads
    // it from the database.
    Exec(
        "INSERT INTO GOODS_BARCODE (GOOD_ID, GOOD_BARCODE, BARCODE_COEFF) VALUES (11, '4600000000116', '1')");
    door.ExpectDialog([&](QDialog& d) {
        auto& e = dynamic_cast<TfmGoodEdit&>(d);
        d.show();
        EXPECT_EQ(d.windowTitle(), "Редактировать номенклатуру");
        EXPECT_EQ(e.edGoodID->text(), "11");
        EXPECT_EQ(e.edParentGroup->text(), "Молочное");
        EXPECT_EQ(e.edCountry->text(), "(643) РОССИЯ");
        EXPECT_EQ(e.edGoodPrice->text(), "50.00");
        // The fixture's unit number 0 and tax "1" are chosen by their numbers.
        EXPECT_EQ(e.cmbEdIzm->currentData(admin::kNumberRole).toInt(), 0);
        EXPECT_EQ(e.cmbNalog->currentData(admin::kNumberRole).toInt(), 1);
        EXPECT_EQ(e.sgBarcodeGrid->rowCount(), 1);
        EXPECT_EQ(e.sgBarcodeGrid->item(0, 0)->text(), "4600000000116");

        // The label's double click frees the code for one edit.
        QTest::mouseDClick(e.lblGoodID, Qt::LeftButton);
        EXPECT_TRUE(e.edGoodID->isEnabled());
        struct Step {
            std::function<void()> change;
            QString message;
        };
        // Each step clears the previous refusal and brings in the next one. Each box therefore
        // shows that every check before it passed: a zero code, a barcode owned by good 13, a
        // price with three decimals, marking type 4 with type 3, and a 10,000-character name.
        const Step refusals[] = {
            {[&] { e.edGoodID->setText("0"); }, admin::text::kBadId},
            {[&] {
                 e.edGoodID->setText("11");
                 SetBarcodes(e, {"4600000000116", "4600000000130"});
             },
             " Штрих-код 4600000000130 уже назначен другому товару:     \r\n  код 13    Батон    "},
            {[&] {
                 SetBarcodes(e, {"4600000000116", ""});
                 e.edGoodPrice->setText("12.345");
             },
             admin::text::kBadPrice},
            {[&] {
                 e.edGoodPrice->setText("55");
                 Choose(e.cmbMarkingType, 4);
                 Choose(e.cmbGoodType, 3); // работа
             },
             admin::text::kBadMarkedKind},
            {[&] {
                 Choose(e.cmbGoodType, 2);
                 e.edGoodName->setText(QString(10000, QChar(u'Ж')));
             },
             admin::text::kNameTooLong},
        };
        std::size_t shown = 0;
        for (const Step& s : refusals) {
            s.change();
            door.ExpectMessage(MessageButton::Ok);
            e.btnOk->click();
            ExpectBox(shown++, MessageKind::Warning, s.message);
            EXPECT_TRUE(e.isVisible());
        }
        // After the barcode refusal, the grid's cursor moved to row 1, which holds the taken code.
        EXPECT_EQ(e.sgBarcodeGrid->currentRow(), 1) << "the cursor went to the taken barcode";

        // A marked piece good sold in fractions: the pack count appears and is asked about.
        e.edGoodName->setText("Молоко");
        // With a marking type chosen and the weight box checked, the pack-count field appears, and
        // the barcode box changes its wording.
        e.chW->setChecked(true);
        EXPECT_TRUE(e.edPackCount->isVisibleTo(&e));
        EXPECT_EQ(e.gbBarcodes->title(), "ШК EAN-8, EAN-13/Коды весового товара");
        EXPECT_EQ(e.btnAddBarcode->toolTip(), "Добавить 'ШК/код весового товара'");
        // "Cancel" on the pack-count question keeps the editor open without saving.
        door.ExpectMessage(MessageButton::Cancel);
        e.btnOk->click();
        ExpectBox(shown++, MessageKind::Question, admin::text::kAskPackCount);
        EXPECT_TRUE(e.isVisible());

        e.edPackCount->setText("6");
        // "No" on the save question also leaves the editor open.
        door.ExpectMessage(MessageButton::No); // "Сохранить данные?"
        e.btnOk->click();
        ExpectBox(shown++, MessageKind::Question, admin::text::kAskSave);
        EXPECT_TRUE(e.isVisible());

        e.edGoodName->setText("Кефир");
        door.ExpectMessage(MessageButton::Yes);
        // Two "Yes" answers are needed: one to save, one to keep a good the filter will hide.
        door.ExpectMessage(MessageButton::Yes); // not shown under the filter: save anyway
        e.btnOk->click();
        ExpectBox(shown++, MessageKind::Question, admin::text::kAskSave);
        ExpectBox(shown++, MessageKind::Question, admin::text::kAskOutsideFilter);
        return d.result();
    });
    w->btnEdit->click();
    EXPECT_EQ(
        Stored("SELECT GOOD_NAME || '|' || GOOD_W || '|' || GOOD_MARKTYPE || '|' || GOOD_PACKCOUNT || '|' || "
               "GOOD_TYPE FROM GOODS WHERE GOOD_ID = 11"),
        "Кефир|да|4|6|АТ");
    // The emptied second barcode row is not stored.
    EXPECT_EQ(Stored("SELECT LIST(GOOD_BARCODE) FROM GOODS_BARCODE WHERE GOOD_ID = 11"), "4600000000116");
}

TEST_F(GoodsWindows, AMarkedGoodOpensWithItsMarkTypePackCountAndBarcodes) {
    // Marking type 2 is not in the editor's list, and good 10 also gets a pack count and two
    // barcodes.
    Exec("UPDATE GOODS SET GOOD_MARKTYPE = 2, GOOD_W = 'да', GOOD_PACKCOUNT = 12, GOOD_TYPE = 'АТ' WHERE "
         "GOOD_ID = 10");
    Exec(
        "INSERT INTO GOODS_BARCODE (GOOD_ID, GOOD_BARCODE, BARCODE_COEFF) VALUES (10, '4600000000109', '1')");
    Exec(
        "INSERT INTO GOODS_BARCODE (GOOD_ID, GOOD_BARCODE, BARCODE_COEFF) VALUES (10, '0004600000000', '1')");
    auto w = Open();
    w->SelectGood(10);
    door.ExpectDialog([&](QDialog& d) {
        auto& e = dynamic_cast<TfmGoodEdit&>(d);
        d.show();
        // A type the list lacks is put in second place and chosen.
        EXPECT_EQ(e.cmbMarkingType->currentIndex(), 1);
        EXPECT_EQ(e.cmbMarkingType->currentData(admin::kNumberRole).toInt(), 2);
        EXPECT_FALSE(e.cmbMarkingType->currentText().isEmpty());
        EXPECT_EQ(e.cmbGoodType->currentData(admin::kStoredRole).toString(), "АТ");
        EXPECT_TRUE(e.chW->isChecked());
        EXPECT_TRUE(e.edPackCount->isVisibleTo(&e));
        EXPECT_EQ(e.edPackCount->text(), "12");
        EXPECT_EQ(e.sgBarcodeGrid->rowCount(), 2);
        EXPECT_EQ(e.sgBarcodeGrid->horizontalHeaderItem(0)->text(), "ШК/Код вес.товара");
        Shot(e, "good_edit_marked.png");
        // Deleting leaves one row, and the last row is only emptied.
        e.sgBarcodeGrid->setCurrentCell(0, 0);
        e.btnDelBarcode->click();
        e.btnDelBarcode->click();
        EXPECT_EQ(e.sgBarcodeGrid->rowCount(), 1);
        EXPECT_EQ(e.sgBarcodeGrid->item(0, 0)->text(), "");
        // Rejecting the editor saves nothing.
        return int(QDialog::Rejected);
    });
    w->btnEdit->click();
}

TEST_F(GoodsWindows, CopyKeepsFieldsButNotBarcodesAndDeleteKeepsThePlace) {
    auto w = Open();
    w->SelectGood(13); // Батон, group Хлеб
    door.ExpectDialog([&](QDialog& d) {
        auto& e = dynamic_cast<TfmGoodEdit&>(d);
        d.show();
        EXPECT_EQ(d.windowTitle(), "Добавить номенклатуру");
        // A copy gets the next free code and keeps the name and group, but its barcode grid holds
        // a single empty row.
        EXPECT_EQ(e.edGoodID->text(), "16");
        EXPECT_EQ(e.edGoodName->text(), "Батон");
        EXPECT_EQ(e.edParentGroup->text(), "Хлеб");
        EXPECT_EQ(e.sgBarcodeGrid->rowCount(), 1);
        EXPECT_EQ(e.sgBarcodeGrid->item(0, 0)->text(), "");
        e.edGoodName->setText("Батон нарезной");
        door.ExpectMessage(MessageButton::Yes);
        e.btnOk->click();
        return d.result();
    });
    w->btnAddCopy->click();
    // Parent "4" joined with price "45.00" gives "445.00", so the copy kept both its group and its
    // price.
    EXPECT_EQ(Stored("SELECT GOOD_PARENTGROUP || GOOD_PRICE FROM GOODS WHERE GOOD_ID = 16"), "445.00");
    EXPECT_EQ(w->CurrentGoodId(), 16);

    // Deleting the third row puts the cursor on the second.
    ASSERT_EQ(Listed(*w)[2], 15);
    w->SelectGood(15);
    door.ExpectMessage(MessageButton::No);
    w->btnDelete->click();
    // Box 0 was the save question of the copy, so the delete question is box 1.
    ExpectBox(1, MessageKind::Question, "Удалить позицию  \n\r\"Молоко 10% жирности\" ?        ");
    EXPECT_EQ(Listed(*w).size(), 7u);
    door.ExpectMessage(MessageButton::Yes);
    w->btnDelete->click();
    EXPECT_EQ(Listed(*w).size(), 6u);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM GOODS WHERE GOOD_ID = 15"), "0");
    // The deleted row was row 2, and the cursor lands on row 1.
    EXPECT_EQ(w->CurrentRow(), 1);
}

TEST_F(GoodsWindows, GroupsAreCreatedRenamedAndDeletedOnlyWhenEmpty) {
    auto w = Open();
    w->TreeView1->setCurrentItem(w->NodeOf(1));
    w->NodeOf(1)->setExpanded(true);
    door.ExpectDialog([&](QDialog& d) {
        auto& e = dynamic_cast<admin::TfmGroupEdit&>(d);
        EXPECT_EQ(d.windowTitle(), "Новая группа");
        // The new group gets code 16, and its parent is the current group, Молочное.
        EXPECT_EQ(e.edGroupID->text(), "16");
        EXPECT_FALSE(e.edGroupID->isEnabled());
        EXPECT_EQ(e.edParentGroup->text(), "Молочное");
        door.ExpectMessage(MessageButton::Ok);
        // A name of blanks is refused. The next name is stored with its surrounding spaces
        // trimmed.
        e.edGroupName->setText("   ");
        e.btnOk->click();
        ExpectBox(0, MessageKind::Warning, admin::text::kGroupNoNewName);
        e.edGroupName->setText("  Йогурты  ");
        e.btnOk->click();
        return d.result();
    });
    w->btnGroupAdd->click();
    ASSERT_NE(w->NodeOf(16), nullptr);
    EXPECT_EQ(w->NodeOf(16)->text(0), "Йогурты");
    EXPECT_EQ(w->TreeView1->currentItem(), w->NodeOf(16));
    EXPECT_EQ(w->NodeOf(16)->parent(), w->NodeOf(1));

    door.ExpectDialog([&](QDialog& d) {
        auto& e = dynamic_cast<admin::TfmGroupEdit&>(d);
        EXPECT_EQ(d.windowTitle(), "Изменить группу");
        EXPECT_EQ(e.lblName->text(), "Название группы:");
        EXPECT_EQ(e.edGroupName->text(), "Йогурты");
        e.edGroupName->setText("Йогурты и кефиры");
        e.btnOk->click();
        return d.result();
    });
    w->btnGroupEdit->click();
    EXPECT_EQ(w->NodeOf(16)->text(0), "Йогурты и кефиры");

    // A group holding goods stays; an empty one goes and its parent is selected.
    w->TreeView1->setCurrentItem(w->NodeOf(4));
    door.ExpectMessage(MessageButton::Yes);
    door.ExpectMessage(MessageButton::Ok);
    w->btnGroupDelete->click();
    ExpectBox(1, MessageKind::Question, "Вы желаете удалить группу 'Хлеб' ?    ");
    ExpectBox(2, MessageKind::Warning, admin::GroupNotEmptyText("Хлеб"));
    EXPECT_NE(w->NodeOf(4), nullptr);

    // Group 16 holds nothing, so it is removed. Its parent becomes current and stays expanded.
    w->TreeView1->setCurrentItem(w->NodeOf(16));
    door.ExpectMessage(MessageButton::Yes);
    w->btnGroupDelete->click();
    EXPECT_EQ(w->NodeOf(16), nullptr);
    EXPECT_EQ(w->TreeView1->currentItem(), w->NodeOf(1));
    EXPECT_TRUE(w->NodeOf(1)->isExpanded());
}

TEST_F(GoodsWindows, DraggedGoodsAndGroupsMoveButNeverIntoTheirOwnSubtree) {
    auto w = Open();
    w->NodeOf(1)->setExpanded(true);
    w->NodeOf(2)->setExpanded(true);
    w->SelectGood(14);
    // A good can be dropped on a group and then back on the root, which stores parent 0.
    EXPECT_TRUE(w->DropGood(14, w->NodeOf(4)));
    EXPECT_EQ(Stored("SELECT GOOD_PARENTGROUP FROM GOODS WHERE GOOD_ID = 14"), "4");
    EXPECT_EQ(w->CurrentGoodId(), 14);
    EXPECT_EQ(w->HighlightedNode(), w->NodeOf(4));
    EXPECT_TRUE(w->DropGood(14, w->NodeOf(0)));
    EXPECT_EQ(Stored("SELECT GOOD_PARENTGROUP FROM GOODS WHERE GOOD_ID = 14"), "0");

    struct Case {
        int group, target;
        bool moved;
    };
    // Group 1 cannot go into its grandchild 3 or into itself, and group 2 cannot go into its child
    // 3. Once 3 has moved under 4, it is no longer below 1, so 1 can go into 3. The final parents
    // are 1>3, 2>1, 3>4 and 4>0.
    const Case cases[] = {{1, 3, false}, {1, 1, false}, {2, 3, false}, {3, 4, true}, {1, 3, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(w->DropGroup(w->NodeOf(c.group), w->NodeOf(c.target)), c.moved)
            << c.group << "→" << c.target;
        if (c.moved) {
            EXPECT_EQ(w->NodeOf(c.group)->parent(), w->NodeOf(c.target));
            EXPECT_EQ(w->TreeView1->currentItem(), w->NodeOf(c.group));
        }
    }
    EXPECT_EQ(
        Stored("SELECT LIST(GOOD_ID || '>' || GOOD_PARENTGROUP) FROM (SELECT * FROM GOODS WHERE GOOD_ISGOOD "
               "= 0 ORDER BY GOOD_ID)"),
        "1>3,2>1,3>4,4>0");
    EXPECT_FALSE(w->DropGroup(w->NodeOf(0), w->NodeOf(4))) << "the root is never dragged";
    // Refused drops show no box.
    EXPECT_TRUE(door.Boxes().empty());
}

TEST_F(GoodsWindows, GroupChooserRefusesTheGroupAndItsSubgroups) {
    struct Case {
        int chosen;
        bool doubleClick;
        QString message; // empty: accepted
    };
    const Case cases[] = {
        {1, false, admin::text::kGroupSelf},
        {1, true, admin::text::kGroupSelfByDoubleClick},
        {3, false, admin::GroupInsideText("Твёрдые", "Молочное")},
        {4, false, ""},
        {0, false, ""},
    };
    for (const Case& c : cases) {
        // The cases show that group 1 and its subgroup 3 are refused, while group 4 and the root
        // are accepted.
        admin::TfmGroupSelect chooser(module->Set2(), 0, 1, "Молочное");
        EXPECT_EQ(chooser.windowTitle(), "Выбор группы");
        QTreeWidgetItem* node = nullptr;
        for (QTreeWidgetItemIterator it(chooser.TreeView1); *it; ++it)
            if (((*it)->parent() ? db::GroupIdOf(*it) : 0) == c.chosen)
                node = *it;
        ASSERT_NE(node, nullptr);
        chooser.TreeView1->setCurrentItem(node);
        // The record is cleared for each case, so any refusal is box 0.
        door.ClearRecord();
        if (!c.message.isEmpty())
            door.ExpectMessage(MessageButton::Ok);
        chooser.Choose(c.doubleClick);
        if (c.message.isEmpty()) {
            EXPECT_EQ(chooser.result(), QDialog::Accepted);
            EXPECT_EQ(chooser.ChosenId(), c.chosen);
            // Choosing the root gives an empty name.
            EXPECT_EQ(chooser.ChosenName(), c.chosen ? node->text(0) : QString());
        } else {
            ExpectBox(0, MessageKind::Warning, c.message);
        }
    }
}

TEST_F(GoodsWindows, GroupOperationsChangeEveryGoodBelowTheGroupAfterTheQuestion) {
    auto w = Open();
    w->TreeView1->setCurrentItem(w->NodeOf(1));
    const auto run = [&](MessageButton answer) {
        door.ExpectDialog([&, answer](QDialog& d) {
            auto& s = dynamic_cast<admin::TfmGroupSettings&>(d);
            EXPECT_EQ(d.windowTitle(), "Параметры для всех товаров в группе");
            EXPECT_EQ(s.lblInfo->text(), admin::GroupWideExplanation("Молочное"));
            EXPECT_FALSE(s.cmbNalog->isEnabled());
            // With no box checked, OK asks nothing, and the tax list stays disabled until its box
            // is checked.
            s.btnOk->click(); // nothing chosen: nothing asked
            EXPECT_TRUE(door.Boxes().empty());
            s.chNalog->setChecked(true);
            Choose(s.cmbNalog, 5);
            s.chEdIzm->setChecked(true);
            Choose(s.cmbEdIzm, 41);
            door.ExpectMessage(answer);
            // Only the "Yes" answer is followed by the box reporting that the change is done.
            if (answer == MessageButton::Yes)
                door.ExpectMessage(MessageButton::Ok);
            s.btnOk->click();
            return d.result();
        });
        w->GroupOperations();
    };
    run(MessageButton::Cancel);
    // "Cancel" leaves every good unchanged.
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM GOODS WHERE GOOD_NALOG = '5'"), "0");
    door.ClearRecord();
    run(MessageButton::Yes);
    admin::GroupWideChoice choice;
    choice.vatText = "НДС 0%";
    choice.unitText = "л";
    // The question names tax number 5 as "НДС 0%" and unit 41 as "л".
    ExpectBox(0, MessageKind::Question, admin::GroupWideQuestion("Молочное", choice));
    ExpectBox(1, MessageKind::Information, admin::text::kGroupWideDone);
    // Goods 10, 11 and 15 in group 1 and good 12 two levels down all change. Good 13 in Хлеб and
    // good 14 at the top do not.
    EXPECT_EQ(
        Stored("SELECT LIST(GOOD_ID) FROM (SELECT GOOD_ID FROM GOODS WHERE GOOD_NALOG = '5' AND GOOD_EDIZM = "
               "'л' AND GOOD_EDIZM_FFD = 41 ORDER BY GOOD_ID)"),
        "10,11,12,15");
}

TEST_F(GoodsWindows, WeightPrefixesAreShownJoinedAndSavedSplit) {
    Exec("INSERT INTO BARCODE_WEIGHT_PREFIX (PREF) VALUES (28)");
    Exec("INSERT INTO BARCODE_WEIGHT_PREFIX (PREF) VALUES (21)");
    admin::TfmGoodsOtherSettings s(module->Main());
    EXPECT_EQ(s.windowTitle(), "Дополнительные установки");
    // The stored prefixes are shown sorted and joined with ";".
    EXPECT_EQ(s.edWeightPrefix->text(), "21;28");
    // Commas, spaces, an empty item and a non-number are mixed in the new text.
    s.edWeightPrefix->setText("22, 23 24;;x");
    door.ExpectMessage(MessageButton::No);
    // "No" keeps the stored prefixes as they were.
    s.btnSet->click();
    EXPECT_EQ(Stored("SELECT LIST(PREF) FROM (SELECT PREF FROM BARCODE_WEIGHT_PREFIX ORDER BY PREF)"),
              "21,28");
    door.ExpectMessage(MessageButton::Yes);
    s.btnSet->click();
    // After "Yes", 21 and 28 are replaced, and the stored set holds 0, 22, 23 and 24.
    EXPECT_EQ(Stored("SELECT LIST(PREF) FROM (SELECT PREF FROM BARCODE_WEIGHT_PREFIX ORDER BY PREF)"),
              "0,22,23,24");
}

} // namespace
