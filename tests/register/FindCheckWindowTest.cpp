// The receipt search window offscreen on a real database: its controls and their enabling rules,
// the search as typed, the line list following the receipt, the wheel, and the goods cheque copy
// rendered to a PDF, with the receipt numbered by the first printed copy only.
#include "db/ReceiptStore.h"
#include "db/UpgradeSchema.h"
#include "register/GoodsCheque.h"
#include "register/uFindCheck.h"
#include "reports/PdfText.h"
#include "support/DataModuleFixture.h"
#include "support/ScriptedResponder.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QWheelEvent>

namespace orkal::kkt {
namespace {

using orkal::testing::ScriptedResponder;

// Base price and price are the same, the kind is "1", the VAT rate is 1 and the unit defaults to
// 0.
db::DocumentLine Line(const QString& name, const QString& price, const QString& quantity, int unit = 0) {
    db::DocumentLine l;
    l.name = name;
    l.kind = "1";
    l.basePrice = price;
    l.price = price;
    l.quantity = quantity;
    l.unit = unit;
    l.vatRate = 1;
    return l;
}

class FindCheckWindow : public orkal::testing::DataModuleFixture {
protected:
    // Every test starts on an upgraded schema with exactly one settings row: prefix 'А' and
    // counter 41. The printing tests expect 41 as the first number they hand out.
    void SetUp() override {
        DataModuleFixture::SetUp();
        ASSERT_TRUE(db::UpgradeSchema(*module));
        // The table is emptied first, so the later scalar reads of GC_NUMBER, which have no WHERE,
        // see only this row.
        Exec("DELETE FROM GOODSCHECK_SETTINGS");
        Exec("INSERT INTO GOODSCHECK_SETTINGS (HEAD_ROW1, HEAD_ROW2, HEAD_ADDRESS, GC_NUMBERPREF, GC_NUMBER) "
             "VALUES ('ООО «Ромашка»', 'ИНН 7701234567', 'г. Москва, ул. Тверская, д. 1', 'А', 41)");
    }

    // Each call takes the next receipt number from m_number. Cash equals the sum and cashless is
    // zero. A buyer INN is stored only when a buyer name is given. The call returns the id that
    // WriteReceipt gives back.
    int Write(const QString& sign, int checkType, const QString& date, const QString& time,
              const QString& user, const std::vector<db::DocumentLine>& lines, const QString& sum = "339.05",
              std::optional<QString> buyer = std::nullopt) {
        db::DocumentHeader h;
        h.checkType = checkType;
        h.user = user;
        h.number = ++m_number;
        h.fiscalSign = sign;
        h.date = date;
        h.time = time;
        h.taxSystem = 2;
        h.sum = sum;
        h.cash = sum;
        h.cashless = "0.00";
        h.buyerName = buyer;
        h.buyerInn = buyer ? std::optional<QString>("7701234567") : std::nullopt;
        return db::WriteReceipt(module->Main(), h, lines, {});
    }

    // The operation type is read through a lambda that captures this. Changing m_operationType
    // after the window is built therefore changes what the next search sees, which the search test
    // relies on.
    std::unique_ptr<TfmFindCheck> Window(int operationType) {
        m_operationType = operationType;
        FindCheckContext c;
        c.params = module->Settings().ConnectParams();
        c.main = &module->Main();
        c.operationType = [this] { return m_operationType; };
        // The report project is found under ORKAL_BIN_DIR; the missing-layout test points it at a
        // file that does not exist.
        c.reportProject = qEnvironmentVariable("ORKAL_BIN_DIR") + "/reports/reports.rav";
        return std::make_unique<TfmFindCheck>(std::move(c));
    }

    static QString Cell(QTableView* grid, int row, int column) {
        // Reads the display text of a cell, so a value that is stored but shown blank compares as
        // "".
        return grid->model()->index(row, column).data().toString();
    }

