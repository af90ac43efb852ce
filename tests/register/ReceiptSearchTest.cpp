// The receipt search against a real database: each criterion alone and together, literal wildcard
// characters in a buyer's name, both ends of a date range and the return mode; the texts the lists
// show; and the goods cheque copy's lines, title and numbering.
#include "register/ReceiptSearch.h"

#include "db/ReceiptSearchStore.h"
#include "db/ReceiptStore.h"
#include "db/StatementAccess.h"
#include "db/UpgradeSchema.h"
#include "marking/MarkTypes.h"
#include "support/DataModuleFixture.h"

namespace orkal::kkt {
namespace {

// A document to seed. The date is "dd.mm.yyyy" text, and a nullopt buyer field is written as no
// buyer.
struct Seed {
    QString fiscalSign;
    int docType;
    int checkType;
    QString date; // "dd.mm.yyyy"
    QString time;
    std::optional<QString> buyerName;
    std::optional<QString> buyerInn;
};

// Newest first: the order the search gives.
const Seed kSeeds[] = {
    {"4444", 3, 1, "10.03.2026", "09:30", "Д'Артаньян и Ко", "7703000001"},
    {"2222", 3, 2, "05.03.2026", "12:00", "100% Сок_Плюс", "7702000001"},
    {"3333", 3, 1, "05.03.2026", "08:00", "1000 Сокплюс", "770200000"},
    {"5555", 1, 1, "05.03.2026", "07:00", "1000 Сокплюс", "7702000001"}, // not a fiscal receipt
    {"1111", 3, 1, "01.03.2026", "10:15", "ООО «Ромашка»", "7701234567"},
    {"6666", 3, 3, "28.02.2026", "23:59", std::nullopt, std::nullopt},
};

class ReceiptSearch : public orkal::testing::DataModuleFixture {
protected:
    void SetUp() override {
        DataModuleFixture::SetUp();
        ASSERT_TRUE(db::UpgradeSchema(*module));
    }

    // Each document gets the next number from m_number and the same cashier, sum and payments. No
    // stock-move function is passed. The new document's id is returned.
    int Write(const Seed& s, const std::vector<db::DocumentLine>& lines = {}) {
        db::DocumentHeader h;
        h.docType = s.docType;
        h.checkType = s.checkType;
        h.user = "Зайцева Н.В.";
        h.number = ++m_number;
        h.fiscalSign = s.fiscalSign;
        h.date = s.date;
        h.time = s.time;
        h.taxSystem = 1;
        h.sum = "100.00";
        h.cash = "100.00";
        h.cashless = "0.00";
        h.buyerName = s.buyerName;
        h.buyerInn = s.buyerInn;
        return db::WriteReceipt(module->Main(), h, lines, {});
    }

    // The fiscal signs are returned in the order the search gave, so each case checks both which
    // receipts match and their order.
    QStringList Found(const db::ReceiptSearchCriteria& c) {
        QStringList signs;
        for (const db::FoundReceipt& r : db::SearchReceipts(module->Main(), c))
            signs << r.fiscalSign;
        return signs;
    }

