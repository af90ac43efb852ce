// The adding paths of the sales screen against a real catalogue in a database file: by code, by
// barcode (exact, leading zeros, begins-with, several goods, weight labels, cashiers' cards), the
// good picked by name, free prices, the payment-method sign's admission and its messages.
#include "sale/GoodsAdding.h"

#include "db/GoodsLookup.h"
#include "db/UpgradeSchema.h"
#include "sale/ReceiptEditing.h"
#include "sale/SaleCore.h"
#include "shared/EanCheckDigit.h"
#include "support/DataModuleFixture.h"

#include <gmock/gmock.h>

using namespace orkal;
using namespace orkal::sale;
using db::CatalogueRecord;
using ::testing::ElementsAre;

// PrintTo is placed in Qt's namespace so that gtest finds it by argument-dependent lookup. It then
// prints failing QString values as quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The screen as the adding paths see it: every box and dialog recorded, answers scripted.
struct RecordingScreen final : AddingScreen {
    // Each box is stored with its kind in front, "E: " or "W: ", so one string comparison checks
    // both the kind and the exact text, trailing blanks included.
    QStringList boxes; // "E: text", "W: text"
    std::vector<GoodsChoiceMode> choices;
    // Rebuilt on every ChooseGood call from all the pages, so it always holds the list from the
    // most recent choice.
    std::vector<CatalogueRecord> offered; // what the last list showed, page by page
    // By default the callback returns nullopt, so the list closes with nothing picked. Tests that
    // need a pick replace it.
    std::function<std::optional<CatalogueRecord>(const std::vector<CatalogueRecord>&,
                                                 const GoodsChoiceCheck&)>
        choose = [](const auto&, const auto&) { return std::optional<CatalogueRecord>(); };
    // AskVatRate returns vatAnswer and counts each call in vatAsked.
    int vatAnswer = 0, vatAsked = 0;
    QStringList cards;
    // Every code tried as a card is appended to cards, and only a code equal to cardThatSignsIn
    // makes the attempt succeed.
    QString cardThatSignsIn;
    int restored = 0;

    void ShowError(const QString& text) override { boxes << "E: " + text; }
    void ShowWarning(const QString& text) override { boxes << "W: " + text; }
    std::optional<CatalogueRecord> ChooseGood(GoodsChoiceMode mode, const GoodsPages& pages,
                                              const GoodsChoiceCheck& check) override {
        choices.push_back(mode);
        offered.clear();
        // Pages of two are asked for in turn. With six goods the skips are 0, 2 and 4, each
        // returning two, and skip 6 returns none, which ends the loop.
        for (int skip = 0;; skip += 2) { // small pages, so paging itself is exercised
            const auto page = pages(skip, 2);
            offered.insert(offered.end(), page.begin(), page.end());
            if (page.size() < 2)
                break;
        }
        // The callback sees every good across all pages, together with the admission check the
        // list would apply before it closes.
        return choose(offered, check);
    }
    int AskVatRate() override {
        ++vatAsked;
        return vatAnswer;
    }
    // The default empty string counts as a prescription that was given. Setting nullopt makes
    // every AskRecipe call report that the question was given up.
    std::optional<QString> recipe = QString(); // nullopt: the cashier gives the question up
    int recipesAsked = 0;
    std::optional<QString> AskRecipe() override {
        ++recipesAsked;
        return recipe;
    }
    bool TryCashierCard(const QString& code) override {
        cards << code;
        return code == cardThatSignsIn;
    }
    void RestoreMarkingStatus() override { ++restored; }
};

class GoodsAddingTest : public orkal::testing::DataModuleFixture {
protected:
    // The schema is upgraded before the catalogue is built over the main connection. The adding
    // object then shares the core's receipt and state with the recording screen and the refusing
    // marked entry.
    void SetUp() override {
        DataModuleFixture::SetUp();
        ASSERT_TRUE(db::UpgradeSchema(*module));
        catalogue = std::make_unique<db::DatabaseCatalogue>(module->Main());
        adding = std::make_unique<GoodsAdding>(core.receipt, core.state, *catalogue, screen, marked);
        // Full payment is set so that each test starts under the admission that checks units and
        // refuses marked goods. Tests that need other admissions change the sign themselves.
        core.state.SetPaymentMethodSign(kFullPayment);
    }

