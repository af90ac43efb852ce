// Building the fiscal positions from the receipt on the sales screen.
#include "register/FiscalPositions.h"

#include "sale/MarkedUnits.h"
#include "sale/OperationCodes.h"
#include "sale/ReceiptModel.h"

#include <QStringList>
#include <deque>
#include <gtest/gtest.h>

namespace orkal::testing {
namespace {

// A row of kind "P" with object kind "Т", unit "0" and no tax set; the tests set the tax and the
// other fields as they need.
sale::NewPosition Row(const QString& id, const QString& name, const QString& price, const QString& quantity) {
    sale::NewPosition p;
    p.goodId = id;
    p.kind = "P";
    p.name = name;
    p.price = price;
    p.quantity = quantity;
    p.objectKind = "Т";
    p.unit = "0";
    return p;
}

class FiscalPositionsTest : public ::testing::Test {
protected:
    // Sets the callbacks again on each call before building. askVatRate answers from the
    // vatAnswers queue in order and returns nullopt when the queue is empty, which cancels the
    // build. askYesNo returns yes. Both record their prompt in asked.
    kkt::FiscalBuild Build() {
        in.askVatRate = [this](const QString& caption) -> std::optional<int> {
            asked << caption;
            if (vatAnswers.empty())
                return std::nullopt;
            const int rate = vatAnswers.front();
            vatAnswers.pop_front();
            return rate;
        };
        in.askYesNo = [this](const QString& text) {
            asked << text;
            return yes;
        };
        return kkt::BuildFiscalPositions(model, in);
    }