    int m_number = 0;
};

// An ordinary line with kind "1" and VAT rate 1, the price used as both base and sale price.
db::DocumentLine Line(const QString& name, const QString& price, const QString& quantity) {
    db::DocumentLine l;
    l.name = name;
    l.kind = "1";
    l.basePrice = price;
    l.price = price;
    l.quantity = quantity;
    l.vatRate = 1;
    return l;
}

// Criteria built up one at a time.
struct Ask {
    db::ReceiptSearchCriteria c;
    // Each setter assigns through the comma operator and returns *this, so calls chain as in
    // Ask().Sales().Name("сок").c.
    Ask& Sales() { return c.salesOnly = true, *this; }
    Ask& Sign(const QString& v) { return c.fiscalSign = v, *this; }
    Ask& Dates(QDate from, QDate to) { return c.from = from, c.to = to, *this; }
    Ask& Inn(const QString& v) { return c.buyerInn = v, *this; }
    Ask& Name(const QString& v) { return c.buyerName = v, *this; }
};

// With no criteria, every receipt of document type 3 comes back newest first; 5555, of type 1,
// never appears. Sales only keeps check type 1, which drops the return 2222 and the expense 6666.
// The taxpayer number must match whole: "770200000" finds only 3333. A name matches as a
// case-blind part. Were % or _ wildcards, "100%" and "сок_" would also find "1000 Сокплюс".
TEST_F(ReceiptSearch, CriteriaAloneAndTogether) {
    for (const Seed& s : kSeeds)
        Write(s);
    // 6666 at 23:59 on 28 February falls in a range ending that day, so the end date covers the
    // whole day.
    const QDate mar1(2026, 3, 1), mar5(2026, 3, 5), mar10(2026, 3, 10);
    const struct {
        const char* what;
        db::ReceiptSearchCriteria criteria;
        QStringList expected;
    } cases[] = {
        {"nothing: every fiscal receipt, newest first", Ask().c, {"4444", "2222", "3333", "1111", "6666"}},
        {"return mode: sales only", Ask().Sales().c, {"4444", "3333", "1111"}},
        {"fiscal sign", Ask().Sign("2222").c, {"2222"}},
        {"fiscal sign with blanks around", Ask().Sign(" 2222 ").c, {"2222"}},
        {"fiscal sign is matched whole", Ask().Sign("222").c, {}},
        {"fiscal sign of a document that is not a receipt", Ask().Sign("5555").c, {}},
        {"dates, both ends included", Ask().Dates(mar1, mar5).c, {"2222", "3333", "1111"}},
        {"one day", Ask().Dates(mar5, mar5).c, {"2222", "3333"}},
        {"range ending the day before", Ask().Dates(QDate(2026, 2, 1), QDate(2026, 2, 28)).c, {"6666"}},
        {"range the wrong way round", Ask().Dates(mar10, mar1).c, {}},
        {"buyer taxpayer number", Ask().Inn("7702000001").c, {"2222"}},
        {"buyer taxpayer number is matched whole", Ask().Inn("770200000").c, {"3333"}},
        {"a part of the name in another case", Ask().Name("ромаШКА").c, {"1111"}},
        {"percent sign matched as itself", Ask().Name("100%").c, {"2222"}},
        {"underscore matched as itself", Ask().Name("сок_").c, {"2222"}},
        {"apostrophe", Ask().Name("д'артаньян").c, {"4444"}},
        {"escape character typed", Ask().Name("¤").c, {}},
        {"name and return mode", Ask().Sales().Name("сок").c, {"3333"}},
        {"dates and taxpayer number", Ask().Dates(mar5, mar10).Inn("7703000001").c, {"4444"}},
        {"every criterion",
         Ask().Sales().Sign("1111").Dates(mar1, mar1).Inn("7701234567").Name("ООО").c,
         {"1111"}},
        {"every criterion, one missing the receipt",
         Ask().Sales().Sign("1111").Dates(mar1, mar1).Inn("7701234567").Name("сок").c,
         {}},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the case's text to any failure inside this loop pass.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Found(c.criteria), c.expected);
    }
}

TEST_F(ReceiptSearch, AFoundReceiptCarriesItsColumnsAndItsLines) {
    db::DocumentLine marked = Line("Сигареты", "150.00", "1");
    marked.unit = 0;
    marked.markType = 4;
    marked.gtin = "04600000000001";
    marked.serial = "ABCDEFG";
    marked.country = 398;
    marked.declaration = "10702070/010126/0000001";
    marked.paymentMethodSign = 4;
    db::DocumentLine weighed = Line("Сыр", "500.00", "0.250");
    weighed.unit = 11;
    weighed.vatRate = 2;
    weighed.part = "1/4";
    // kSeeds[4] is written with a marked line and a weighed one; it is the only document, so a
    // search with no criteria finds just it.
    const int id = Write(kSeeds[4], {marked, weighed});
    const std::vector<db::FoundReceipt> found = db::SearchReceipts(module->Main(), {});
    ASSERT_EQ(found.size(), 1u);
    const db::FoundReceipt& r = found[0];
    EXPECT_EQ(r.id, id);
    EXPECT_EQ(FoundDateText(r.date), "01.03.2026");
    EXPECT_EQ(FoundTimeText(r.time), "10:15:00");
    EXPECT_EQ(r.checkType, 1);
    EXPECT_EQ(r.taxSystem, 1);
    EXPECT_EQ(r.sum, "100.00");
    EXPECT_EQ(PaymentCellText(r.cash), "100.00");
    // A cashless value of 0.00 shows as a blank cell, like the NULL advance below.
    EXPECT_EQ(PaymentCellText(r.cashless), "");
    EXPECT_EQ(PaymentCellText(r.advance), ""); // NULL: paid in cash only
    EXPECT_EQ(r.buyerName, "ООО «Ромашка»");
    EXPECT_EQ(r.user, "Зайцева Н.В.");
    // The copy number stays 0 until NumberCopiedReceipt sets it.
    EXPECT_EQ(r.chequeNumber, 0);

    const std::vector<db::FoundReceiptLine> lines = db::ReceiptLines(module->Main(), id);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].name, "Сигареты");
    EXPECT_EQ(MarkTypeCellText(lines[0].markType), QString::fromUtf8(marking::MarkTypeShortName(4).data()));
    // 398 shows as "импорт", as CodedColumns shows for any code other than 643, 0 or none.
    EXPECT_EQ(CountryCellText(lines[0].country), "импорт");
    EXPECT_EQ(lines[0].gtin, "04600000000001");
    EXPECT_EQ(lines[0].serial, "ABCDEFG");
    EXPECT_EQ(lines[0].declaration, "10702070/010126/0000001");
    EXPECT_EQ(PaymentSignText(lines[0].paymentMethodSign), "полный расчет");
    EXPECT_EQ(UnitCellText(lines[0].unit), "шт");
    EXPECT_EQ(lines[1].quantity, "0.250");
    EXPECT_EQ(UnitCellText(lines[1].unit), "кг");
    EXPECT_EQ(VatCellText(lines[1].vatRate), "НДС 10%");
    EXPECT_EQ(lines[1].part, "1/4");
    // An id with no document gives an empty list, not a failure.
    EXPECT_TRUE(db::ReceiptLines(module->Main(), id + 1).empty());
}