    // The unit is written to GOOD_EDIZM_FFD, the mark type to GOOD_MARKTYPE and the tax to
    // GOOD_NALOG. Passing nullptr as the unit stores NULL, which the admission treats as no unit.
    void Good(int id, const QString& name, const QString& price, platform::DbParam unit = 0,
              const QString& weight = "нет", int markType = 0, const QString& tax = "1") {
        // The bound values follow the placeholders in order: id, name, price, weight, tax, mark
        // type, unit. The type, unit name, good flag, parent group and country are fixed in the
        // SQL.
        Exec("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_W, GOOD_TYPE, GOOD_EDIZM, GOOD_NALOG, "
             "GOOD_ISGOOD, GOOD_PARENTGROUP, GOOD_COUNTRY_CODE, GOOD_MARKTYPE, GOOD_EDIZM_FFD) "
             "VALUES (?, ?, ?, ?, 'Т', 'шт', ?, 1, 0, '643', ?, ?)",
             {id, name, price, weight, tax, markType, unit});
    }
    void Barcode(int id, const QString& code) {
        Exec("INSERT INTO GOODS_BARCODE (GOOD_ID, GOOD_BARCODE) VALUES (?, ?)", {id, code});
    }

    // The receipt's positions as "name|price|quantity|sum".
    QStringList Rows() const {
        QStringList rows;
        const ReceiptModel& r = core.receipt;
        // Row 0 is skipped because the receipt keeps its header there, and inactive rows are left
        // out, so only live positions are listed.
        for (int row = 1; row < r.RowCount(); ++row)
            if (r.IsActive(row))
                rows << QStringList{r.Cell(row, kColName), r.Cell(row, kColPrice), r.Cell(row, kColQuantity),
                                    r.Cell(row, kColSum)}
                            .join('|');
        return rows;
    }

    SaleCore core;
    RecordingScreen screen;
    // The default marked entry shows its refusal through the screen's ShowError. That refusal
    // therefore lands in boxes like any other error.
    NoMarkedGoodEntry marked{[this](const QString& text) { screen.ShowError(text); }};
    std::unique_ptr<db::DatabaseCatalogue> catalogue;
    std::unique_ptr<GoodsAdding> adding;
};

TEST_F(GoodsAddingTest, ByCodeFindsTheGoodAndCountsItAgain) {
    Good(12, "Хлеб", "45.50");
    // "0012" is read as code 12. The second entry "12" counts the same good again in the same row:
    // quantity 2, sum 2 × 45.50 = 91.00.
    EXPECT_TRUE(adding->AddByCode("0012").added);
    const AddOutcome again = adding->AddByCode("12");
    EXPECT_TRUE(again.added);
    // After a successful add the entry field is not kept.
    EXPECT_FALSE(again.keepEntry);
    EXPECT_THAT(Rows(), ElementsAre("Хлеб|45.50|2|91.00"));
    // The unit slot takes the 0 that Good writes by default, and the tax slot takes the default
    // tax "1".
    EXPECT_EQ(core.receipt.Side(1, kSlotUnit), "0");
    EXPECT_EQ(core.receipt.Side(1, kSlotTax), "1");
    EXPECT_TRUE(screen.boxes.isEmpty()) << screen.boxes.join('\n').toStdString();
}

TEST_F(GoodsAddingTest, ByCodeRefusals) {
    Good(12, "Хлеб", "45.50");
    // Good 13 has a NULL unit and good 14 has unit 5. Both are refused under full payment with the
    // same unit message.
    Good(13, "Гвозди без единицы", "3.00", nullptr);
    Good(14, "Товар с чужой единицей", "3.00", 5);
    const struct {
        QString entry;
        bool keepEntry;
        QString box;
    } cases[] = {
        {"12.5", true, "E: Код товара должен быть ЦЕЛЫМ ЧИСЛОМ !!!      "},
        {"999", false, "E: Товар по коду 999 не найден !      "},
        {"99999999999999999999", false, "E: Товар по коду 99999999999999999999 не найден !      "},
        {"13", false,
         "E:  У найденного по коду 13 товара:     \r\n < Гвозди без единицы >     \r\n некорректное значение "
         "реквизита 'мера количества'.   \r\n\r\n Товар не может быть добавлен в чек.     "},
        {"14", false,
         "E:  У найденного по коду 14 товара:     \r\n < Товар с чужой единицей >     \r\n некорректное "
         "значение "
         "реквизита 'мера количества'.   \r\n\r\n Товар не может быть добавлен в чек.     "},
    };
    for (const auto& c : cases) {
        // Boxes are cleared for each case, so ElementsAre checks that each entry shows exactly one
        // box.
        screen.boxes.clear();
        const AddOutcome outcome = adding->AddByCode(c.entry);
        EXPECT_FALSE(outcome.added) << c.entry.toStdString();
        EXPECT_EQ(outcome.keepEntry, c.keepEntry) << c.entry.toStdString();
        EXPECT_THAT(screen.boxes, ElementsAre(c.box)) << c.entry.toStdString();
    }
    EXPECT_TRUE(Rows().isEmpty());
}