    // Records every message box and print preview the window raises. Answers must be queued with
    // Expect… before the click that needs them.
    ScriptedResponder door;
    int m_operationType = 1;
    int m_number = 0;
};

// Checks the named controls, their texts and their initial states. The date pickers start on
// today, disabled, and follow CheckBox2. The buyer fields start empty, disabled, and follow
// CheckBox1.
TEST_F(FindCheckWindow, ControlsStartAsTheyShouldAndFollowTheirBoxes) {
    auto w = Window(1);
    EXPECT_EQ(w->windowTitle(), "Найти чек");
    for (const char* name : {"edFPDFind", "CheckBox2", "DateTimePicker1", "DateTimePicker2", "CheckBox1",
                             "LabeledEdit1", "LabeledEdit2", "btnFind", "Button1", "DBGrid1", "DBGrid2"})
        EXPECT_TRUE(w->findChild<QWidget*>(name)) << name;
    EXPECT_EQ(w->edFPDFind->toolTip(), "Фискальный признак документа");
    EXPECT_EQ(w->LabeledEdit2->toolTip(), "ИНН полностью");
    EXPECT_EQ(w->btnFind->text(), "НАЙТИ");
    EXPECT_EQ(w->Button1->text(), "ТОВАРНЫЙ ЧЕК");
    EXPECT_EQ(w->btnClose->text(), "ЗАКРЫТЬ");
    EXPECT_EQ(w->GroupBox3->title(), "ОТКРЫТЬ");
    EXPECT_EQ(w->btnOpenCheck->toolTip(), "Перенести данные выбранного чека в сетку");
    for (QLineEdit* e : {w->edFPDFind, w->LabeledEdit1, w->LabeledEdit2})
        EXPECT_EQ(e->contextMenuPolicy(), Qt::NoContextMenu);

    for (QDateEdit* p : {w->DateTimePicker1, w->DateTimePicker2}) {
        EXPECT_EQ(p->date(), QDate::currentDate());
        EXPECT_EQ(p->displayFormat(), "dd.MM.yyyy");
        EXPECT_FALSE(p->isEnabled());
    }
    EXPECT_FALSE(w->CheckBox2->isChecked());
    w->CheckBox2->setChecked(true);
    EXPECT_TRUE(w->DateTimePicker1->isEnabled());
    EXPECT_TRUE(w->DateTimePicker2->isEnabled());
    w->CheckBox2->setChecked(false);
    EXPECT_FALSE(w->DateTimePicker1->isEnabled());

    EXPECT_FALSE(w->CheckBox1->isChecked());
    EXPECT_EQ(w->CheckBox1->text(), " Покупатель");
    for (QLineEdit* e : {w->LabeledEdit1, w->LabeledEdit2}) {
        EXPECT_TRUE(e->text().isEmpty());
        EXPECT_FALSE(e->isEnabled());
    }
    w->CheckBox1->setChecked(true);
    EXPECT_TRUE(w->LabeledEdit1->isEnabled());
    EXPECT_TRUE(w->LabeledEdit2->isEnabled());

    for (QTableView* g : {w->DBGrid1, w->DBGrid2}) {
        EXPECT_EQ(g->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_FALSE(g->horizontalHeader()->sectionsMovable());
    }
    const QStringList receiptHeaders{"Дата",        "Время", "Пр.расчета", "СНО", "Сумма чека",
                                     "Нал",         "БНал",  "Предопл",    "ФПД", "Наим. покупателя",
                                     "ИНН покуп-ля"};
    const QStringList lineHeaders{"Наименование", "Цена",      "Кол-во",    "Ед.изм", "Налог",
                                  "ПСР",          "Марк",      "Дроб.кол.", "Страна", "№ тамож. декларации",
                                  "GTIN",         "Сер. номер"};
    // Compares every column header of both grids in order with the expected lists.
    for (const auto& [grid, headers] : {std::pair{w->DBGrid1, receiptHeaders}, {w->DBGrid2, lineHeaders}}) {
        QStringList shown;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            shown << grid->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(shown, headers);
    }
    // Column 8 of the line grid is hidden.
    EXPECT_TRUE(w->DBGrid2->isColumnHidden(8)); // "Страна"
}

TEST_F(FindCheckWindow, TheOpenGroupIsOnlyForAReturnOfASaleAndItsButtonsStayOff) {
    // Only type 2 enables the group and shows its two buttons. For every type both buttons stay
    // disabled.
    for (int type : {1, 2, 3, 4}) {
        SCOPED_TRACE(type);
        auto w = Window(type);
        w->show();
        EXPECT_EQ(w->GroupBox3->isEnabled(), type == 2);
        EXPECT_EQ(w->btnOpenCheck->isVisibleTo(w.get()), type == 2);
        EXPECT_EQ(w->btnOpenPosition->isVisibleTo(w.get()), type == 2);
        EXPECT_FALSE(w->btnOpenCheck->isEnabled());
        EXPECT_FALSE(w->btnOpenPosition->isEnabled());
        w->close();
    }
}

// Two receipts are written; the search lists the later one first and selects it. The newest row
// shows check type 2 as "взв.прихода", tax system 2 as "УСН(д)", the time with seconds, and a
// cashless amount of "0.00" as a blank.
TEST_F(FindCheckWindow, SearchShowsReceiptsAndTheLinesOfTheCurrentOne) {
    Write("1000000001", 1, "01.03.2026", "09:00", "Зайцева Н.В.", {Line("Хлеб", "45.50", "1")}, "45.50",
          "ООО «Ромашка»");
    Write("1000000002", 2, "02.03.2026", "10:30", "Зайцева Н.В.",
          {Line("Молоко", "89.90", "2"), Line("Сыр", "500.00", "0.250", 11)}, "304.80");
    auto w = Window(1);
    w->btnFind->click();
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 2);
    EXPECT_EQ(w->DBGrid1->currentIndex().row(), 0);
    const QStringList newest{"02.03.2026", "10:30:00", "взв.прихода", "УСН(д)", "304.80", "304.80",
                             "",           "",         "1000000002",  "",       ""};
    for (int c = 0; c < newest.size(); ++c)
        EXPECT_EQ(Cell(w->DBGrid1, 0, c), newest[c]) << c;
    EXPECT_EQ(Cell(w->DBGrid1, 1, 9), "ООО «Ромашка»");
    // The line grid follows row 0. Its second line shows unit 11 as "кг" and VAT rate 1 as "НДС
    // 20%".
    ASSERT_EQ(w->DBGrid2->model()->rowCount(), 2);
    EXPECT_EQ(Cell(w->DBGrid2, 1, 0), "Сыр");
    EXPECT_EQ(Cell(w->DBGrid2, 1, 3), "кг");
    EXPECT_EQ(Cell(w->DBGrid2, 1, 4), "НДС 20%");

    // The wheel moves one receipt at a time and the lines follow; the grid does not scroll by itself.
    QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    // An angle delta of -120 is one notch down and moves exactly one row.
    EXPECT_TRUE(QCoreApplication::sendEvent(w->DBGrid1->viewport(), &down));
    EXPECT_EQ(w->DBGrid1->currentIndex().row(), 1);
    ASSERT_EQ(w->DBGrid2->model()->rowCount(), 1);
    EXPECT_EQ(Cell(w->DBGrid2, 0, 0), "Хлеб");
    EXPECT_TRUE(QCoreApplication::sendEvent(w->DBGrid1->viewport(), &down));
    EXPECT_EQ(w->DBGrid1->currentIndex().row(), 1); // stays on the last
    QWheelEvent up(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    EXPECT_TRUE(QCoreApplication::sendEvent(w->DBGrid1->viewport(), &up));
    EXPECT_EQ(w->DBGrid1->currentIndex().row(), 0);
    EXPECT_EQ(Cell(w->DBGrid2, 0, 0), "Молоко");

    // Typed criteria; the returns are left out while the sales screen returns a sale.
    w->edFPDFind->setText(" 1000000001 ");
    w->btnFind->click();
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(Cell(w->DBGrid1, 0, 8), "1000000001");
    w->edFPDFind->clear();
    w->CheckBox2->setChecked(true);
    w->DateTimePicker1->setDate(QDate(2026, 3, 2));
    w->DateTimePicker2->setDate(QDate(2026, 3, 2));
    w->btnFind->click();
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(Cell(w->DBGrid1, 0, 8), "1000000002");
    // Switching to type 2 through the lambda leaves out the one receipt in the date range, because
    // it has check type 2. Both grids empty.
    m_operationType = 2;
    w->btnFind->click();
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 0);
    EXPECT_EQ(w->DBGrid2->model()->rowCount(), 0);
    w->CheckBox2->setChecked(false);
    w->CheckBox1->setChecked(true);
    // A lower-case fragment finds the buyer name written with a capital, so the match ignores case
    // and takes part of the name.
    w->LabeledEdit1->setText("ромашка");
    w->btnFind->click();
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(Cell(w->DBGrid1, 0, 8), "1000000001");
    w->CheckBox1->setChecked(false); // the unticked box's fields are left out
    w->btnFind->click();
    // With the buyer box unticked and the dates off, type 2 still excludes the check-type-2
    // receipt, so only one row remains.
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 1);
    // No search step raised a message box.
    EXPECT_TRUE(door.Boxes().empty());

