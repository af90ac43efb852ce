// "РАСЧЕТ" on a real sales screen against the real driver simulator: the payment dialog and the
// summary window driven as a cashier drives them, what the register journals, and the screen
// reset for the next receipt.
#include "RegisterScreenFixture.h"
#include "admin/uQueryTaxRate.h"
#include "app/GoodsGrid.h"
#include "app/SalesScreenCheckout.h"
#include "db/StatementAccess.h"
#include "emulators/DriverSimulator.h"
#include "register/GoodsCheque.h"
#include "register/RegisterCore.h"
#include "register/uCheckInfo.h"
#include "register/uConnectKKT.h"
#include "register/uFindCheck.h"
#include "register/uPayCheck.h"
#include "reports/PdfText.h"
#include "sale/ReceiptEditing.h"
#include "shared/AmountInWords.h"
#include "support/PollUntil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRandomGenerator>
#include <QTest>
#include <functional>

using namespace orkal;
using orkal::platform::MessageButton;
using orkal::testing::ScriptedResponder;
using json = nlohmann::json;

namespace {

// Builds a position for the receipt. A unit of "11" marks the row as weighed (kind "W"); any other
// unit makes it a piece row (kind "P"). objectKind is always "1", and tax defaults to "1".
sale::NewPosition Row(const QString& id, const QString& name, const QString& price, const QString& quantity,
                      const QString& unit = "0", const QString& tax = "1") {
    sale::NewPosition p;
    p.goodId = id;
    p.kind = unit == "11" ? "W" : "P";
    p.name = name;
    p.price = price;
    p.quantity = quantity;
    p.objectKind = "1";
    p.unit = unit;
    p.tax = tax;
    return p;
}

// Turns a shown amount into kopecks through a double, rounded to the nearest. For example, "
// 49.15" gives 4915, and qRound64 absorbs a product such as 0.29 * 100 coming out just under 29.
qint64 Kopecks(const QString& amount) {
    return qRound64(amount.trimmed().toDouble() * 100);
}

// The fixture supplies door (the scripted answers to dialogs and boxes), sim (the driver
// simulator), core, module, tmp and ReadyScreen; the helpers below queue the dialogs that one
// checkout opens, in order.
class Checkout : public orkal::testing::RegisterScreenFixture {
protected:
    // The payment dialog: `pay` splits the total, then "ОК".
    void ExpectPayment(std::function<void(kkt::TfmPayCheck&)> pay,
                       const QString& caption = " Расчет с покупателем (ПРИХОД)") {
        // The dialog is shown so that key events reach it, and its caption is checked. Then pay
        // sets the split, and Ctrl+Return confirms. The dialog is hidden before its result goes
        // back to the code that opened it.
        door.ExpectDialog([pay, caption](QDialog& d) {
            auto& dialog = dynamic_cast<kkt::TfmPayCheck&>(d);
            dialog.show();
            EXPECT_EQ(dialog.windowTitle(), caption);
            pay(dialog);
            QTest::keyClick(&dialog, Qt::Key_Return, Qt::ControlModifier);
            dialog.hide();
            return dialog.result();
        });
    }

    // The summary window printing by itself; `seen` looks at it once printing has ended.
    void ExpectSummary(std::function<void(kkt::TfmCheckInfo&)> seen = [](kkt::TfmCheckInfo&) {}) {
        door.ExpectDialog([seen](QDialog& d) {
            auto& info = dynamic_cast<kkt::TfmCheckInfo&>(d);
            // processEvents inside the poll lets printing go on while this lambda holds the modal
            // dialog. Printing counts as ended when Cancel is enabled and reads "ЗАКРЫТЬ", the
            // print button is disabled and the marker is no longer kNotPrinted. Escape then closes
            // the window.
            EXPECT_TRUE(orkal::testing::PollUntil(
                [&] {
                    QCoreApplication::processEvents();
                    return !info.Printing() && info.btnCancel->isEnabled() &&
                           !info.btnPrintCheck->isEnabled() && info.btnCancel->text() == "ЗАКРЫТЬ" &&
                           info.PrintMarker() != kkt::kNotPrinted;
                },
                std::chrono::seconds(20)))
                << "printed: marker " << info.PrintMarker();
            seen(info);
            QTest::keyClick(&info, Qt::Key_Escape);
            return info.result();
        });
    }