TEST_F(GoodsAddingTest, PaymentMethodSignDecidesTheAdmission) {
    Good(13, "Гвозди без единицы", "3.00", nullptr);
    Good(20, "Молоко маркированное", "89.90", 0, "нет", 15);
    // Full payment: no unit, no sale; a marked good needs its code, which this workstation cannot take yet.
    EXPECT_FALSE(adding->AddByCode("13").added);
    EXPECT_FALSE(adding->AddByCode("20").added);
    ASSERT_EQ(screen.boxes.size(), 2);
    EXPECT_EQ(screen.boxes[1], QString("E: ") + NoMarkedGoodEntry::kRefusal);
    // Prepayment and advance: the good goes in as unmarked, the unit unchecked.
    for (int sign : {kPrepaymentFull, kPrepaymentPart, kAdvance}) {
        core.receipt.ClearReceipt();
        core.state.SetPaymentMethodSign(sign);
        screen.boxes.clear();
        EXPECT_TRUE(adding->AddByCode("13").added) << sign;
        EXPECT_TRUE(adding->AddByCode("20").added) << sign;
        EXPECT_TRUE(screen.boxes.isEmpty()) << sign;
        EXPECT_THAT(Rows(),
                    ElementsAre("Гвозди без единицы|3.00|1|3.00", "Молоко маркированное|89.90|1|89.90"));
        EXPECT_EQ(core.receipt.Side(2, kSlotMarkType), "0");
    }
    core.receipt.ClearReceipt();
    // Sign 7 is none of the handled signs. The refusal names it as unknown, and nothing is added.
    core.state.SetPaymentMethodSign(7);
    screen.boxes.clear();
    EXPECT_FALSE(adding->AddByCode("13").added);
    ASSERT_EQ(screen.boxes.size(), 1);
    EXPECT_TRUE(screen.boxes[0].contains("''неизвестный признак способа расчета''"));
}

TEST_F(GoodsAddingTest, AGoodWithoutAPriceIsRefusedAndAFreePriceStillSellsIt) {
    Good(30, "Подарочный пакет", "0.00");
    Good(31, "Пакет без цены", "");
    Good(32, "Маркированный без цены", "0", 0, "нет", 15);
    // Price "0.00", an empty price and "0" are all refused with kNoPrice. The marked good 32 also
    // gets kNoPrice rather than the marked refusal, so the price is checked before the marked
    // entry is reached.
    for (const char* code : {"30", "31", "32"}) {
        screen.boxes.clear();
        EXPECT_FALSE(adding->AddByCode(code).added) << code;
        ASSERT_EQ(screen.boxes.size(), 1) << code;
        EXPECT_EQ(screen.boxes[0], QString("E: ") + GoodsAdding::kNoPrice) << code;
    }
    EXPECT_TRUE(Rows().isEmpty()) << "nothing of 0.00 enters the receipt";
    EXPECT_TRUE(adding->AddFreePrice("5.00").added);
    // A free price row has no name. Its price "5.00" is kept with two decimals, with quantity 1.
    EXPECT_THAT(Rows(), ElementsAre("|5.00|1|5.00"));
}

// A marked-code entry that takes every code, counting the codes the register would be asked about.
struct CountingMarkedEntry final : MarkedGoodEntry {
    int asked = 0;
    bool RequestMarkCode(const CatalogueRecord&, const QString&, CurrentGood&) override {
        // The comma operator counts the request and then accepts it, so asked shows how many codes
        // would have been checked.
        return ++asked, true;
    }
    bool TakeScannedCode(const CatalogueRecord&, const QString&, CurrentGood&) override {
        return ++asked, true;
    }
};

