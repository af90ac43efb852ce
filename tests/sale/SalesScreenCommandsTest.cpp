/*
 * Runs the sales-screen commands and menu rules against the receipt model and screen state of
 * ReceiptFixture, which also gathers the notices raised and counts hook calls. Operation-type
 * switches are checked for how they drop or bring back discount commands and how a marked position
 * blocks them. Payment-sign clicks are checked for the sign, mark and refusal that follow. The
 * rest covers the tax-system tables, the removal question, the emptying of free rows before an
 * annul, and the menu rules over tables of cases.
 */
#include "sale/SalesScreenCommands.h"

#include "ReceiptFixture.h"
#include "sale/OperationCodes.h"
#include "sale/SalesScreenMenuRules.h"

using namespace orkal;
using namespace orkal::sale;

class OperationTypeSwitch : public orkal::testing::ReceiptFixture {
protected:
    // Every call uses the same good id, name, kind and price of 150.00, so only the mark type
    // tells the positions apart; the row AddPosition returns is passed back.
    int AddMarked(const QString& markType) {
        NewPosition p;
        p.goodId = "900";
        p.name = "Сигареты";
        p.kind = "P";
        p.price = "150.00";
        p.markType = markType;
        return model.AddPosition(p);
    }
};

// Worked total: 2 × 100.00 plus 50.00 with a 10 percent position discount gives 200.00 + 45.00 =
// 245.00. The switch to a return resets that discount to kind "N", bringing the total to 250.00.
// The switch back to a sale enables the discount commands again but does not restore the dropped
// discount.
TEST_F(OperationTypeSwitch, ReturnDropsDiscountsAndSaleBringsThemBack) {
    Add("100.00", "2");
    const int second = Add("50.00", "1");
    model.SetPositionDiscount(second, "P", "10");
    model.RecalculateReceipt();
    ASSERT_EQ(model.ReceiptTotal(), "245.00");

    ASSERT_TRUE(ChangeOperationType(model, screen, kIncomeReturn));
    EXPECT_EQ(screen.OperationType(), kIncomeReturn);
    EXPECT_EQ(model.PositionDiscountKind(second), "N");
    EXPECT_EQ(model.ReceiptTotal(), "250.00");
    EXPECT_FALSE(model.PositionDiscountEnabled());
    EXPECT_FALSE(model.ReceiptDiscountEnabled());

    ASSERT_TRUE(ChangeOperationType(model, screen, kIncome));
    EXPECT_TRUE(model.PositionDiscountEnabled());
    EXPECT_TRUE(model.ReceiptDiscountEnabled());
    EXPECT_EQ(model.ReceiptTotal(), "250.00");
    EXPECT_TRUE(notices.empty());
}

// A switch to a sale re-enables the position-discount command only when the receipt discount kind
// is "N"; the receipt-discount command comes back either way. Both expense types leave both
// commands off. Only kIncome keeps the receipt discount kind, and every other target resets it to
// "N". Re-choosing kIncome is handled like a real switch.
TEST_F(OperationTypeSwitch, DiscountCommandsByTypeAndReceiptDiscount) {
    const struct {
        int from, to;
        QString receiptKind; // a receipt discount in place before a switch to a sale
        bool position, receipt;
    } cases[] = {
        {kIncomeReturn, kIncome, "N", true, true}, {kIncomeReturn, kIncome, "P", false, true},
        {kIncome, kIncome, "S", false, true}, // re-choosing the same type runs the same way
        {kIncome, kExpense, "N", false, false},    {kIncome, kExpenseReturn, "N", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 -> %2, %3").arg(c.from).arg(c.to).arg(c.receiptKind).toStdString());
        model.ClearReceipt();
        screen.SetOperationType(c.from);
        Add("100.00", "1");
        model.SetReceiptDiscount(c.receiptKind, c.receiptKind == "N" ? "" : "5");
        ASSERT_TRUE(ChangeOperationType(model, screen, c.to));
        EXPECT_EQ(model.PositionDiscountEnabled(), c.position);
        EXPECT_EQ(model.ReceiptDiscountEnabled(), c.receipt);
        EXPECT_EQ(model.ReceiptDiscountKind(), c.to == kIncome ? c.receiptKind : QString("N"));
    }
}

// A position with mark type "4" makes a switch to kExpense fail with one error notice that has no
// caption, and the screen keeps kIncome. Choosing kIncome, which is already in force, still
// succeeds, adds no notice and leaves the forget hook uncalled.
TEST_F(OperationTypeSwitch, MarkedPositionRefusesAChangeButNotTheSameType) {
    Add("10.00", "1");
    AddMarked("4");
    ASSERT_FALSE(ChangeOperationType(model, screen, kExpense));
    EXPECT_EQ(screen.OperationType(), kIncome);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, NoticeKind::Error);
    EXPECT_TRUE(notices[0].caption.isEmpty());
    EXPECT_EQ(notices[0].text,
              " В чеке есть маркированный товар.     \r\n Изменение признака расчета невозможно.     ");

    EXPECT_TRUE(ChangeOperationType(model, screen, kIncome));
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(hooks.forgets, 0);
}