    sale::SalesScreenState screen;
    sale::ReceiptModel model{screen};
    // Filled by a lambda called in place, so every test starts with tax system 1 and all other
    // inputs at their defaults.
    kkt::FiscalBuildInputs in = [] {
        kkt::FiscalBuildInputs i;
        i.taxSystem = 1;
        return i;
    }();
    std::deque<int> vatAnswers;
    bool yes = false;
    QStringList asked;
};

// Traced: under system 1, row tax "2" is taken as it stands, while an empty tax or "13" makes the
// build ask. System 2 without VAT gives "6". System 4 with option 1 keeps "12". Systems 16 and 32
// give "6", even with option 1. System 8, system 0 and option 2 fail with an error text.
TEST_F(FiscalPositionsTest, VatCodeFollowsTheTaxationSystem) {
    struct Case {
        int taxSystem;
        int usnWithNds;
        QString rowTax;
        std::deque<int> answers;
        QString vat; // empty: refused or cancelled
        QStringList asked;
        QString errorStart;
    };
    const QString question = "Укажите ставку НДС для товара в строке 1";
    const std::vector<Case> cases = {
        {1, 0, "2", {}, "2", {}, ""},
        {1, 0, "", {7}, "7", {question}, ""},
        {1, 0, "13", {11}, "11", {question}, ""},
        {1, 0, "", {}, "", {question}, ""}, // cancelled
        {2, 0, "2", {}, "6", {}, ""},
        {4, 1, "12", {}, "12", {}, ""},
        {2, 1, "", {5}, "5", {question}, ""},
        {4, 2, "2", {}, "", {}, "Сбой в работе программы:   \r\nНекорректное значение опции"},
        {16, 0, "2", {}, "6", {}, ""},
        {32, 1, "2", {}, "6", {}, ""},
        {8,
         0,
         "2",
         {},
         "",
         {},
         " При работе программы возникла ошибка:     \r\n 'указана некорректная СНО - ЕНВД'."},
        {0, 0, "2", {}, "", {}, " При работе программы произошла ошибка:     \r\n 'неизвестная система"},
    };
    for (const Case& c : cases) {
        model.ClearReceipt();
        sale::NewPosition p = Row("5", "Хлеб", "40.00", "1");
        p.tax = c.rowTax;
        model.AddPosition(p);
        in.taxSystem = c.taxSystem;
        in.usnWithNds = c.usnWithNds;
        vatAnswers = c.answers;
        asked.clear();
        const kkt::FiscalBuild b = Build();
        const std::string what =
            std::to_string(c.taxSystem) + "/" + std::to_string(c.usnWithNds) + "/" + c.rowTax.toStdString();
        EXPECT_EQ(asked, c.asked) << what;
        // An empty expected code means a failure: either an error whose text begins with
        // errorStart, or a cancel when errorStart is empty.
        if (!c.vat.isEmpty()) {
            ASSERT_TRUE(b.Ok()) << what << b.error.toStdString();
            ASSERT_EQ(b.positions.size(), 1u) << what;
            EXPECT_EQ(b.positions[0].vatCode, c.vat) << what;
        } else {
            EXPECT_FALSE(b.Ok()) << what;
            EXPECT_TRUE(b.positions.empty()) << what;
            EXPECT_EQ(b.error.left(c.errorStart.size()), c.errorStart) << what;
            EXPECT_EQ(b.cancelled, c.errorStart.isEmpty()) << what;
        }
    }
}

// The bread carries a 10% discount, so 45.50 × 0.9 = 40.95, while basePrice keeps 45.50. Its name
// is trimmed. Kind "P" becomes "1", kind "W" becomes "2" with the quantity shown to three places,
// and the service keeps its object kind "4".
TEST_F(FiscalPositionsTest, FullPaymentTakesEachRowAsTheReceiptShowsIt) {
    sale::NewPosition bread = Row("5", "  Хлеб  ", "45.50", "3");
    bread.tax = "2";
    bread.barcode = "4600000000012";
    bread.country = "643";
    const int breadRow = model.AddPosition(bread);
    model.SetPositionDiscount(breadRow, "P", "10");

    sale::NewPosition potatoes = Row("6", "Картофель", "100.00", "1.5");
    potatoes.kind = "W";
    potatoes.unit = "11";
    potatoes.tax = "1";
    potatoes.objectKind = "АТ";
    potatoes.country = "156";
    potatoes.declaration = "10702070/010120/0000001";
    model.AddPosition(potatoes);

    sale::NewPosition service = Row("", "Доставка", "250.00", "1");
    service.objectKind = "4";
    service.tax = "6";
    model.AddPosition(service);

    sale::NewPosition zero = Row("7", "Пакет", "0.00", "1");
    zero.tax = "1";
    model.AddPosition(zero);
    model.RecalculateReceipt();
    ASSERT_EQ(model.Cell(breadRow, sale::kColPrice), "40.95");

    const kkt::FiscalBuild b = Build();
    ASSERT_TRUE(b.Ok()) << b.error.toStdString();
    EXPECT_TRUE(asked.isEmpty());
    // The bag costs 0.00, so its row sum is zero and it is left out.
    ASSERT_EQ(b.positions.size(), 3u) << "the row with a zero sum is left out";

    kkt::FiscalPosition expected;
    expected.goodId = "5";
    expected.name = "Хлеб";
    expected.kind = "1";
    expected.basePrice = "45.50";
    expected.price = "40.95";
    expected.quantity = "3";
    expected.gtin = "4600000000012";
    expected.vatCode = "2";
    expected.unitCode = "0";
    expected.country = "643";
    // Compares the whole position, so every field not set in expected must still be at its
    // default.
    EXPECT_EQ(b.positions[0], expected) << "the domestic country is kept like any other";

    EXPECT_EQ(b.positions[1].kind, "2");
    EXPECT_EQ(b.positions[1].quantity, "1.500");
    EXPECT_EQ(b.positions[1].unitCode, "11");
    EXPECT_EQ(b.positions[1].country, "156");
    EXPECT_EQ(b.positions[1].declaration, "10702070/010120/0000001");

    EXPECT_EQ(b.positions[2].kind, "4");
    EXPECT_EQ(b.positions[2].goodId, "");
    EXPECT_EQ(b.positions[2].basePrice, "250.00") << "a free price has no catalogue price: its own";
}

// The first row is always valid and the second is broken in one way. Each error names row 2, and
// no positions come back at all, not even for the valid first row.
TEST_F(FiscalPositionsTest, FullPaymentRefusesRowsItCannotSend) {
    struct Case {
        const char* what;
        std::function<void(sale::NewPosition&)> change;
        QString error;
    };
    const std::vector<Case> cases = {
        {"no name", [](auto& p) { p.name = "   "; }, " Отсутствует название товара в строке 2     "},
        {"unit outside the table", [](auto& p) { p.unit = "13"; },
         " Не указано или указано некорректное значение     \r\n реквизита 'мера количества' для позиции:    "
         " "
         "\r\n < Молоко > (строка 2)     "},
        {"no unit", [](auto& p) { p.unit = ""; },
         " Не указано или указано некорректное значение     \r\n реквизита 'мера количества' для позиции:    "
         " "
         "\r\n < Молоко > (строка 2)     "},
        {"mark type outside the known ones", [](auto& p) { p.markType = "51"; },
         " В работе программы произошел сбой:   \n\r неизвестный тип маркировки.     "},
    };
    for (const Case& c : cases) {
        model.ClearReceipt();
        sale::NewPosition ok = Row("5", "Хлеб", "40.00", "1");
        ok.tax = "1";
        model.AddPosition(ok);
        sale::NewPosition p = Row("8", "Молоко", "80.00", "1");
        p.tax = "1";
        c.change(p);
        model.AddPosition(p);
        const kkt::FiscalBuild b = Build();
        EXPECT_EQ(b.error, c.error) << c.what;
        EXPECT_TRUE(b.positions.empty()) << c.what;
    }
}

// Sign 2 asks the rate for every row, even one that has a tax. Each position has kind "10" and
// quantity "1", with the row sum as its price: 45.50 × 2 = 91.00. A row without a unit is
// accepted.
TEST_F(FiscalPositionsTest, PrepaymentsAskTheRateForEveryRowAndTakeTheRowSum) {
    in.paymentMethodSign = 2;
    sale::NewPosition a = Row("5", "Хлеб", "45.50", "2");
    a.tax = "2"; // not used for prepayments
    model.AddPosition(a);
    sale::NewPosition b = Row("9", "Сахар", "70.00", "1");
    b.unit = "";
    model.AddPosition(b);
    model.RecalculateReceipt();
    vatAnswers = {1, 3};
    const kkt::FiscalBuild built = Build();
    ASSERT_TRUE(built.Ok()) << built.error.toStdString();
    EXPECT_EQ(asked, QStringList({"Укажите ставку НДС для товара в строке 1",
                                  "Укажите ставку НДС для товара в строке 2"}));
    ASSERT_EQ(built.positions.size(), 2u);
    kkt::FiscalPosition expected;
    expected.goodId = "5";
    expected.name = "Хлеб";
    expected.kind = "10";
    expected.basePrice = expected.price = "91.00";
    expected.quantity = "1";
    expected.vatCode = "1";
    expected.unitCode = "0";
    expected.packUnits = "";
    EXPECT_EQ(built.positions[0], expected);
    EXPECT_EQ(built.positions[1].vatCode, "3");
    EXPECT_EQ(built.positions[1].price, "70.00");

    // Under УСН without VAT nothing is asked.
    in.taxSystem = 2;
    // The queue was used up above; since nothing is asked under system 2, the empty queue cancels
    // nothing and every code is "6".
    asked.clear();
    const kkt::FiscalBuild usn = Build();
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_EQ(usn.positions.size(), 2u);
    EXPECT_EQ(usn.positions[1].vatCode, "6");
}

// Sign 3 gives a single position with no name and no id, priced at the total 300.00 + 2 × 100.00 =
// 500.00. The rate is asked once, with no row number.
TEST_F(FiscalPositionsTest, AnAdvanceIsOneNamelessPositionOfTheTotal) {
    in.paymentMethodSign = 3;
    model.AddPosition(Row("5", "Хлеб", "300.00", "1"));
    model.AddPosition(Row("6", "Масло", "100.00", "2"));
    model.RecalculateReceipt();
    vatAnswers = {1};
    const kkt::FiscalBuild b = Build();
    ASSERT_TRUE(b.Ok()) << b.error.toStdString();
    EXPECT_EQ(asked, QStringList({"Укажите ставку НДС"}));
    ASSERT_EQ(b.positions.size(), 1u);
    EXPECT_EQ(b.positions[0].name, "");
    EXPECT_EQ(b.positions[0].goodId, "");
    EXPECT_EQ(b.positions[0].kind, "10");
    EXPECT_EQ(b.positions[0].price, "500.00");
    EXPECT_EQ(b.positions[0].basePrice, "500.00");
    EXPECT_EQ(b.positions[0].vatCode, "1");

    // A legal entity buyer must be complete.
    struct Case {
        QString name, inn;
        bool yes;
        QString error;
        bool cancelled;
    };
    // A blank name and a nine-digit INN are errors. An empty INN raises a yes/no question: no
    // cancels, yes builds. A twelve-digit INN passes.
    const std::vector<Case> cases = {
        {" ", "7701234567", true, " Не указано название покупателя.     ", false},
        {"ООО Вектор", "770123456", true, " Некорректный ИНН покупателя.     ", false},
        {"ООО Вектор", "", false, "", true},
        {"ООО Вектор", "", true, "", false},
        {"ИП Петров", "770123456789", true, "", false},
    };
    for (const Case& c : cases) {
        model.State().legalEntity = true;
        model.State().buyerName = c.name;
        model.State().buyerInn = c.inn;
        yes = c.yes;
        // Each build asks the rate once, so the queue is refilled every round.
        vatAnswers = {1};
        const kkt::FiscalBuild built = Build();
        EXPECT_EQ(built.error, c.error) << c.name.toStdString() << c.inn.toStdString();
        EXPECT_EQ(built.cancelled, c.cancelled) << c.name.toStdString() << c.inn.toStdString();
        // There is one position exactly when the build succeeds, and none otherwise.
        EXPECT_EQ(built.positions.size(), built.Ok() ? 1u : 0u);
    }
}

// Good 21 has three units and good 22 one. Positions follow the receipt rows, each row taking its
// units in their listed order, so the water comes last although it is listed second. The row
// quantity 4 plays no part: there is one position per unit.
TEST_F(FiscalPositionsTest, AMarkedRowGivesOnePositionPerUnit) {
    sale::NewPosition cheese = Row("21", "Сыр", "30.00", "4");
    cheese.markType = "12";
    cheese.tax = "2";
    cheese.country = "250";
    const int row = model.AddPosition(cheese);
    sale::NewPosition other = Row("22", "Вода", "50.00", "1");
    other.markType = "15";
    other.objectKind = "АТ";
    other.tax = "1";
    model.AddPosition(other);
    model.RecalculateReceipt();

    kkt::MarkedUnit whole;
    whole.goodId = "21";
    whole.gtin = "04650118041524";
    whole.serial = "5Ab12Cd";
    whole.packUnits = "1";
    whole.markCode = "0104650118041524215Ab12Cd";
    whole.plannedStatus = "1";
    whole.permissiveFirst = "check";
    // A fractional unit: quantity "2", part "2/10". Its permissive values join as second&first:
    // "mrp=123&check".
    kkt::MarkedUnit part = whole;
    part.serial = "77";
    part.numerator = 2;
    part.denominator = 10;
    part.permissiveSecond = "mrp=123";
    // A weighed unit: its measured 0.750 becomes the quantity and measure 11 the unit code. It has
    // no industry attribute.
    kkt::MarkedUnit weighed = whole;
    weighed.measure = 11;
    weighed.measuredQuantity = "0.750";
    weighed.permissiveFirst.clear();
    kkt::MarkedUnit water;
    water.goodId = "22";
    water.markCode = "water";
    water.plannedStatus = "1";
    in.markedUnits = {whole, water, part, weighed};

    const kkt::FiscalBuild b = Build();
    ASSERT_TRUE(b.Ok()) << b.error.toStdString();
    ASSERT_EQ(b.positions.size(), 4u);
    const kkt::FiscalPosition& first = b.positions[0];
    EXPECT_EQ(first.kind, "33");
    EXPECT_EQ(first.markType, "12");
    EXPECT_EQ(first.basePrice, "30.00");
    EXPECT_EQ(first.price, "30.00");
    EXPECT_EQ(first.quantity, "1");
    EXPECT_EQ(first.unitCode, "0");
    EXPECT_EQ(first.country, "250");
    EXPECT_EQ(first.gtin, "04650118041524");
    EXPECT_EQ(first.serial, "5Ab12Cd");
    EXPECT_EQ(first.packUnits, "1");
    EXPECT_EQ(first.markCode, "0104650118041524215Ab12Cd");
    EXPECT_EQ(first.part, "");
    EXPECT_EQ(first.industryAttribute, "check");
    EXPECT_EQ(first.plannedStatus, "1");

    EXPECT_EQ(b.positions[1].quantity, "2");
    EXPECT_EQ(b.positions[1].part, "2/10");
    EXPECT_EQ(b.positions[1].industryAttribute, "mrp=123&check");
    EXPECT_EQ(b.positions[2].quantity, "0.750");
    EXPECT_EQ(b.positions[2].unitCode, "11");
    EXPECT_EQ(b.positions[2].industryAttribute, "");
    EXPECT_EQ(b.positions[3].goodId, "22");
    EXPECT_EQ(b.positions[3].kind, "31") << "excise goods";

    // A marked good of another kind than goods is refused with its name and mark type.
    model.SetCell(row, sale::kColObjectKind, "У");
    // A 55-letter name is cut to 47 letters plus "..." in the refusal, which is raised for object
    // kind "У".
    model.SetCell(row, sale::kColName, QString(55, QChar(u'Ж')));
    const kkt::FiscalBuild refused = Build();
    EXPECT_TRUE(
        refused.error.startsWith(" Некорректный признак предмета расчета    \r\n для маркированного товара в "
                                 "строке 1:     \r\n < " +
                                 QString(47, QChar(u'Ж')) + "... >     \r\n\r\n Тип маркировки: '"))
        << refused.error.toStdString();
}

// Empty(1) blanks the second unit, and it is skipped. The numerator and denominator strings become
// numbers, permissive and prescription become the first and second permissive values, and the
// weighed unit's empty pack count becomes "0".
TEST(FiscalMarkedUnits, TheReceiptsLiveUnitsAsTheFiscalPositionsTakeThem) {
    sale::MarkedUnits units;
    sale::MarkedUnitRow part;
    part.goodId = "21";
    part.gtin = "04650118041524";
    part.serial = "77";
    part.markCode = "0104650118041524217";
    part.plannedStatus = "2";
    part.numerator = "2";
    part.denominator = "10";
    part.packUnits = "10";
    part.permissive = "UUID=1&Time=2";
    part.prescription = "recipe";
    units.Append(part);
    sale::MarkedUnitRow gone = part;
    gone.serial = "78";
    units.Append(gone);
    units.Empty(1);
    sale::MarkedUnitRow weighed = part;
    weighed.numerator = "0";
    weighed.denominator = "0";
    weighed.packUnits.clear();
    weighed.unit = "11";
    weighed.measured = "0.750";
    units.Append(weighed);

    const std::vector<kkt::MarkedUnit> fiscal = kkt::FiscalMarkedUnits(units);
    ASSERT_EQ(fiscal.size(), 2u) << "the emptied unit is skipped";
    EXPECT_EQ(fiscal[0].goodId, "21");
    EXPECT_EQ(fiscal[0].serial, "77");
    EXPECT_EQ(fiscal[0].numerator, 2);
    EXPECT_EQ(fiscal[0].denominator, 10);
    EXPECT_EQ(fiscal[0].packUnits, "10");
    EXPECT_EQ(fiscal[0].plannedStatus, "2");
    EXPECT_EQ(fiscal[0].permissiveFirst, "UUID=1&Time=2");
    EXPECT_EQ(fiscal[0].permissiveSecond, "recipe");
    EXPECT_EQ(fiscal[1].measure, 11);
    EXPECT_EQ(fiscal[1].measuredQuantity, "0.750");
    EXPECT_EQ(fiscal[1].packUnits, "0");
}

TEST_F(FiscalPositionsTest, SettlementChecksTheReceiptBeforeBuilding) {
    struct Case {
        const char* what;
        std::function<void(kkt::FiscalBuildInputs&, sale::ReceiptModel&)> change;
        QString error; // empty: built, or nothing done / cancelled as flagged
        bool nothingToDo = false;
        bool cancelled = false;
    };
    const QString bothNamed = "ОСН (общая)";
    // Each case starts from two bread rows, 1 and 2, with ids 5 and 6, tax system 1 and the label
    // "ОСН (общая)". Then it changes one thing. Ok always means two positions, one per row.
    const std::vector<Case> cases = {
        {"a plain sale", [](auto&, auto&) {}, ""},
        {"not a cash receipt", [](auto& in, auto&) { in.documentKind = 2; }, "", true},
        {"a zero total",
         [](auto&, auto& m) {
             m.SetCell(1, sale::kColSum, "0.00");
             // Row sums of 0.00 and 0.004 give a total that counts as zero, so there is nothing to
             // do and no error.
             m.SetCell(2, sale::kColSum, "0.004");
         },
         "", true},
        {"operation outside 1..4", [](auto& in, auto&) { in.operationType = 0; },
         " При работе программы произошел сбой:     \r\n 'некорректный признак расчета'.     \r\n\r\n "
         "Перезапустите программу и продолжите работу.     \r\n\r\n Сообщите о возникшей проблеме "
         "разработчику.     "},
        {"a prepayment of an expense",
         [](auto& in, auto&) {
             in.operationType = 4;
             in.paymentMethodSign = 1;
         },
         " Признак способа расчета ''ПРЕДОПЛАТА 100%'' не поддерживается     \r\n для признака расчета "
         "''ВОЗВРАТ "
         "РАСХОДА''.     "},
        {"sign outside 1..4", [](auto& in, auto&) { in.paymentMethodSign = 5; },
         " При работе программы возникла ошибка:     \r\n 'неизвестный признак способа расчета'.     "
         "\r\n\r\n "
         "Перезапустите программу и продолжите работу.     \r\n\r\n Сообщите о возникшей проблеме "
         "разработчику "
         "программы.     "},
        {"ЕНВД", [](auto& in, auto&) { in.taxSystem = 8; },
         " При работе программы возникла ошибка:     \r\n 'некорректное значение СНО - ЕНВД'.     \r\n\r\n "
         "Укажите "
         "требуемую СНО и продолжите работу.     \r\n\r\n Сообщите о возникшей проблеме разработчику "
         "программы.     "},
        {"no taxation system", [](auto& in, auto&) { in.taxSystem = 0; },
         " Не указана или некорректное значение СНО.    "},
        {"a label of another system", [](auto& in, auto&) { in.taxSystemLabel = "УСН (доход)"; },
         " При работе программы возникла ошибка:     \r\n 'некорректное значение системы налогообложения "
         "(СНО)'.     "
         "\r\n\r\n Укажите требуемую СНО и продолжите работу.     \r\n\r\n Сообщите о возникшей проблеме "
         "разработчику программы.     "},
        {"the label with VAT",
         [](auto& in, auto&) {
             // The label with VAT matches system 2 and passes; the default option gives code "6"
             // without asking.
             in.taxSystem = 2;
             in.taxSystemLabel = "УСН (доход) с НДС";
         },
         ""},
        {"marked goods in an expense",
         [](auto& in, auto& m) {
             in.operationType = 3;
             m.SetSide(2, sale::kSlotMarkType, "12");
         },
         " Признак расчета 'РАСХОД' для кассовых чеков,     \r\n содержащих маркированный товар,     \r\n   "
         "НЕ "
         "ПОДДЕРЖИВАЕТСЯ!"},
        {"a nameless row", [](auto&, auto& m) { m.SetCell(2, sale::kColName, " "); },
         " Позиция 2:\r\n Отсутствует наименование товара/услуги.    "},
        {"a row with a unit outside the table", [](auto&, auto& m) { m.SetSide(2, sale::kSlotUnit, "9"); },
         " Позиция 2:\r\n некорректное значение реквизита 'мера количества'.     "},
        {"a prepayment does not look at units, and is confirmed",
         [this](auto& in, auto& m) {
             // Prepayments skip the unit check, so unit 9 passes. Confirming with yes and one
             // queued rate per row builds both rows.
             in.paymentMethodSign = 2;
             m.SetSide(2, sale::kSlotUnit, "9");
             yes = true;
             vatAnswers = {1, 1};
         },
         ""},
        {"a prepayment not confirmed", [](auto& in, auto&) { in.paymentMethodSign = 1; }, "", false, true},
        {"an advance not confirmed, though a row has no name",
         [](auto& in, auto& m) {
             // The advance question comes before the name check, so refusing it cancels without
             // reporting the nameless row.
             in.paymentMethodSign = 3;
             m.SetCell(2, sale::kColName, "");
         },
         "", false, true},
    };
    for (const Case& c : cases) {
        model.ClearReceipt();
        sale::NewPosition bread = Row("5", "Хлеб", "40.00", "1");
        bread.tax = "1";
        model.AddPosition(bread);
        model.AddPosition(bread);
        model.SetCell(2, sale::kColId, "6");
        in = kkt::FiscalBuildInputs();
        in.taxSystem = 1;
        in.taxSystemLabel = bothNamed;
        yes = false;
        asked.clear();
        c.change(in, model);
        // A lambda called in place copies the inputs and adds callbacks that read yes and
        // vatAnswers when they are called. This way, values a case's change sets on the fixture
        // still take effect.
        const kkt::FiscalBuild b = kkt::SettleReceipt(model, [&] {
            kkt::FiscalBuildInputs with = in;
            with.askYesNo = [this](const QString& text) {
                asked << text;
                return yes;
            };
            with.askVatRate = [this](const QString&) -> std::optional<int> {
                if (vatAnswers.empty())
                    return std::nullopt;
                const int rate = vatAnswers.front();
                vatAnswers.pop_front();
                return rate;
            };
            return with;
        }());
        EXPECT_EQ(b.error, c.error) << c.what;
        EXPECT_EQ(b.nothingToDo, c.nothingToDo) << c.what;
        EXPECT_EQ(b.cancelled, c.cancelled) << c.what;
        EXPECT_EQ(b.positions.size(), b.Ok() ? 2u : 0u) << c.what;
    }
}

// Confirms that the yes/no question for an advance names the total of 300.00 and says the receipt
// will hold one position without a name.
TEST_F(FiscalPositionsTest, TheAdvanceQuestionNamesTheTotal) {
    model.AddPosition(Row("5", "Хлеб", "300.00", "1"));
    in.paymentMethodSign = 3;
    in.taxSystemLabel = "ОСН (общая)";
    in.askYesNo = [this](const QString& text) {
        asked << text;
        return true;
    };
    in.askVatRate = [](const QString&) { return std::optional<int>(1); };
    const kkt::FiscalBuild b = kkt::SettleReceipt(model, in);
    EXPECT_TRUE(b.Ok()) << b.error.toStdString();
    EXPECT_EQ(asked,
              QStringList({" Установлен признак способа расчета ''АВАНС''.     \r\n\r\n Кассовый чек будет "
                           "содержать только одну позицию без наименования     \r\n на сумму 300.00\r\n\r\n "
                           "Продолжить? "}));
}

} // namespace
} // namespace orkal::testing