TEST_F(GoodsAddingTest, AMarkedUnitThatCannotBeSoldIsRefusedBeforeItsCodeIsChecked) {
    // Good 40 has unit 10 and mark type 13. It is refused with kMarkedUnitNotSold before the
    // marked entry is consulted, so asked stays 0.
    Good(40, "Сыр маркированный в граммах", "100.00", 10, "нет", 13);
    Good(41, "Лекарство по рецепту", "250.00", 0, "нет", 28);
    Barcode(41, "4600000000411");
    CountingMarkedEntry entry;
    // This second adder uses the accepting entry instead of the fixture's refusing one. The tests
    // below can then reach the code request.
    GoodsAdding withCodes(core.receipt, core.state, *catalogue, screen, entry);

    EXPECT_FALSE(withCodes.AddByCode("40").added);
    EXPECT_EQ(screen.boxes, QStringList{QString("E: ") + GoodsAdding::kMarkedUnitNotSold});
    EXPECT_EQ(entry.asked, 0) << "a unit in grams is never sold: its code is not checked";

    // The prescription comes first: given up, no code is asked for, on every path.
    screen.recipe = std::nullopt;
    // With the prescription given up, the by-code and by-barcode paths each ask once and stop.
    // That makes two questions and no code requests.
    EXPECT_FALSE(withCodes.AddByCode("41").added);
    EXPECT_FALSE(withCodes.AddByBarcode("4600000000411").added);
    EXPECT_EQ(screen.recipesAsked, 2);
    EXPECT_EQ(entry.asked, 0);
    screen.recipe = "рецепт 123";
    // Once a prescription is given, the good goes in after exactly one code request.
    EXPECT_TRUE(withCodes.AddByCode("41").added);
    EXPECT_EQ(entry.asked, 1);
    EXPECT_TRUE(Rows().size() == 1) << Rows().join('\n').toStdString();
}

TEST_F(GoodsAddingTest, BarcodeExactLeadingZerosAndBeginsWith) {
    Good(1, "Сок яблочный", "120.00");
    Barcode(1, "4600000000012");
    Good(2, "Карандаш", "15.00");
    Barcode(2, "000123456");
    Good(3, "Тетрадь", "30.00");
    Barcode(3, "7777712345678");
    // The scan has three zeros in front of the stored 4600000000012 and still matches it.
    EXPECT_TRUE(adding->AddByBarcode("0004600000000012").added); // zeros in front of the scan
    // "123456" finds the stored "000123456". The receipt keeps the stored form in its barcode
    // slot, as the check on row 2 shows.
    EXPECT_TRUE(adding->AddByBarcode("123456").added);           // stored with zeros in front
    // "77777" matches the beginning of "7777712345678". The last scan adds the juice a second
    // time, giving 2 × 120.00 = 240.00.
    EXPECT_TRUE(adding->AddByBarcode("77777").added);            // the beginning of one barcode
    EXPECT_TRUE(adding->AddByBarcode("4600000000012").added);
    EXPECT_THAT(Rows(), ElementsAre("Сок яблочный|120.00|2|240.00", "Карандаш|15.00|1|15.00",
                                    "Тетрадь|30.00|1|30.00"));
    EXPECT_EQ(core.receipt.Side(1, kSlotBarcode), "4600000000012");
    EXPECT_EQ(core.receipt.Side(2, kSlotBarcode), "000123456");
    EXPECT_TRUE(screen.boxes.isEmpty()) << screen.boxes.join('\n').toStdString();
}