TEST(ReceiptSearchTexts, CodedColumns) {
    const std::optional<int> null;
    const struct {
        QString shown, expected;
    } cases[] = {
        {CheckTypeText(1), "приход"},
        {CheckTypeText(2), "взв.прихода"},
        {CheckTypeText(3), "расход"},
        {CheckTypeText(4), "взв.расхода"},
        {CheckTypeText(0), ""},
        {CheckTypeText(5), ""},
        {CheckTypeText(null), ""},
        {TaxSystemText(1), "ОСН"},
        {TaxSystemText(2), "УСН(д)"},
        {TaxSystemText(4), "УСН(д-р)"},
        {TaxSystemText(8), "ЕНВД"},
        {TaxSystemText(16), "ЕСХН"},
        {TaxSystemText(32), "Патент"},
        {TaxSystemText(3), "???"},
        {TaxSystemText(0), "???"},
        {TaxSystemText(null), "???"},
        {PaymentCellText("0.00"), ""},
        {PaymentCellText("0.009"), ""},
        {PaymentCellText("-0.005"), ""},
        {PaymentCellText("0.01"), "0.01"},
        {PaymentCellText("-0.01"), "-0.01"},
        {PaymentCellText("12.5"), "12.5"},
        {PaymentCellText("1,25"), ""},
        {PaymentCellText("abc"), ""},
        {PaymentCellText(""), ""},
        {UnitCellText(0), "шт"},
        {UnitCellText(11), "кг"},
        {UnitCellText(10), "г"},
        {UnitCellText(7), ""},
        {UnitCellText(null), ""},
        {VatCellText(1), "НДС 20%"},
        {VatCellText(4), "НДС 10/110"},
        {VatCellText(5), "НДС 0%"},
        {VatCellText(6), "НДС не обл."},
        {VatCellText(7), "НДС 5%"},
        {VatCellText(11), "НДС 22%"},
        {VatCellText(10), "НДС 7/107"},
        {VatCellText(12), "НДС 22/122"},
        {VatCellText(0), "- - -"},
        {VatCellText(13), "- - -"},
        {VatCellText(null), "- - -"},
        {PaymentSignText(1), "предопл.100%"},
        {PaymentSignText(2), "предопл."},
        {PaymentSignText(3), "аванс"},
        {PaymentSignText(4), "полный расчет"},
        {PaymentSignText(5), ""},
        {PaymentSignText(null), ""},
        {MarkTypeCellText(0), ""},
        {MarkTypeCellText(36), QString::fromUtf8(marking::MarkTypeShortName(36).data())},
        {MarkTypeCellText(37), "unknown"},
        {MarkTypeCellText(-1), "unknown"},
        {CountryCellText(643), ""},
        {CountryCellText(0), ""},
        {CountryCellText(null), ""},
        {CountryCellText(156), "импорт"},
        {FoundDateText(QDate(2026, 1, 2)), "02.01.2026"},
        {FoundTimeText(QTime(7, 5, 3)), "07:05:03"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, c.expected);
}

// Sums are figured in exact decimals and rounded half away from zero. 1.005 × 1 gives 1.01 and
// -0.125 gives -0.13. 33.33 × 0.333 = 11.09889 gives 11.10, and 99.99 × 0.001 = 0.09999 gives
// 0.10. An unreadable price or empty quantity gives 0.00. 123456789.99 × 1000 keeps every digit.
TEST(ReceiptSearchTexts, CopyLineSumsAreExactAndRoundHalvesAwayFromZero) {
    const struct {
        const char *price, *quantity, *sum;
    } cases[] = {
        {"1.005", "1", "1.01"},
        {"0.35", "3", "1.05"},
        {"45.50", "3.500", "159.25"},
        {"33.33", "0.333", "11.10"},
        {"0.125", "1.000", "0.13"},
        {"-0.125", "1", "-0.13"},
        {"99.99", "0.001", "0.10"},
        {"0.004", "1", "0.00"},
        {"abc", "1", "0.00"},
        {"10.00", "", "0.00"},
        {"123456789.99", "1000.000", "123456789990.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CopyLineSum(c.price, c.quantity), c.sum) << c.price << " × " << c.quantity;
}

// Lines with the same name and price merge: Хлеб at 45.50 gives 1 + 2.5 = 3.5 and 159.25. Хлеб at
// 50.00 stays apart. The result is ordered by name, numbered from 1 and given with three-decimal
// quantities.
TEST_F(ReceiptSearch, ACopyMergesLinesOfOneNameAndPrice) {
    const int id = Write(kSeeds[4], {Line("Хлеб", "45.50", "1"), Line("Молоко", "89.90", "2"),
                                     Line("Хлеб", "45.50", "2.5"), Line("Хлеб", "50.00", "1"),
                                     Line("Яйца д'Эко", "0.35", "3")});
    // This second receipt's Хлеб at 45.50 must not be added to the first receipt's 3.5.
    Write(kSeeds[0], {Line("Хлеб", "45.50", "7")}); // another receipt's line stays out
    const std::vector<db::GoodsChequeLine> lines = CopyChequeLines(db::CopyLines(module->Main(), id));
    ASSERT_EQ(lines.size(), 4u);
    const struct {
        int number;
        const char *name, *price, *quantity, *sum;
    } expected[] = {
        {1, "Молоко", "89.90", "2.000", "179.80"},
        {2, "Хлеб", "45.50", "3.500", "159.25"},
        {3, "Хлеб", "50.00", "1.000", "50.00"},
        {4, "Яйца д'Эко", "0.35", "3.000", "1.05"},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].number, expected[i].number);
        EXPECT_EQ(lines[i].code, 0);
        EXPECT_EQ(lines[i].name, expected[i].name);
        EXPECT_EQ(lines[i].price, expected[i].price);
        EXPECT_EQ(lines[i].quantity, expected[i].quantity);
        EXPECT_EQ(lines[i].sum, expected[i].sum);
    }
}

TEST(ReceiptSearchTexts, CopyTitleUsesTheReceiptsNumberOrTheRunningOne) {
    db::GoodsChequeSettings settings;
    settings.prefix = "А";
    settings.number = 41;
    db::FoundReceipt receipt;
    receipt.date = QDate(2026, 3, 5);

    // A receipt with no number of its own (0) takes the prefix and number from the settings,
    // written "А - 41"; with an empty prefix the " - " is dropped as well.
    CopyTitle t = CopyChequeTitle(receipt, settings);
    EXPECT_EQ(t.title, "Товарный чек № А - 41 от 05 марта 2026 г.");
    EXPECT_EQ(t.prefix, "А");
    EXPECT_EQ(t.number, 41);

    settings.prefix.clear();
    EXPECT_EQ(CopyChequeTitle(receipt, settings).title, "Товарный чек № 41 от 05 марта 2026 г.");

    // The receipt's own number and prefix win over the settings' 41.
    receipt.chequeNumber = 7;
    receipt.chequePrefix = "Б";
    t = CopyChequeTitle(receipt, settings);
    EXPECT_EQ(t.title, "Товарный чек № Б - 7 от 05 марта 2026 г.");
    EXPECT_EQ(t.prefix, "Б");
    EXPECT_EQ(t.number, 7);
    receipt.chequePrefix.clear();
    t = CopyChequeTitle(receipt, settings);
    EXPECT_EQ(t.title, "Товарный чек № 7 от 05 марта 2026 г.");
    EXPECT_EQ(t.prefix, "");

    EXPECT_EQ(CopySellerLine("Зайцева Н.В."), "/ Зайцева Н.В. /");
    // An empty seller name is replaced by a line to be signed.
    EXPECT_EQ(CopySellerLine(""), "/ ____________________ /");
}

// Only kSeeds[4], a fiscal receipt of check type 1, has a goods cheque: the return and the type 1
// document do not.
TEST_F(ReceiptSearch, OnlyASaleHasACopyAndItIsNumberedOnce) {
    const int sale = Write(kSeeds[4]);
    const int refund = Write(kSeeds[1]);
    const int other = Write(kSeeds[3]);
    auto read = [&](int id) { return *db::ReadFoundReceipt(module->Main(), id); };
    EXPECT_TRUE(HasGoodsCheque(read(sale)));
    EXPECT_FALSE(HasGoodsCheque(read(refund)));
    EXPECT_FALSE(HasGoodsCheque(read(other))); // a sale, but not a fiscal receipt
    // An id with no document reads as empty.
    EXPECT_FALSE(db::ReadFoundReceipt(module->Main(), other + 100));

    // The settings table is cleared and refilled with one row, so the counter starts at 41.
    Exec("DELETE FROM GOODSCHECK_SETTINGS");
    Exec("INSERT INTO GOODSCHECK_SETTINGS (GC_NUMBERPREF, GC_NUMBER) VALUES ('А', 41)");
    // The first numbering stores 41 and "А" on the receipt, returns true and moves GC_NUMBER on to
    // 42.
    EXPECT_TRUE(db::NumberCopiedReceipt(module->Main(), sale, 41, "А"));
    EXPECT_EQ(read(sale).chequeNumber, 41);
    EXPECT_EQ(read(sale).chequePrefix, "А");
    EXPECT_EQ(Scalar("SELECT GC_NUMBER FROM GOODSCHECK_SETTINGS"), "42");

    // A second copy keeps the number and leaves the counter alone.
    EXPECT_FALSE(db::NumberCopiedReceipt(module->Main(), sale, 42, "А"));
    EXPECT_EQ(read(sale).chequeNumber, 41);
    EXPECT_EQ(Scalar("SELECT GC_NUMBER FROM GOODSCHECK_SETTINGS"), "42");
    // The return, which was never numbered, still reads 0.
    EXPECT_EQ(read(refund).chequeNumber, 0);
}

} // namespace
} // namespace orkal::kkt