    // The summary window printing by itself into the failure's box; `seen` looks at it afterwards
    // and closes it.
    void ExpectSummaryAfterFailure(std::function<void(kkt::TfmCheckInfo&)> seen) {
        // The failure's message box is queued first and answered Ok. The poll then waits until
        // that box has been recorded and printing has stopped, with the marker still kNotPrinted.
        // This helper does not close the window: seen must close it.
        door.ExpectMessage(MessageButton::Ok);
        door.ExpectDialog([this, seen](QDialog& d) {
            auto& info = dynamic_cast<kkt::TfmCheckInfo&>(d);
            EXPECT_TRUE(orkal::testing::PollUntil(
                [&] {
                    QCoreApplication::processEvents();
                    return !door.Boxes().empty() && !info.Printing();
                },
                std::chrono::seconds(20)));
            EXPECT_EQ(info.PrintMarker(), kkt::kNotPrinted);
            seen(info);
            return info.result();
        });
    }

    // Collects the tags of every journal document whose "doc" is "receipt", in journal order, so
    // that a count of them is a count of printed sales.
    std::vector<json> Receipts() const {
        std::vector<json> out;
        for (const json& doc : sim.Journal())
            if (doc["doc"] == "receipt")
                out.push_back(doc["tags"]);
        return out;
    }
};

TEST_F(Checkout, ACashSaleWithChangeIsPrintedAsShownAndTheScreenIsClearedForTheNext) {
    auto& s = ReadyScreen();
    // 45.50 × 2 = 91.00 and 39.90 × 1.5 = 59.85, which sum to 150.85; the register later journals
    // these rows in tag 1043 as 9100 and 5985.
    core.receipt.AddPosition(Row("1", "Хлеб белый", "45.50", "2"));
    core.receipt.AddPosition(Row("2", "Картофель", "39.90", "1.5", "11"));
    core.receipt.RecalculateReceipt();
    ASSERT_EQ(core.receipt.ReceiptTotal(), "150.85");
    core.state.SetOperationType(sale::kIncome);
    ExpectPayment([](kkt::TfmPayCheck& pay) {
        EXPECT_EQ(pay.lblCheckSumm->text(), "150.85");
        EXPECT_EQ(pay.Memo1->text(), "150.85");
        // Clicks only the banknote whose "value" property is 200, so the change is 200.00 − 150.85
        // = 49.15.
        for (QPushButton* note : pay.banknotes)
            if (note->property("value").toInt() == 200)
                note->click();
    });
    ExpectSummary([](kkt::TfmCheckInfo& info) {
        EXPECT_EQ(info.lblSumCheck->text(), "150.85");
        EXPECT_EQ(info.lblNal->text(), "150.85");
        EXPECT_EQ(info.lblEl->text(), "- ");
        EXPECT_EQ(info.lblGive->text(), "200.00");
        EXPECT_EQ(info.lblChange->text(), "49.15");
        EXPECT_GT(info.PrintMarker(), 0) << "recorded: the marker holds the document's id";
    });
    // Ctrl+Return on the goods grid starts the checkout, and the two queued dialogs answer in
    // turn. The poll spins the event loop until the receipt has no positions left.
    QTest::keyClick(s.View().GoodsGrid, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(orkal::testing::PollUntil(
        [&] {
            QCoreApplication::processEvents();
            return !core.receipt.HasPositions();
        },
        std::chrono::seconds(20)));
    EXPECT_TRUE(door.Boxes().empty()) << door.Boxes()[0].text.toStdString();

    const std::vector<json> receipts = Receipts();
    ASSERT_EQ(receipts.size(), 1u);
    const json& t = receipts[0];
    // Only one receipt may be journaled, with the fixture's cashier, totals of 15085 kopecks in
    // 1020 and 1031, and zero in 1081 because nothing was paid by card.
    EXPECT_EQ(t["1021"], "Зайцева Н.В.");
    EXPECT_EQ(t["1203"], "123456789012");
    EXPECT_EQ(t["1054"], 1);
    EXPECT_EQ(t["1020"], 15085);
    EXPECT_EQ(t["1031"], 15085);
    EXPECT_EQ(t["1081"], 0);
    ASSERT_EQ(t["1059"].size(), 2u);
    EXPECT_EQ(t["1059"][0]["1030"], "Хлеб белый");
    EXPECT_EQ(t["1059"][0]["1043"], 9100);
    EXPECT_EQ(t["1059"][1]["1023"], 1.5);
    EXPECT_EQ(t["1059"][1]["1043"], 5985);
    EXPECT_NE(sim.Tape().find("150.85"), std::string::npos) << sim.Tape();

    // The shop's books hold what the register printed.
    auto& q = db::StatementAccess::Query(module->Main());
    // Exactly one DOCUMENTS row is expected. Its number and fiscal sign must match tags 1040 and
    // 1077, DOC_PAY_ADVANCE must be null, and the LINES subquery must count its two detail rows.
    q.SetSql("SELECT DOC_TYPE, DOC_CHECK_TYPE, DOC_NUMBER, DOC_FPD, DOC_SUMM_FULL, DOC_PAY_NAL, DOC_PAY_EL, "
             "DOC_PAY_ADVANCE, DOC_USER, DOC_SNO, (SELECT COUNT(*) FROM DOCUMENTS_DETAIL WHERE DD_DOC_ID = "
             "DOC_ID) "
             "LINES FROM DOCUMENTS");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Field("DOC_TYPE").AsInt(), 3);
    EXPECT_EQ(q.Field("DOC_CHECK_TYPE").AsInt(), 1);
    EXPECT_EQ(q.Field("DOC_NUMBER").AsInt(), t["1040"].get<int>());
    EXPECT_EQ(q.Field("DOC_FPD").AsString().toStdString(), t["1077"].get<std::string>());
    EXPECT_EQ(q.Field("DOC_SUMM_FULL").AsString(), "150.85");
    EXPECT_EQ(q.Field("DOC_PAY_NAL").AsString(), "150.85");
    EXPECT_EQ(q.Field("DOC_PAY_EL").AsString(), "0.00");
    EXPECT_TRUE(q.Field("DOC_PAY_ADVANCE").IsNull());
    EXPECT_EQ(q.Field("DOC_USER").AsString(), "Зайцева Н.В.");
    EXPECT_EQ(q.Field("DOC_SNO").AsInt(), 1);
    EXPECT_EQ(q.Field("LINES").AsInt(), 2);
    q.Next();
    EXPECT_TRUE(q.Eof());
    q.Close();
    module->Main().database.CommitRetaining();
    // An empty checkout journal and a hidden pending label show that no receipt is waiting to be
    // written to the books.
    EXPECT_EQ(s.Checkout().Journal().Entries().size(), 0u) << "nothing waits";
    EXPECT_TRUE(s.View().lblPendingReceipts->isHidden());

    // "Найти чек" finds it by its fiscal sign, with its two lines.
    door.ExpectDialog([&](QDialog& d) {
        auto& find = dynamic_cast<kkt::TfmFindCheck&>(d);
        find.show();
        find.edFPDFind->setText(QString::fromStdString(t["1077"].get<std::string>()));
        find.btnFind->click();
        EXPECT_EQ(find.DBGrid1->model()->rowCount(), 1);
        EXPECT_EQ(find.DBGrid2->model()->rowCount(), 2);
        find.btnClose->click();
        return find.result();
    });
    s.View().MFindCheck->trigger();
    EXPECT_TRUE(door.Boxes().empty());

    // Ready for the next receipt, as the settings start one.
    EXPECT_EQ(core.receipt.ReceiptTotal(), "0.00");
    EXPECT_EQ(s.View().lblChekItogo->text(), "0.00 ");
    // Both settings return to full payment and income; the total label keeps its trailing space
    // ("0.00 ").
    EXPECT_EQ(core.state.PaymentMethodSign(), sale::kFullPayment);
    EXPECT_EQ(core.state.OperationType(), sale::kIncome);
    EXPECT_TRUE(s.View().btnCloseCheck->isEnabled());
    EXPECT_TRUE(s.Checkout().Positions().empty());
}

TEST_F(Checkout, AShiftOlderThanADayKeepsTheReceiptUntilANewShiftPrintsItOnce) {
    auto& s = ReadyScreen();
    core.receipt.AddPosition(Row("1", "Чай", "99.00", "1"));
    core.receipt.RecalculateReceipt();

    // "ОТМЕНА" in the payment dialog: nothing is printed, the receipt stays.
    door.ExpectDialog([](QDialog& d) {
        auto& pay = dynamic_cast<kkt::TfmPayCheck&>(d);
        pay.show();
        QTest::keyClick(&pay, Qt::Key_Escape);
        return pay.result();
    });
    s.View().btnCloseCheck->click();
    EXPECT_TRUE(core.receipt.HasPositions());

    // A day later the register refuses to open the receipt; the window still offers printing.
    const std::string port = std::to_string(sim.Port());
    // Restarts the simulator with an empty configuration and its clock 86460 seconds ahead, a day
    // and a minute, so the open shift is more than 24 hours old.
    sim.Restart({"", {"--port", port, "--clock-offset", std::to_string(24 * 3600 + 60)}});
    ExpectPayment([](kkt::TfmPayCheck&) {});
    ExpectSummaryAfterFailure([](kkt::TfmCheckInfo& info) {
        EXPECT_TRUE(info.btnPrintCheck->isEnabled());
        QTest::keyClick(&info, Qt::Key_Escape);
    });
    // The menu command leads to the same payment dialog as the button. The register's refusal
    // arrives as the only box, and the receipt keeps its 99.00.
    s.View().MCloseCheck->trigger();
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_TRUE(door.Boxes()[0].text.startsWith("При открытии чека произошла ошибка."))
        << door.Boxes()[0].text.toStdString();
    EXPECT_TRUE(door.Boxes()[0].text.contains("24 часа"));
    EXPECT_TRUE(core.receipt.HasPositions());
    EXPECT_EQ(core.receipt.ReceiptTotal(), "99.00");
    EXPECT_TRUE(Receipts().empty());

    // The cashier closes the old shift and opens a new one (the register's clock is a day ahead of
    // this machine's, which is asked about): the same receipt prints once.
    s.View().Z1->trigger();
    door.ExpectMessage(MessageButton::Yes);
    s.View().M_OpenSession->trigger();
    ASSERT_EQ(door.Boxes().size(), 2u);
    EXPECT_TRUE(door.Boxes()[1].text.startsWith("Дата/время в ПК и в ККТ расходятся"));
    ExpectPayment([](kkt::TfmPayCheck&) {});
    ExpectSummary();
    s.View().btnCloseCheck->click();
    EXPECT_FALSE(core.receipt.HasPositions());
    ASSERT_EQ(Receipts().size(), 1u);
    // 99.00 is journaled once, as 9900 kopecks.
    EXPECT_EQ(Receipts()[0]["1020"], 9900);
}

TEST_F(Checkout, PaperOutAtClosingCancelsTheReceiptAndLeavesItOnTheScreen) {
    const std::string port = std::to_string(sim.Port());
    // The simulator is restarted with one fault: CloseCheck fails once with result 44, "Нет
    // бумаги". The next attempt succeeds, which is what the second checkout below relies on.
    sim.Restart({json{{"faults", json::array({{{"command", "CloseCheck"},
                                               {"result", 44},
                                               {"description", "Нет бумаги"},
                                               {"times", 1}}})}}
                     .dump(),
                 {"--port", port}});
    auto& s = ReadyScreen();
    core.receipt.AddPosition(Row("1", "Сыр", "450.00", "1"));
    core.receipt.RecalculateReceipt();
    ExpectPayment([](kkt::TfmPayCheck&) {});
    ExpectSummaryAfterFailure([](kkt::TfmCheckInfo& info) {
        EXPECT_FALSE(info.btnPrintCheck->isEnabled()) << "a cancelled receipt is not printed from here again";
        EXPECT_EQ(info.btnCancel->text(), "ЗАКРЫТЬ");
        info.btnCancel->click();
    });
    s.View().btnCloseCheck->click();
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_TRUE(door.Boxes()[0].text.startsWith(" При печати чека произошла ошибка."))
        << door.Boxes()[0].text.toStdString();
    EXPECT_TRUE(door.Boxes()[0].text.contains("Нет бумаги"));
    EXPECT_TRUE(core.receipt.HasPositions());
    EXPECT_TRUE(s.View().btnCloseCheck->isEnabled()) << "no marked goods: settling stays possible";
    EXPECT_TRUE(Receipts().empty());
    // An empty "receipt" in the simulator's state shows the failed receipt was cancelled in the
    // register rather than left open.
    EXPECT_TRUE(sim.State()["receipt"].is_null()) << "no receipt is left open in the register";

    // Paper loaded: "РАСЧЕТ" again prints the receipt once.
    ExpectPayment([](kkt::TfmPayCheck&) {});
    ExpectSummary();
    s.View().btnCloseCheck->click();
    EXPECT_FALSE(core.receipt.HasPositions());
    ASSERT_EQ(Receipts().size(), 1u);
    // 450.00 is journaled once, as 45000 kopecks.
    EXPECT_EQ(Receipts()[0]["1020"], 45000);
}

TEST_F(Checkout, NothingOpensForAReceiptTheChecksRefuse) {
    auto& s = ReadyScreen();
    // An empty receipt: nothing at all.
    s.View().btnCloseCheck->click();
    // An empty receipt opens nothing at all: no box and no dialog are queued, and none is
    // recorded.
    EXPECT_TRUE(door.Boxes().empty());
    // A position without a name: the check's box, no payment dialog.
    core.receipt.AddPosition(Row("", "", "10.00", "1"));
    core.receipt.RecalculateReceipt();
    door.ExpectMessage(MessageButton::Ok);
    s.View().btnCloseCheck->click();
    ASSERT_EQ(door.Boxes().size(), 1u);
    // The box text is compared exactly, including its leading and trailing spaces and the \r\n.
    EXPECT_EQ(door.Boxes()[0].text, " Позиция 1:\r\n Отсутствует наименование товара/услуги.    ");
    EXPECT_TRUE(core.receipt.HasPositions());
    EXPECT_TRUE(Receipts().empty());
}

TEST_F(Checkout, AnAdvanceAsksToGoOnAndForItsVatRateAndPrintsOneNamelessPosition) {
    auto& s = ReadyScreen();
    core.receipt.AddPosition(Row("1", "Стол", "300.00", "1"));
    core.receipt.AddPosition(Row("2", "Стул", "100.00", "2"));
    core.receipt.RecalculateReceipt();
    // The advance is first confirmed by a box answered Yes, whose text holds 300.00 + 2 × 100.00 =
    // 500.00. Then the VAT prompt's entry with data 2 is chosen. The receipt carries one position
    // of 50000 with 1214 = 3 and 1199 = 2, and the next receipt returns to full payment.
    core.state.SetPaymentMethodSign(sale::kAdvance);
    door.ExpectMessage(MessageButton::Yes);
    door.ExpectDialog([](QDialog& d) {
        auto& prompt = dynamic_cast<admin::TfmQueryTaxRate&>(d);
        EXPECT_EQ(prompt.windowTitle(), "Укажите ставку НДС");
        prompt.show();
        prompt.cmbTaxRate->setCurrentIndex(prompt.cmbTaxRate->findData(2));
        prompt.btnOK->click();
        prompt.hide();
        return prompt.result();
    });
    ExpectPayment([](kkt::TfmPayCheck&) {});
    ExpectSummary();
    s.View().btnCloseCheck->click();
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_TRUE(door.Boxes()[0].text.contains(" на сумму 500.00")) << door.Boxes()[0].text.toStdString();
    const std::vector<json> receipts = Receipts();
    ASSERT_EQ(receipts.size(), 1u);
    const json& t = receipts[0];
    EXPECT_EQ(t["1020"], 50000);
    ASSERT_EQ(t["1059"].size(), 1u);
    EXPECT_EQ(t["1059"][0]["1214"], 3);
    EXPECT_EQ(t["1059"][0]["1212"], 10);
    EXPECT_EQ(t["1059"][0]["1199"], 2);
    EXPECT_EQ(t["1059"][0]["1043"], 50000);
    EXPECT_EQ(core.state.PaymentMethodSign(), sale::kFullPayment)
        << "the next receipt is a full payment again";
}

TEST_F(Checkout, TheSummaryWindowPrintsAGoodsChequeAndTheRecordedReceiptKeepsItsNumber) {
    auto& s = ReadyScreen();
    // The settings are replaced with prefix "А" and number 41, which the PDF must show as
    // "Товарный чек № А - 41".
    Exec("DELETE FROM GOODSCHECK_SETTINGS");
    Exec("INSERT INTO GOODSCHECK_SETTINGS (HEAD_ROW1, HEAD_ROW2, HEAD_ROW3, HEAD_ADDRESS, GC_NUMBERPREF, "
         "GC_NUMBER) "
         "VALUES ('ООО «Ромашка»', 'ИНН 7701234567', '', 'г. Москва, ул. Тверская, д. 1', 'А', 41)");
    const QStringList names{
        "Хлеб белый",      "Молоко 3,2%", "Сыр Российский", "Чай чёрный", "Кофе молотый", "Сахар",
        "Масло сливочное", "Яйца С1",     "Мука",           "Гречка",     "Рис",          "Соль"};
    // Twelve rows priced 40.50, 47.50, … 117.50, each with a quantity of 2; a 5% receipt discount
    // then sets the total the cheque must show.
    for (int i = 0; i < names.size(); ++i)
        core.receipt.AddPosition(
            Row(QString::number(i + 1), names[i], QString("%1.50").arg(40 + i * 7), "2"));
    core.receipt.RecalculateReceipt();
    ASSERT_TRUE(s.Receipt().Editing().StartReceiptDiscount());
    s.Receipt().Editing().EnterDiscount(sale::DiscountMode::Receipt, sale::DiscountKind::Percent, "5", "");
    const QString total = core.receipt.ReceiptTotal();
    const QString pdf = tmp.File("goods-cheque.pdf");
    ExpectPayment([](kkt::TfmPayCheck&) {});
    ExpectSummary([&](kkt::TfmCheckInfo& info) {
        EXPECT_TRUE(info.btnGoodsCheck->isEnabled());
        // The preview is queued inside the summary window's callback, just before the click, and
        // renders to the PDF; its caption and 90% zoom are recorded by door.
        door.ExpectPrintPreview(ScriptedResponder::RenderToPdf(pdf));
        info.btnGoodsCheck->click();
    });
    s.View().btnCloseCheck->click();
    ASSERT_TRUE(door.Boxes().empty()) << door.Boxes()[0].text.toStdString();
    ASSERT_EQ(door.PreviewCaptions().size(), 1u);
    EXPECT_EQ(door.PreviewCaptions()[0], "Товарный чек");
    EXPECT_EQ(door.PreviewZooms()[0], 90);

    if (const QString folder = qEnvironmentVariable("ORKAL_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QFile::remove(folder + "/goods-cheque.pdf");
        EXPECT_TRUE(QFile::copy(pdf, folder + "/goods-cheque.pdf")); // for an engineer to look at
    }
    const QString text = orkal::testing::PdfText(pdf).simplified();
    EXPECT_TRUE(text.contains("Товарный чек № А - 41 от " + kkt::ChequeDate(QDate::currentDate())))
        << text.toStdString();
    EXPECT_TRUE(text.contains("ООО «Ромашка»")) << text.toStdString();
    EXPECT_TRUE(text.contains("г. Москва, ул. Тверская, д. 1"));
    for (const QString& name : names)
        EXPECT_TRUE(text.contains(name)) << name.toStdString();
    EXPECT_TRUE(text.contains(total)) << total.toStdString();
    EXPECT_TRUE(text.contains(shared::AmountLineInWords(total))) << text.toStdString();
    EXPECT_TRUE(text.contains("/ Зайцева Н.В. /"));

    // Closed after printing both: the receipt keeps the number, the counter moves on.
    auto& q = db::StatementAccess::Query(module->Main());
    // The saved receipt keeps cheque number 41 and prefix "А", and the counter in the settings has
    // moved on to 42.
    q.SetSql("SELECT DOC_GC_NUMBER, DOC_GC_PREFNUMBER, (SELECT GC_NUMBER FROM GOODSCHECK_SETTINGS) "
             "NEXT_NUMBER FROM "
             "DOCUMENTS");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Field("DOC_GC_NUMBER").AsInt(), 41);
    EXPECT_EQ(q.Field("DOC_GC_PREFNUMBER").AsString(), "А");
    EXPECT_EQ(q.Field("NEXT_NUMBER").AsInt(), 42);
    q.Close();
    module->Main().database.CommitRetaining();

    // A return gets no goods cheque.
    core.receipt.AddPosition(Row("1", "Хлеб белый", "40.50", "1"));
    core.state.SetOperationType(sale::kIncomeReturn);
    core.receipt.RecalculateReceipt();
    ExpectPayment([](kkt::TfmPayCheck&) {}, " ВОЗВРАТ ПРИХОДА");
    ExpectSummary([&](kkt::TfmCheckInfo& info) {
        door.ExpectMessage(MessageButton::Ok);
        info.btnGoodsCheck->click();
    });
    s.View().btnCloseCheck->click();
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].text,
              "Печать товарного чека возможна только     \r\nдля признака расчета \"ПРИХОД\"");
    EXPECT_EQ(door.PreviewCaptions().size(), 1u);
    // The next receipt is a sale again, with both discount commands.
    EXPECT_EQ(core.state.OperationType(), sale::kIncome);
    EXPECT_TRUE(s.View().btnPosDiscount->isEnabled());
    EXPECT_TRUE(s.View().btnCheckDiscount->isEnabled());
}