TEST_F(GoodsAddingTest, UnknownBarcodesAreWarningsNeverDatabaseErrors) {
    Good(1, "Сок яблочный", "120.00");
    Barcode(1, "4600000000012");
    // QChar 0x1d and 0x7f are embedded in the scan. The warning repeats them unchanged.
    const QString controls = QString("46000") + QChar(0x1d) + "000" + QChar(0x7f) + "12";
    const struct {
        QString source, shown;
    } cases[] = {
        {"2900000000017", "2900000000017"},
        {QString(200, '9'), QString(22, '9') + "..."},
        {controls, controls},
        {"00000", "00000"},
        {"Ωmega-код'; DROP TABLE GOODS", "Ωmega-код'; DROP TABLE..."},
    };
    for (const auto& c : cases) {
        screen.boxes.clear();
        EXPECT_FALSE(adding->AddByBarcode(c.source).added);
        EXPECT_THAT(screen.boxes, ElementsAre("W:  По штрихкоду '" + c.shown + "' ничего не найдено.     "))
            << c.source.toStdString();
    }
    // Four characters or fewer are no barcode: nothing happens, the entry stays.
    screen.boxes.clear();
    // "4600" has four characters. It is not searched, no box is shown, no row is added, and the
    // entry is kept.
    const AddOutcome tooShort = adding->AddByBarcode("4600");
    EXPECT_TRUE(tooShort.keepEntry);
    EXPECT_TRUE(screen.boxes.isEmpty());
    EXPECT_TRUE(Rows().isEmpty());
}

TEST_F(GoodsAddingTest, ShortUnknownCodeIsTriedAsACashiersCard) {
    // "CARD7" matches no barcode and has fewer than 15 characters, so it is tried as a card. The
    // card signs in and no warning is shown.
    screen.cardThatSignsIn = "CARD7";
    EXPECT_FALSE(adding->AddByBarcode("CARD7").added);
    EXPECT_TRUE(screen.boxes.isEmpty());
    // 15 characters and more are never a card.
    EXPECT_FALSE(adding->AddByBarcode("123456789012345").added);
    EXPECT_THAT(screen.cards, ElementsAre("CARD7"));
    EXPECT_EQ(screen.boxes.size(), 1);
}

TEST_F(GoodsAddingTest, SeveralGoodsOnOneBarcodeGoThroughTheList) {
    // Five goods share one barcode with a sixth good that has no unit. Prices are 10.00 to 14.00
    // by index, so "Вода 5" is 12.00.
    const QStringList names{"Вода 0.5", "Вода 1.5", "Вода 5", "Вода газ.", "Вода детская"};
    for (int i = 0; i < names.size(); ++i) {
        Good(40 + i, names[i], QString("%1.00").arg(10 + i));
        Barcode(40 + i, "4601234567890");
    }
    Good(60, "Вода без единицы", "9.00", nullptr);
    Barcode(60, "4601234567890");
    // Closed: nothing added.
    EXPECT_FALSE(adding->AddByBarcode("4601234567890").added);
    // The first scan closes the list with the default nullopt. All six goods were offered in the
    // asserted name order, and nothing is added.
    ASSERT_EQ(screen.offered.size(), 6u);
    QStringList offered;
    for (const auto& r : screen.offered)
        offered << r.name;
    EXPECT_THAT(offered, ElementsAre("Вода 0.5", "Вода 1.5", "Вода 5", "Вода без единицы", "Вода газ.",
                                     "Вода детская"));
    // The list applies the admission before it closes: the good without a unit is refused there.
    screen.choose = [](const std::vector<CatalogueRecord>& goods, const GoodsChoiceCheck& check) {
        // goods[3] is the good without a unit: the check refuses it and shows the box asserted
        // below. goods[2] is "Вода 5", which is admitted and picked.
        EXPECT_FALSE(check(goods[3]));
        EXPECT_TRUE(check(goods[2]));
        return std::optional<CatalogueRecord>(goods[2]);
    };
    EXPECT_TRUE(adding->AddByBarcode("4601234567890").added);
    EXPECT_THAT(screen.choices, ElementsAre(GoodsChoiceMode::Barcode, GoodsChoiceMode::Barcode));
    EXPECT_THAT(Rows(), ElementsAre("Вода 5|12.00|1|12.00"));
    // A good picked from a barcode list keeps the scanned barcode in its slot.
    EXPECT_EQ(core.receipt.Side(1, kSlotBarcode), "4601234567890");
    ASSERT_EQ(screen.boxes.size(), 1);
    EXPECT_TRUE(screen.boxes[0].startsWith("E:  У выбранного Вами товара     \r\n  < Вода без единицы >"));
}