    // The screenshot is taken only when ORKAL_SCREENSHOT_DIR is set, after switching back to type
    // 1 so both receipts show.
    if (const QString folder = qEnvironmentVariable("ORKAL_SCREENSHOT_DIR"); !folder.isEmpty()) {
        m_operationType = 1;
        w->show();
        w->btnFind->click();
        EXPECT_TRUE(w->grab().save(folder + "/find-check.png"));
    }
}

TEST_F(FindCheckWindow, ACopyIsRefusedForAReturnAndNothingIsPrinted) {
    Write("1000000002", 2, "02.03.2026", "10:30", "Зайцева Н.В.", {Line("Молоко", "89.90", "2")}, "179.80");
    auto w = Window(1);
    // With no search yet there is no current receipt, and the button raises no box.
    w->Button1->click(); // no receipt yet: nothing happens
    EXPECT_TRUE(door.Boxes().empty());
    w->btnFind->click();
    door.ExpectMessage(platform::MessageButton::Ok);
    // The found receipt has check type 2, so the copy is refused with one error box. No preview
    // opens and the counter stays 41.
    w->Button1->click();
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(door.Boxes()[0].caption, "");
    EXPECT_EQ(door.Boxes()[0].text,
              "Товарный чек формируется только для кассовых чеков     \r\nс признаком расчета \"ПРИХОД\".");
    EXPECT_TRUE(door.PreviewCaptions().empty());
    EXPECT_EQ(Scalar("SELECT GC_NUMBER FROM GOODSCHECK_SETTINGS"), "41");
}

TEST_F(FindCheckWindow, TheFirstPrintedCopyNumbersTheReceiptAndLaterOnesKeepIt) {
    Write("1000000003", 1, "04.03.2026", "18:00", "Зайцева Н.В.", {Line("Чай", "120.00", "1")}, "120.00");
    // This receipt has the later date, so it is row 0 and current after the search. Its empty user
    // leaves the signing line blank. The two "Хлеб" lines at 45.50 are meant to merge.
    const int id = Write("1000000001", 1, "05.03.2026", "09:00", "",
                         {Line("Хлеб", "45.50", "1"), Line("Молоко", "89.90", "2"),
                          Line("Хлеб", "45.50", "1.5"), Line("Хлеб", "50.00", "1")},
                         "339.05");
    auto w = Window(1);
    w->btnFind->click();
    ASSERT_EQ(w->CurrentReceipt()->id, id);

    // Closed without printing: the preview shows the running number, nothing is numbered.
    const QString closed = tmp.File("closed.pdf");
    // The preview is closed without printing. It still shows the running number 41, but the
    // receipt gets no number and the counter stays 41.
    door.ExpectPrintPreview(ScriptedResponder::RenderToPdf(closed, false));
    w->Button1->click();
    ASSERT_TRUE(door.Boxes().empty()) << door.Boxes()[0].text.toStdString();
    EXPECT_EQ(door.PreviewCaptions(), std::vector<QString>{"Товарный чек"});
    // The preview opens once, at zoom 90.
    EXPECT_EQ(door.PreviewZooms(), std::vector<int>{90});
    QString text = orkal::testing::PdfText(closed).simplified();
    EXPECT_TRUE(text.contains("Товарный чек № А - 41 от 05 марта 2026 г.")) << text.toStdString();
    EXPECT_EQ(Scalar("SELECT COALESCE(DOC_GC_NUMBER, 0) FROM DOCUMENTS WHERE DOC_ID = ?", {id}), "0");
    EXPECT_EQ(Scalar("SELECT GC_NUMBER FROM GOODSCHECK_SETTINGS"), "41");

    // Printed: merged lines, the total in words, a line to sign on; the receipt takes number 41.
    const QString printed = tmp.File("printed.pdf");
    // This time the preview is printed, so the receipt takes 41 and its prefix, and the counter
    // moves to 42.
    door.ExpectPrintPreview(ScriptedResponder::RenderToPdf(printed, true));
    w->Button1->click();
    text = orkal::testing::PdfText(printed).simplified();
    EXPECT_TRUE(text.contains("Товарный чек № А - 41 от 05 марта 2026 г.")) << text.toStdString();
    EXPECT_TRUE(text.contains("ООО «Ромашка»"));
    // Number, code, name, quantity, price, sum.
    EXPECT_TRUE(text.contains("1 0 Молоко 2.000 89.90 179.80")) << text.toStdString();
    // The lines at 45.50 with quantities 1 and 1.5 merge into 2.500 × 45.50 = 113.75. The line at
    // 50.00 stays apart because its price differs, so there are three lines and no fourth.
    EXPECT_TRUE(text.contains("2 0 Хлеб 2.500 45.50 113.75")) << text.toStdString();
    EXPECT_TRUE(text.contains("3 0 Хлеб 1.000 50.00 50.00")) << text.toStdString();
    EXPECT_FALSE(text.contains("4 0")) << text.toStdString();
    EXPECT_TRUE(text.contains("339.05"));
    // The total and its words come from the stored receipt sum 339.05.
    EXPECT_TRUE(text.contains("Триста тридцать девять рублей 05 копеек")) << text.toStdString();
    EXPECT_TRUE(text.contains("/ ____________________ /")) << text.toStdString();
    EXPECT_EQ(
        Scalar("SELECT DOC_GC_NUMBER || '|' || DOC_GC_PREFNUMBER FROM DOCUMENTS WHERE DOC_ID = ?", {id}),
        "41|А");
    EXPECT_EQ(Scalar("SELECT GC_NUMBER FROM GOODSCHECK_SETTINGS"), "42");
    ASSERT_TRUE(w->CurrentReceipt());
    // The list is read again after numbering and comes back on the same receipt, now holding
    // cheque number 41. Its line grid still shows the four stored lines.
    EXPECT_EQ(w->CurrentReceipt()->id, id) << "the list comes back on the same receipt";
    EXPECT_EQ(w->CurrentReceipt()->chequeNumber, 41);
    EXPECT_EQ(w->DBGrid2->model()->rowCount(), 4);

    // A second printed copy shows the same number and leaves the counter alone.
    const QString again = tmp.File("again.pdf");
    door.ExpectPrintPreview(ScriptedResponder::RenderToPdf(again, true));
    // The receipt already has a number, so a second printed copy reuses 41 and leaves the counter
    // at 42.
    w->Button1->click();
    text = orkal::testing::PdfText(again).simplified();
    EXPECT_TRUE(text.contains("Товарный чек № А - 41 от 05 марта 2026 г.")) << text.toStdString();
    EXPECT_EQ(Scalar("SELECT GC_NUMBER FROM GOODSCHECK_SETTINGS"), "42");
    EXPECT_TRUE(door.Boxes().empty());

    // The other receipt's copy is numbered 42 with its cashier's name.
    w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(1, 0));
    const QString other = tmp.File("other.pdf");
    door.ExpectPrintPreview(ScriptedResponder::RenderToPdf(other, true));
    w->Button1->click();
    text = orkal::testing::PdfText(other).simplified();
    EXPECT_TRUE(text.contains("Товарный чек № А - 42 от 04 марта 2026 г.")) << text.toStdString();
    EXPECT_TRUE(text.contains("/ Зайцева Н.В. /"));
    EXPECT_FALSE(text.contains("Молоко"));
    EXPECT_EQ(Scalar("SELECT GC_NUMBER FROM GOODSCHECK_SETTINGS"), "43");
    EXPECT_EQ(w->CurrentReceipt()->fiscalSign, "1000000003");
}

TEST_F(FindCheckWindow, AMissingLayoutIsReportedAndNothingIsNumbered) {
    Write("1000000001", 1, "05.03.2026", "09:00", "", {Line("Хлеб", "45.50", "1")}, "45.50");
    // The context is built here so that the report project can point at a file that does not
    // exist. The copy is refused with a message, and the counter stays 41.
    FindCheckContext c;
    c.params = module->Settings().ConnectParams();
    c.main = &module->Main();
    c.operationType = [] { return 1; };
    c.reportProject = tmp.File("none.rav");
    TfmFindCheck w(std::move(c));
    w.btnFind->click();
    door.ExpectMessage(platform::MessageButton::Ok);
    w.Button1->click();
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].text, "Не найден файл с шаблоном товарного чека.     ");
    EXPECT_EQ(Scalar("SELECT GC_NUMBER FROM GOODSCHECK_SETTINGS"), "41");
}

} // namespace
} // namespace orkal::kkt