TEST_F(Checkout, AReceiptPaidOnTheScreenMovesTheStockOfItsGoods) {
    auto& s = ReadyScreen();
    // After the sale, piece stock 10 − 2 reads "8", and weighed stock 5.000 − 1.250 reads "3.750"
    // with its three decimals kept.
    Exec(
        "INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_W, GOOD_COUNT, GOOD_EDIZM_FFD, GOOD_ISGOOD, GOOD_PRICE) "
        "VALUES (1, 'Хлеб белый', 'нет', '10', 0, 1, '45.50')");
    Exec(
        "INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_W, GOOD_COUNT, GOOD_EDIZM_FFD, GOOD_ISGOOD, GOOD_PRICE) "
        "VALUES (2, 'Картофель', 'да', '5.000', 11, 1, '39.90')");
    core.receipt.AddPosition(Row("1", "Хлеб белый", "45.50", "2"));
    core.receipt.AddPosition(Row("2", "Картофель", "39.90", "1.250", "11"));
    core.receipt.RecalculateReceipt();
    ExpectPayment([](kkt::TfmPayCheck&) {});
    ExpectSummary();
    s.View().btnCloseCheck->click();
    ASSERT_TRUE(door.Boxes().empty()) << door.Boxes()[0].text.toStdString();
    EXPECT_EQ(Scalar("SELECT GOOD_COUNT FROM GOODS WHERE GOOD_ID = 1"), "8");
    EXPECT_EQ(Scalar("SELECT GOOD_COUNT FROM GOODS WHERE GOOD_ID = 2"), "3.750");
}