TEST_F(GoodsAddingTest, WeightLabels) {
    // Registering 22 as a weight prefix makes labels that start with 22 be read as weight labels.
    Exec("INSERT INTO BARCODE_WEIGHT_PREFIX (PREF) VALUES (22)");
    Good(70, "Сыр весовой", "800.00", 11, "да");
    Barcode(70, "123");
    // "220012301234" reads as prefix 22, good part 00123 matching barcode "123", and weight 01234.
    // That gives quantity 1.234 and sum 800.00 × 1.234 = 987.20.
    const QString label = shared::WithEanCheckDigit("220012301234");
    EXPECT_TRUE(adding->AddByBarcode(label).added);
    EXPECT_THAT(Rows(), ElementsAre("Сыр весовой|800.00|1.234|987.20"));
    EXPECT_EQ(core.receipt.Cell(1, kColKind), "W");
    // A weight-label row is marked kind "W" and stores no barcode.
    EXPECT_EQ(core.receipt.Side(1, kSlotBarcode), "");
    // The same good again adds its weight to the row.
    EXPECT_TRUE(adding->AddByBarcode(shared::WithEanCheckDigit("220012300500")).added);
    EXPECT_THAT(Rows(), ElementsAre("Сыр весовой|800.00|1.734|1387.20"));

    // The check digit is shifted by one, wrapping 9 to 0, so the label's checksum no longer holds.
    const QString wrongCheck = label.left(12) + QString::number((label.right(1).toInt() + 1) % 10);
    for (const QString& refused :
         {wrongCheck, shared::WithEanCheckDigit("220012300000"), shared::WithEanCheckDigit("220099901000")}) {
        screen.boxes.clear();
        EXPECT_FALSE(adding->AddByBarcode(refused).added) << refused.toStdString();
        EXPECT_THAT(screen.boxes, ElementsAre(QString("E: ") + GoodsAdding::kWeightNotFound))
            << refused.toStdString();
    }
    EXPECT_THAT(Rows(), ElementsAre("Сыр весовой|800.00|1.734|1387.20"));
}

TEST_F(GoodsAddingTest, WeightLabelOfTwoGoodsOpensTheListInWeightMode) {
    Exec("INSERT INTO BARCODE_WEIGHT_PREFIX (PREF) VALUES (22)");
    Good(70, "Сыр весовой", "800.00", 11, "да");
    // Barcodes "123" and "0123" both answer good part 00123. Good 72 also has "123" but is not
    // sold by weight, so only two goods are offered.
    Barcode(70, "123");
    Good(71, "Колбаса весовая", "600.00", 11, "да");
    Barcode(71, "0123");
    Good(72, "Сыр штучный", "100.00", 0, "нет"); // not sold by weight: never offered
    Barcode(72, "123");
    screen.choose = [](const std::vector<CatalogueRecord>& goods, const GoodsChoiceCheck& check) {
        // The first good offered is taken if the check admits it. Here that is the sausage, and
        // weight 02000 gives 2.000 × 600.00 = 1200.00.
        return check(goods[0]) ? std::optional<CatalogueRecord>(goods[0]) : std::nullopt;
    };
    EXPECT_TRUE(adding->AddByBarcode(shared::WithEanCheckDigit("220012302000")).added);
    EXPECT_THAT(screen.choices, ElementsAre(GoodsChoiceMode::Weight));
    ASSERT_EQ(screen.offered.size(), 2u);
    EXPECT_THAT(Rows(), ElementsAre("Колбаса весовая|600.00|2.000|1200.00"));
}

TEST_F(GoodsAddingTest, FreePrice) {
    // An empty entry and every zero form are refused, and the receipt stays empty.
    for (const char* nothing : {"", "0", "0.00", "0."}) {
        EXPECT_FALSE(adding->AddFreePrice(nothing).added) << nothing;
    }
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_TRUE(adding->AddFreePrice("150").added);
    EXPECT_THAT(Rows(), ElementsAre("|150.00|1|150.00"));
    EXPECT_EQ(core.receipt.Cell(1, kColId), "");
    // Under the starting tax system no VAT rate is asked, and the tax slot stays empty.
    EXPECT_EQ(screen.vatAsked, 0); // not the general taxation system
    EXPECT_EQ(core.receipt.Side(1, kSlotTax), "");

    // Under this tax system AskVatRate is called for each free price. Answer 3 is stored in the
    // tax slot, and answer 0 leaves the slot empty.
    core.state.SetTaxSystem(1, false);
    screen.vatAnswer = 3;
    EXPECT_TRUE(adding->AddFreePrice("99.9").added);
    screen.vatAnswer = 0;
    EXPECT_TRUE(adding->AddFreePrice("10.05").added);
    EXPECT_EQ(screen.vatAsked, 2);
    EXPECT_THAT(Rows(), ElementsAre("|150.00|1|150.00", "|99.90|1|99.90", "|10.05|1|10.05"));
    EXPECT_EQ(core.receipt.Side(2, kSlotTax), "3");
    EXPECT_EQ(core.receipt.Side(3, kSlotTax), "");
    // The receipt's current row follows the last position added.
    EXPECT_EQ(core.receipt.CurrentRow(), 3);
}

