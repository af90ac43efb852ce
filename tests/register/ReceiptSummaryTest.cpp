// What the summary window shows and sends after the payment dialog, what the sales screen's
// values make of a receipt's header, and how the window stands after each printing outcome.
#include "register/ReceiptSummary.h"

#include "register/SettlementInputs.h"
#include "sale/ReceiptModel.h"
#include "sale/SalesScreenState.h"

#include <gtest/gtest.h>

namespace orkal::kkt {
namespace {

using Outcome = PrintedReceipt::Outcome;

// Each case gives the typed texts in the order sum, cash, cashless, prepayment, received. It then
// gives the six shown texts, where "- " stands for a zero or empty amount, and the three amounts
// sent in kopecks. In the first case, 1500 received against 1234.50 cash leaves 265.50 change, and
// the cash goes out as 123450.
TEST(ReceiptSummary, ShowsTwoDecimalsADashForZeroAndChangeOnlyWhenTheCashIsCovered) {
    struct Case {
        const char* what;
        PaymentTexts paid;
        ReceiptSummary shown;
        // Kopecks are whole numbers: 1234.50 becomes 123450, and 99.99 becomes 9999.
        FiscalPayment sent;
    };
    // The case of 99.995 received against 100 cash rounds to 100.00, so the cash counts as covered
    // and the change is 0.00 rather than a dash. Typed blanks and line breaks are dropped, so "5
    // 0" reads as 50.00 and gives 45.00 change on 5.00.
    const Case cases[] = {
        {"cash with change",
         {"1234.5", "1234.50", "", "", "1500"},
         {"1234.50", "1234.50", "- ", "- ", "1500.00", "265.50"},
         {123450, 0, 0}},
        {"cash paid exactly",
         {"10", "10.00", "0.00", "", "10"},
         {"10.00", "10.00", "- ", "- ", "10.00", "0.00"},
         {1000, 0, 0}},
        {"nothing received",
         {"99.99", "99.99", "", "", ""},
         {"99.99", "99.99", "- ", "- ", "- ", "- "},
         {9999, 0, 0}},
        {"received less than the cash",
         {"100", "100.00", "", "", "50"},
         {"100.00", "100.00", "- ", "- ", "- ", "- "},
         {10000, 0, 0}},
        {"received short by less than a kopeck",
         {"100", "100.00", "", "", "99.995"},
         {"100.00", "100.00", "- ", "- ", "100.00", "0.00"},
         {10000, 0, 0}},
        {"card only: received is not shown",
         {"250", "", "250.00", "", "300"},
         {"250.00", "- ", "250.00", "- ", "- ", "- "},
         {0, 25000, 0}},
        {"mixed with prepayment",
         {"1000", "300.00", "600.00", "100.00", "500"},
         {"1000.00", "300.00", "600.00", "100.00", "500.00", "200.00"},
         {30000, 60000, 10000}},
        {"blanks and line breaks typed",
         {"5", " 5.0\r\n", "", "", "5 0"},
         {"5.00", "5.00", "- ", "- ", "50.00", "45.00"},
         {500, 0, 0}},
    };
    for (const Case& c : cases) {
        // The received amount is shown only when there is cash and it covers that cash. The
        // card-only case has 300 received but shows a dash.
        const ReceiptSummary s = SummarizePayment(c.paid);
        EXPECT_EQ(s.sum, c.shown.sum) << c.what;
        EXPECT_EQ(s.cash, c.shown.cash) << c.what;
        EXPECT_EQ(s.cashless, c.shown.cashless) << c.what;
        EXPECT_EQ(s.prepayment, c.shown.prepayment) << c.what;
        EXPECT_EQ(s.given, c.shown.given) << c.what;
        EXPECT_EQ(s.change, c.shown.change) << c.what;
        // The amounts sent are taken from the summary, not from the typed texts, so they follow
        // its rounding and its dashes.
        const FiscalPayment p = PaymentOf(s);
        EXPECT_EQ(p.cash, c.sent.cash) << c.what;
        EXPECT_EQ(p.ecash, c.sent.ecash) << c.what;
        EXPECT_EQ(p.prepayment, c.sent.prepayment) << c.what;
    }
}

// The expected window gives, in order, the print marker text, whether printing stays enabled,
// whether the close caption is set, and whether settling is turned off. Only a refusal before any
// receipt opened leaves printing enabled and the caption unchanged.
TEST(ReceiptSummary, TheWindowAfterEachOutcome) {
    FiscalPositions plain(2);
    FiscalPositions marked(2);
    // Only the second position gets a mark type, so "marked" differs from "plain" by this one
    // field.
    marked[1].markType = "17";
    struct Case {
        const char* what;
        Outcome outcome;
        bool atClose;
        // This is a reference into the two lists above, which outlive every case.
        const FiscalPositions& positions;
        AfterPrinting expected;
    };
    // Settling is turned off only when the failure came at closing and the positions include a
    // marked one. A cancel while adding goods to a marked receipt leaves it on.
    const Case cases[] = {
        {"printed", Outcome::Printed, false, marked, {kPrintedNotRecorded, false, true, false}},
        {"refused before a receipt was open",
         Outcome::NotOpened,
         false,
         marked,
         {kNotPrinted, true, false, false}},
        {"cancelled while adding goods",
         Outcome::Cancelled,
         false,
         marked,
         {kNotPrinted, false, true, false}},
        {"cancelled at closing, unmarked",
         Outcome::Cancelled,
         true,
         plain,
         {kNotPrinted, false, true, false}},
        {"cancelled at closing, marked", Outcome::Cancelled, true, marked, {kNotPrinted, false, true, true}},
        {"unknown at closing, marked", Outcome::Unknown, true, marked, {kNotPrinted, false, true, true}},
    };
    for (const Case& c : cases) {
        PrintedReceipt printed;
        printed.outcome = c.outcome;
        printed.failedAtClose = c.atClose;
        const AfterPrinting a = StateAfterPrinting(printed, c.positions);
        EXPECT_EQ(a.printMarker, c.expected.printMarker) << c.what;
        EXPECT_EQ(a.printEnabled, c.expected.printEnabled) << c.what;
        EXPECT_EQ(a.closeCaption, c.expected.closeCaption) << c.what;
        EXPECT_EQ(a.disableSettling, c.expected.disableSettling) << c.what;
    }
}

// Operation types 1 to 4 each have their own caption, starting with a blank. Any other type gives
// an empty caption.
TEST(ReceiptSummary, CaptionsByOperationType) {
    EXPECT_EQ(PayCheckCaption(1), " Расчет с покупателем (ПРИХОД)");
    EXPECT_EQ(PayCheckCaption(2), " ВОЗВРАТ ПРИХОДА");
    EXPECT_EQ(PayCheckCaption(3), " Расчет с клиентом (РАСХОД)");
    EXPECT_EQ(PayCheckCaption(4), " ВОЗВРАТ РАСХОДА");
    EXPECT_TRUE(PayCheckCaption(5).isEmpty());
}

// The screen's and receipt's texts reach the header with their blanks trimmed. The buyer's name
// and INN are sent only once the legal-entity flag is set.
TEST(SettlementInputs, TheHeaderTakesTheScreenTheReceiptAndTheSettings) {
    sale::SalesScreenValues screen;
    screen.cashier.name = "  Зайцева Н.В. ";
    screen.cashier.inn = " 123456789012 ";
    screen.operationType = 2;
    screen.paymentMethodSign = 4;
    screen.taxSystem = 2;
    screen.ownEmail = "shop@example.ru";
    sale::ReceiptState receipt;
    receipt.buyerName = "ООО Ромашка"; // left over after the box was unticked: not sent
    receipt.buyerInn = "7707083893";
    receipt.contact = " +79991234567 ";
    receipt.returnFpd = " 1234567890 ";

    // The arguments are the USN-with-NDS flag, the time zone and the default pay type. The time
    // zone " 3 " is trimmed and read as 3.
    const SettlementOptions options = ReadSettlementOptions("1", " 3 ", "1");
    EXPECT_EQ(options.usnWithNds, 1);
    EXPECT_EQ(options.timeZone, 3);
    EXPECT_EQ(options.payTypeDefault, "1");
    FiscalReceiptHeader h = ReceiptHeaderOf(screen, receipt, options);
    EXPECT_EQ(h.operationType, 2);
    EXPECT_EQ(h.taxSystem, 2);
    EXPECT_EQ(h.usnWithNds, 1);
    EXPECT_EQ(h.cashierName, "Зайцева Н.В.");
    EXPECT_EQ(h.cashierInn, "123456789012");
    // A default receipt state is not a legal entity, so the buyer's name typed earlier is dropped
    // from the header.
    EXPECT_FALSE(h.legalEntity);
    EXPECT_TRUE(h.buyerName.isEmpty());
    EXPECT_EQ(h.contact, "+79991234567");
    EXPECT_EQ(h.ownEmail, "shop@example.ru");
    EXPECT_EQ(h.returnFiscalSign, "1234567890");
    EXPECT_EQ(h.timeZone, 3);

    receipt.legalEntity = true;
    h = ReceiptHeaderOf(screen, receipt, options);
    EXPECT_EQ(h.buyerName, "ООО Ромашка");
    EXPECT_EQ(h.buyerInn, "7707083893");

    // A setting that is not a number: "USNWithNDS" is refused by the checks, no time zone is sent.
    const SettlementOptions odd = ReadSettlementOptions("да", "", "");
    EXPECT_EQ(odd.usnWithNds, -1);
    EXPECT_EQ(odd.timeZone, 0);
    // The -1 is carried into the build inputs unchanged. The tax system label is the text passed
    // in, not one derived from the tax system number.
    const FiscalBuildInputs in = BuildInputsOf(screen, "УСН доход", odd);
    EXPECT_EQ(in.usnWithNds, -1);
    EXPECT_EQ(in.taxSystem, 2);
    EXPECT_EQ(in.operationType, 2);
    EXPECT_EQ(in.taxSystemLabel, "УСН доход");
}

} // namespace
} // namespace orkal::kkt