TEST_F(Checkout, AGoodsChequeNumberIsTakenOnceEvenWhenTheBooksGetTheReceiptLater) {
    auto& s = ReadyScreen();
    Exec("DELETE FROM GOODSCHECK_SETTINGS");
    Exec("INSERT INTO GOODSCHECK_SETTINGS (HEAD_ROW1, HEAD_ROW2, HEAD_ROW3, HEAD_ADDRESS, GC_NUMBERPREF, "
         "GC_NUMBER) VALUES ('ООО «Ромашка»', '', '', '', 'А', 41)");
    // The exception and the BEFORE INSERT trigger make every insert into DOCUMENTS fail, so the
    // register prints while the books refuse the receipt.
    Exec("CREATE EXCEPTION E_CLOSED 'the books are closed'");
    Exec("CREATE TRIGGER T_CLOSED FOR DOCUMENTS BEFORE INSERT AS BEGIN EXCEPTION E_CLOSED; END");

    // The register prints, the books refuse: the cheque printed in the summary window takes 41.
    const QString first = tmp.File("first-cheque.pdf");
    core.receipt.AddPosition(Row("1", "Хлеб белый", "45.50", "1"));
    core.receipt.RecalculateReceipt();
    ExpectPayment([](kkt::TfmPayCheck&) {});
    door.ExpectMessage(MessageButton::Ok); // the books' refusal, told once
    // This summary window waits for the books' box, for printing to end and for the goods cheque
    // button to be enabled. It then prints cheque 41 and closes the window with Escape.
    door.ExpectDialog([&](QDialog& d) {
        auto& info = dynamic_cast<kkt::TfmCheckInfo&>(d);
        EXPECT_TRUE(orkal::testing::PollUntil(
            [&] {
                QCoreApplication::processEvents();
                return !door.Boxes().empty() && !info.Printing() && info.btnGoodsCheck->isEnabled();
            },
            std::chrono::seconds(20)));
        door.ExpectPrintPreview(ScriptedResponder::RenderToPdf(first));
        info.btnGoodsCheck->click();
        QTest::keyClick(&info, Qt::Key_Escape);
        return info.result();
    });
    s.View().btnCloseCheck->click();
    EXPECT_TRUE(orkal::testing::PdfText(first).simplified().contains("Товарный чек № А - 41"));
    // Without the trigger, the next checkout writes both receipts. Only the second carries a
    // cheque number, 42, and the counter stands at 43, so 41 was not handed out twice.
    Exec("DROP TRIGGER T_CLOSED");

    // The next receipt's cheque has the next number, and the waiting receipt is in the books.
    const QString second = tmp.File("second-cheque.pdf");
    core.receipt.AddPosition(Row("2", "Молоко", "89.90", "1"));
    core.receipt.RecalculateReceipt();
    ExpectPayment([](kkt::TfmPayCheck&) {});
    ExpectSummary([&](kkt::TfmCheckInfo& info) {
        door.ExpectPrintPreview(ScriptedResponder::RenderToPdf(second));
        info.btnGoodsCheck->click();
    });
    s.View().btnCloseCheck->click();
    const QString text = orkal::testing::PdfText(second).simplified();
    EXPECT_TRUE(text.contains("Товарный чек № А - 42")) << text.toStdString();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DOCUMENTS"), "2");
    EXPECT_EQ(Scalar("SELECT LIST(DOC_GC_NUMBER) FROM DOCUMENTS WHERE DOC_GC_NUMBER IS NOT NULL"), "42");
    EXPECT_EQ(Scalar("SELECT GC_NUMBER FROM GOODSCHECK_SETTINGS"), "43");
}