TEST_F(GoodsAddingTest, GoodPickedByNameAndItsUnitMessage) {
    Good(12, "Хлеб", "45.50");
    Good(13, "Очень длинное название товара, которое не помещается в сообщение", "3.00", nullptr);
    // The test takes the first record GoodsById returns for the id.
    const auto byId = [&](int id) { return catalogue->GoodsById(id).at(0); };
    EXPECT_TRUE(adding->AddChosenGood(byId(12)));
    EXPECT_FALSE(adding->AddChosenGood(byId(13)));
    // Picked by name, the message uses its own wording, adding "(единицы измерения)". The long
    // name is cut to its first 47 characters followed by "...".
    EXPECT_THAT(
        screen.boxes,
        ElementsAre("E:  У выбранного Вами товара :     \r\n  < Очень длинное название товара, которое не "
                    "помещ... >     \r\n некорректное значение реквизита 'мера количества'     \r\n "
                    "(единицы измерения)\r\n\r\n Товар не может быть добавлен в чек.     "));
    EXPECT_THAT(Rows(), ElementsAre("Хлеб|45.50|1|45.50"));
}

TEST_F(GoodsAddingTest, OnePricePerGood) {
    Good(12, "Хлеб", "45.50");
    adding->AddByCode("12");
    // The same price and an id not in the receipt both pass. A different price for good 12 names
    // row 1 and both prices.
    EXPECT_EQ(adding->OnePriceRefusal("12", "45.50"), std::nullopt);
    EXPECT_EQ(adding->OnePriceRefusal("99", "1.00"), std::nullopt);
    EXPECT_EQ(
        adding->OnePriceRefusal("12", "40.00"),
        QString(
            " Наличие в чеке нескольких единиц одного товара     \r\n по разным ценам НЕ допускается.     "
            "\r\n\r\n Добавляемая единица: цена 40.00 руб.  \r\n Позиция в чеке (строка 1): цена за ед. "
            "45.50 руб. "));
}

// A catalogue whose database went away.
struct BrokenCatalogue final : db::GoodsCatalogue {
    // Every catalogue method throws DbError with the same text, as a lost connection would.
    [[noreturn]] static void Fail() { throw platform::DbError("connection lost"); }
    std::vector<CatalogueRecord> GoodsById(qint64) override { Fail(); }
    std::vector<CatalogueRecord> GoodsByBarcode(const QString&, db::BarcodeMatch, int, int) override {
        Fail();
    }
    std::vector<CatalogueRecord> SomeGoodsByBarcode(const QString&, db::BarcodeMatch, int) override {
        Fail();
    }
    std::vector<QString> BarcodesOf(int) override { Fail(); }
    bool IsWeightPrefix(int) override { Fail(); }
    std::vector<CatalogueRecord> WeightGoods(int, int) override { Fail(); }
};

TEST_F(GoodsAddingTest, DatabaseFailureIsShownAndChangesNothing) {
    BrokenCatalogue broken;
    GoodsAdding failing(core.receipt, core.state, broken, screen, marked);
    // Both the code path and the barcode path catch the error and show kDatabaseFailure followed
    // by the error text. No row is added.
    EXPECT_FALSE(failing.AddByCode("12").added);
    EXPECT_FALSE(failing.AddByBarcode("4600000000012").added);
    ASSERT_EQ(screen.boxes.size(), 2);
    for (const QString& box : screen.boxes)
        EXPECT_EQ(box, QString("E: ") + GoodsAdding::kDatabaseFailure + "connection lost");
    EXPECT_TRUE(Rows().isEmpty());
}

} // namespace