// Mark type "0" does not block the switch, and the successful switch calls the forget hook exactly
// once without raising a notice.
TEST_F(OperationTypeSwitch, WithoutMarkedPositionsLeftoverUnitsAreForgotten) {
    AddMarked("0");
    ASSERT_TRUE(ChangeOperationType(model, screen, kExpense));
    EXPECT_EQ(hooks.forgets, 1);
    EXPECT_TRUE(notices.empty());
}

class PaymentSign : public orkal::testing::ReceiptFixture {};

// Each case gives the sign in force, whether the receipt has positions, the item clicked and its
// check state after the click, then the sign, the returned mark and the error expected. Unchecking
// prepayment or advance falls back to full payment on an empty receipt but is refused when
// positions exist, leaving sign and mark unchanged. Checking full payment on a filled receipt is
// refused and returns false.
TEST_F(PaymentSign, ClicksOnTheFourItems) {
    const QString backRefused =
        " Чек не пустой.     \r\n Переключение на признак ''ПОЛНЫЙ РАСЧЕТ'' невозможно.     ";
    const QString fullRefused =
        " Чек не пустой.      \r\n Установка признака ''ПОЛНЫЙ РАСЧЕТ'' невозможна.     ";
    const struct {
        const char* what;
        int current;
        bool positions;
        int item;
        bool checkedNow; // the mark after the click toggled it
        int sign;        // after
        bool mark;       // the item's mark after
        QString error;
    } cases[] = {
        {"prepayment with positions", kFullPayment, true, kPrepaymentFull, true, kPrepaymentFull, true, {}},
        {"partial over prepayment", kPrepaymentFull, true, kPrepaymentPart, true, kPrepaymentPart, true, {}},
        {"advance on an empty receipt", kFullPayment, false, kAdvance, true, kAdvance, true, {}},
        {"prepayment off on an empty receipt",
         kPrepaymentFull,
         false,
         kPrepaymentFull,
         false,
         kFullPayment,
         false,
         {}},
        {"prepayment off with positions", kPrepaymentFull, true, kPrepaymentFull, false, kPrepaymentFull,
         true, backRefused},
        {"advance off with positions", kAdvance, true, kAdvance, false, kAdvance, true, backRefused},
        {"full payment on an empty receipt", kAdvance, false, kFullPayment, true, kFullPayment, true, {}},
        {"full payment with positions", kPrepaymentPart, true, kFullPayment, true, kPrepaymentPart, false,
         fullRefused},
        {"full payment clicked again", kFullPayment, true, kFullPayment, false, kFullPayment, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model.ClearReceipt();
        notices.clear();
        if (c.positions)
            Add("10.00", "1");
        // The sign is set directly, so each case starts from its own current sign whatever the
        // previous case left.
        screen.SetPaymentMethodSign(c.current);
        EXPECT_EQ(PaymentMethodSignClicked(model, screen, c.item, c.checkedNow), c.mark);
        EXPECT_EQ(screen.PaymentMethodSign(), c.sign);
        // Comparing whole lists makes a case that expects no error fail if any notice appears.
        EXPECT_EQ(NoticeTexts(), c.error.isEmpty() ? QStringList{} : QStringList{c.error});
        for (const auto& n : notices) {
            EXPECT_EQ(n.kind, NoticeKind::Error);
            EXPECT_TRUE(n.caption.isEmpty());
        }
    }
}

// The menu lists five systems and the popup six, in a different order; code 8 appears only in the
// popup and is hidden there. ChooseTaxSystem changes only the code, and the caption follows
// TaxSystemName with the name-table flag set before, here true.
TEST(TaxSystemChoice, MenuAndPopupCodesGoToTheStateOnly) {
    const QStringList menu{"Общая (ОСН)", "УСН (доход)", "УСН (доход-расход)", "ЕСХН", "Патент"};
    const QStringList popup{"ОСН (общая)", "УСН (доход)", "УСН (доход-расход)", "Патент", "ЕСХН", "ЕНВД"};
    const std::vector<int> menuCodes{1, 2, 4, 16, 32}, popupCodes{1, 2, 4, 32, 16, 8};
    QStringList gotMenu, gotPopup;
    std::vector<int> gotMenuCodes, gotPopupCodes;
    for (const auto& item : kTaxSystemMenuItems) {
        gotMenu << item.caption;
        gotMenuCodes.push_back(item.code);
        EXPECT_TRUE(item.visible);
    }
    for (const auto& item : kTaxSystemPopupItems) {
        gotPopup << item.caption;
        gotPopupCodes.push_back(item.code);
        EXPECT_EQ(item.visible, item.code != 8) << item.caption;
    }
    EXPECT_EQ(gotMenu, menu);
    EXPECT_EQ(gotPopup, popup);
    EXPECT_EQ(gotMenuCodes, menuCodes);
    EXPECT_EQ(gotPopupCodes, popupCodes);

    SalesScreenState state;
    state.SetTaxSystem(1, true);
    ChooseTaxSystem(state, 2);
    EXPECT_EQ(state.TaxSystem(), 2);
    EXPECT_EQ(state.TaxSystemCaption(), TaxSystemName(2, true)); // the name table of the settings stays
}

class RemoveAndAnnul : public orkal::testing::ReceiptFixture {};

// A catalogue position is named by its own name and a free-price position by a fixed phrase, each
// followed by the row passed in.
TEST_F(RemoveAndAnnul, RemovalQuestionNamesThePosition) {
    Add("10.00", "1");
    NewPosition free;
    free.name = "Своб. цена";
    free.price = "5.00";
    const int freeRow = model.AddPosition(free);
    EXPECT_EQ(RemovalQuestion(model, 1),
              "Вы действительно желаете удалить из чека позицию     \r\n< Товар 101 > (строка 1) ?     ");
    EXPECT_EQ(RemovalQuestion(model, freeRow), "Вы действительно желаете удалить из чека позицию     \r\n< "
                                               "позиция по свободной цене > (строка 2) ?     ");
}

// An empty receipt gives false. Row 1, marked "E" while still holding data, is emptied in every
// column, and the call returns true while row 2 waits for the question. Once row 2 is also marked
// "E", it is emptied and the call returns false.
TEST_F(RemoveAndAnnul, FreeRowsBeforeTheFirstPositionAreEmptied) {
    EXPECT_FALSE(PrepareAnnul(model)); // the empty receipt: nothing to ask

    Add("10.00", "1");
    Add("20.00", "1");
    // A row left free inside the receipt with what it held.
    model.SetCell(1, kColStatus, "E");
    EXPECT_TRUE(PrepareAnnul(model));
    for (int c = 0; c < kGridColumns; ++c)
        EXPECT_TRUE(model.Cell(1, c).isEmpty()) << c;
    EXPECT_EQ(model.Cell(2, kColName), "Товар 102"); // the position itself waits for the question

    model.SetCell(2, kColStatus, "E");
    EXPECT_FALSE(PrepareAnnul(model));
    EXPECT_TRUE(model.Cell(2, kColName).isEmpty());
}

// Without a connection the data-base menu is all off. When connected, a service account gets only
// its first item and other cashiers get all three. The service menu opens only to an
// administrator: the first item always, and the second only when connected.
TEST(SalesScreenMenus, DataBaseAndServiceMenusByCashierAndConnection) {
    CurrentCashier service;
    service.name = " ZEPTO";
    service.accessMode = kServiceAccount;
    CurrentCashier cashier;
    cashier.name = "Петрова";
    CurrentCashier admin = cashier;
    admin.accessMode = kAdministrator;
    const struct {
        const char* what;
        CurrentCashier who;
        bool connected;
        DataBaseMenuItems db;
        ServiceMenuItems service;
    } cases[] = {
        {"service, connected", service, true, {true, false, false}, {false, false}},
        {"service, no database", service, false, {false, false, false}, {false, false}},
        {"cashier, connected", cashier, true, {true, true, true}, {false, false}},
        {"cashier, no database", cashier, false, {false, false, false}, {false, false}},
        {"admin, connected", admin, true, {true, true, true}, {true, true}},
        {"admin, no database", admin, false, {false, false, false}, {true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DataBaseMenuRule(c.who, c.connected), c.db);
        EXPECT_EQ(ServiceMenuRule(c.who, c.connected), c.service);
    }
}

// Items read rename, price, position discount, receipt discount. Rename needs a free-price
// position. Mark type 4 takes away price and position discount, while 5 does not. A receipt
// discount of kind "P" takes away the position discount, and an empty kind does not. Discounts are
// offered only for kIncome.
TEST(SalesScreenMenus, GridPopupByOperationDiscountTobaccoAndFreePrice) {
    const struct {
        const char* what;
        int operation;
        QString receiptKind;
        int markType;
        bool freePrice;
        GridMenuItems items; // rename, price, position discount, receipt discount
    } cases[] = {
        {"sale, plain position", kIncome, "N", 0, false, {false, true, true, true}},
        {"sale, free-price position", kIncome, "", 0, true, {true, true, true, true}},
        {"sale with a receipt discount", kIncome, "P", 0, false, {false, true, false, true}},
        {"sale, tobacco", kIncome, "N", 4, false, {false, false, false, true}},
        {"sale, other marked good", kIncome, "N", 5, false, {false, true, true, true}},
        {"return", kIncomeReturn, "N", 0, false, {false, true, false, false}},
        {"expense, tobacco", kExpense, "N", 4, false, {false, false, false, false}},
        {"expense return, free price", kExpenseReturn, "N", 0, true, {true, true, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GridMenuRule(c.operation, c.receiptKind, c.markType, c.freePrice), c.items);
    }
}