// Receipts with discounts, paid in cash, by card and mixed: what the register journals equals
// what the screen showed, to the kopeck.
TEST_F(Checkout, TwentyReceiptsJournalTheScreensTotalsToTheKopeck) {
    auto& s = ReadyScreen();
    // The fixed seed makes the twenty receipts the same on every run; the two counts checked at
    // the end show this seed yields at least five discounted and five mixed receipts.
    QRandomGenerator random(20261213);
    const QStringList names{"Хлеб", "Молоко", "Сыр", "Чай", "Кофе", "Сахар", "Масло"};
    int discounted = 0, mixed = 0;
    for (int n = 0; n < 20; ++n) {
        // One to five rows per receipt. About a quarter of the rows are weighed, with 0.001–4.999
        // kg. Prices run from 0.01 to 2999.99, and tax codes from 1 to 6. About a third of the
        // rows get a 1–29% position discount when one can be started.
        const int rows = 1 + random.bounded(5);
        for (int r = 0; r < rows; ++r) {
            const bool weighed = random.bounded(4) == 0;
            const QString price = QString::number(random.bounded(1, 300000) / 100.0, 'f', 2);
            const QString quantity = weighed ? QString::number(random.bounded(1, 5000) / 1000.0, 'f', 3)
                                             : QString::number(random.bounded(1, 6));
            core.receipt.AddPosition(Row(QString::number(r + 1), names[random.bounded(names.size())], price,
                                         quantity, weighed ? "11" : "0",
                                         QString::number(1 + random.bounded(6))));
            core.receipt.RecalculateReceipt();
            if (random.bounded(3) == 0 && s.Receipt().Editing().StartPositionDiscount())
                s.Receipt().Editing().EnterDiscount(sale::DiscountMode::Position, sale::DiscountKind::Percent,
                                                    QString::number(random.bounded(1, 30)), "");
        }
        // Receipts 1, 5, 9, 13 and 17 also get a 0.37 receipt discount when one can be started.
        if (n % 4 == 1 && s.Receipt().Editing().StartReceiptDiscount())
            s.Receipt().Editing().EnterDiscount(sale::DiscountMode::Receipt, sale::DiscountKind::Sum, "0.37",
                                                "");
        const QString total = core.receipt.ReceiptTotal();
        discounted += core.receipt.ReceiptDiscountTotal() != "0.00";
        std::vector<qint64> sums;
        // The sums are read from row 1 on and inactive rows are skipped, so they line up in order
        // with the 1059 entries compared below.
        for (int row = 1; row < core.receipt.RowCount(); ++row)
            if (core.receipt.IsActive(row))
                sums.push_back(Kopecks(core.receipt.Cell(row, sale::kColSum)));

        // When n % 3 is 1, PayTypeDefault "1" is set; the other two ways set "0". For the split
        // way, a double-click selects Memo1, Delete clears it, and the digits of total kopecks /
        // 200 are typed. For example, 150.85 gives 15085 / 200 = 75, and the test requires cash
        // plus card to equal the total.
        const int way = n % 3; // cash, card, half and half
        SetOptions({{"PayTypeDefault", way == 1 ? "1" : "0"}});
        QString shownCash, shownCard;
        ExpectPayment([&](kkt::TfmPayCheck& pay) {
            if (way == 2) {
                QTest::mouseDClick(pay.Memo1, Qt::LeftButton);
                QTest::keyClick(&pay, Qt::Key_Delete);
                for (QChar c : QString::number(Kopecks(total) / 200))
                    QTest::keyClick(&pay, c.toLatin1());
            }
            shownCash = pay.Memo1->text();
            shownCard = pay.Memo2->text();
        });
        ExpectSummary();
        s.View().btnCloseCheck->click();
        ASSERT_TRUE(door.Boxes().empty()) << n << ": " << door.Boxes()[0].text.toStdString();
        const std::vector<json> receipts = Receipts();
        ASSERT_EQ(receipts.size(), std::size_t(n + 1)) << n;
        const json& t = receipts.back();
        EXPECT_EQ(t["1020"], Kopecks(total)) << n;
        EXPECT_EQ(t["1031"], Kopecks(shownCash)) << n;
        EXPECT_EQ(t["1081"], Kopecks(shownCard)) << n;
        EXPECT_EQ(t["1215"], 0) << n;
        EXPECT_EQ(t["1031"].get<qint64>() + t["1081"].get<qint64>(), Kopecks(total)) << n;
        mixed += t["1031"] != 0 && t["1081"] != 0;
        ASSERT_EQ(t["1059"].size(), sums.size()) << n;
        for (std::size_t i = 0; i < sums.size(); ++i)
            EXPECT_EQ(t["1059"][i]["1043"], sums[i]) << n << " line " << i;
        EXPECT_FALSE(core.receipt.HasPositions()) << n;
    }
    // The receipts were what this test says they were.
    EXPECT_GE(discounted, 5);
    EXPECT_GE(mixed, 5);
}

} // namespace
