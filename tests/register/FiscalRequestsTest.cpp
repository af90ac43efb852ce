// The fiscal receipt's requests as texts: every key, its order and its value.
#include "register/DriverRequests.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace orkal::testing {
namespace {

using ordered_json = nlohmann::ordered_json;
namespace rq = kkt::request;

// Parses into ordered_json, so comparing with the expected literals also checks key order. A
// request that is not valid JSON throws here and fails the test.
ordered_json Parse(const QString& text) {
    return ordered_json::parse(text.toStdString());
}

// The default header is a sale (operationType 1) under tax bit 1 with payment-method sign 4. The
// cashier name has spaces at both ends, which shows that every request trims it.
kkt::FiscalReceiptHeader Header() {
    kkt::FiscalReceiptHeader h;
    h.operationType = 1;
    h.paymentMethodSign = 4;
    h.taxSystem = 1;
    h.cashierName = " Зайцева Н.В. ";
    return h;
}

// Base price and price are the same text. The numeric texts become integers in the AddGoods
// request, and unit "0" is the default when the caller gives none.
kkt::FiscalPosition Unmarked(const QString& name, const QString& price, const QString& quantity,
                             const QString& unit = "0") {
    kkt::FiscalPosition p;
    p.goodId = "12";
    p.name = name;
    p.kind = "1";
    p.basePrice = price;
    p.price = price;
    p.quantity = quantity;
    p.vatCode = "2";
    p.unitCode = unit;
    return p;
}

// Starts from Unmarked at 30.00 and adds the marking fields. `part` is a "numerator/denominator"
// text and is empty for a whole unit.
kkt::FiscalPosition Marked(const QString& quantity, const QString& unit, const QString& part) {
    kkt::FiscalPosition p = Unmarked("Сыр", "30.00", quantity, unit);
    p.kind = "33";
    p.markType = "12";
    p.markCode = "0104650118041524215Ab12Cd34Ef56\x1d"
                 "93AbCd";
    p.plannedStatus = "1";
    p.part = part;
    return p;
}

TEST(FiscalRequests, OpenCheckCarriesTheHeaderKeysOnlyWhereTheyApply) {
    struct Case {
        const char* what;
        std::function<void(kkt::FiscalReceiptHeader&)> change;
        ordered_json expected;
    };
    // Every OpenCheck request for the default header starts with these keys. checkType 0 and
    // taxSystem 0 are the codes of operation 1 and tax bit 1, as the code-table test below shows.
    const ordered_json base = {
        {"sessionKey", "k"}, {"command", "OpenCheck"}, {"checkType", 0}, {"taxSystem", 0}};
    // Appends the keys after the base keys, in the order listed. A key that is already in base
    // keeps its place and only takes the new value.
    auto with = [&](std::initializer_list<std::pair<const char*, ordered_json>> keys) {
        ordered_json r = base;
        for (const auto& [k, v] : keys)
            r[k] = v;
        return r;
    };
    const ordered_json cashier = {{"cashierName", "Зайцева Н.В."}};
    // Each case changes a fresh default header and gives the whole expected request, key order
    // included.
    const std::vector<Case> cases = {
        {"a plain sale", [](auto&) {}, with({{"cashierInfo", cashier}})},
        {"the cashier's tax number, time zone 3",
         [](auto& h) {
             // The tax number is trimmed like the name and follows it inside cashierInfo as
             // cashierINN. Time zone 3 is sent as timeZone after cashierInfo.
             h.cashierInn = " 123456789012 ";
             h.timeZone = 3;
         },
         with({{"cashierInfo", {{"cashierName", "Зайцева Н.В."}, {"cashierINN", "123456789012"}}},
               {"timeZone", 3}})},
        {"time zones 0 and 12 are not sent", [](auto& h) { h.timeZone = 12; },
         with({{"cashierInfo", cashier}})},
        {"a contact with a shop address sends the sender",
         [](auto& h) {
             // senderEmail is sent only when there is a contact, and it comes before cashierInfo.
             // The next case sets the address without a contact and sends nothing.
             h.contact = "+79001234567";
             h.ownEmail = "shop@example.org";
         },
         with({{"senderEmail", "shop@example.org"}, {"cashierInfo", cashier}})},
        {"a shop address without a contact is not sent", [](auto& h) { h.ownEmail = "shop@example.org"; },
         with({{"cashierInfo", cashier}})},
        {"a return with its fiscal sign, УСН доход",
         [](auto& h) {
             // A return with its fiscal sign.
             h.operationType = 2;
             h.taxSystem = 2;
             h.returnFiscalSign = " 1234567890 ";
         },
         [] {
             // Written out in full because checkType and taxSystem differ from base: operation 2
             // maps to 1 and tax bit 2 maps to 1. The trimmed fiscal sign goes into
             // additionalProps, ahead of cashierInfo. For a sale the same sign is dropped, as the
             // next case shows.
             ordered_json r = {
                 {"sessionKey", "k"}, {"command", "OpenCheck"}, {"checkType", 1}, {"taxSystem", 1}};
             r["additionalProps"] = "1234567890";
             r["cashierInfo"] = {{"cashierName", "Зайцева Н.В."}};
             return r;
         }()},
        {"the fiscal sign of a sale is ignored", [](auto& h) { h.returnFiscalSign = "1234567890"; },
         with({{"cashierInfo", cashier}})},
        {"expense under the patent",
         [](auto& h) {
             h.operationType = 3;
             h.taxSystem = 32;
         },
         [] {
             // Operation 3 maps to checkType 2, and tax bit 32 maps to taxSystem 5.
             ordered_json r = {
                 {"sessionKey", "k"}, {"command", "OpenCheck"}, {"checkType", 2}, {"taxSystem", 5}};
             r["cashierInfo"] = {{"cashierName", "Зайцева Н.В."}};
             return r;
         }()},
        {"a legal entity buyer with quotes in its name and no tax number",
         [](auto& h) {
             h.legalEntity = true;
             // The inner quotes survive in buyerName after trimming. With no tax number, buyerINN
             // is still sent, as an empty string.
             h.buyerName = " ООО \"Вектор\" ";
         },
         with(
             {{"cashierInfo", cashier}, {"buyerInfo", {{"buyerName", "ООО \"Вектор\""}, {"buyerINN", ""}}}})},
    };
    // Each case starts from a new Header(), so no change leaks into the next case.
    for (const Case& c : cases) {
        kkt::FiscalReceiptHeader h = Header();
        c.change(h);
        EXPECT_EQ(Parse(rq::OpenCheck("k", h)), c.expected) << c.what;
    }
}

TEST(FiscalRequests, CodesOfOperationAndTaxationSystem) {
    // Operation types 1 to 4 map to checkType 0 to 3. Types 0 and 5 have no code.
    const std::vector<std::pair<int, std::optional<int>>> checkTypes = {
        {0, std::nullopt}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, std::nullopt}};
    for (const auto& [type, code] : checkTypes)
        EXPECT_EQ(kkt::CheckTypeCode(type), code) << type;
    // Tax systems are single bits: 1, 2, 4, 16 and 32 map to 0, 1, 2, 4 and 5. Bits 0, 8 and 64
    // have no code, so no bit gives code 3.
    const std::vector<std::pair<int, std::optional<int>>> taxSystems = {
        {0, std::nullopt}, {1, 0}, {2, 1}, {4, 2}, {8, std::nullopt}, {16, 4}, {32, 5}, {64, std::nullopt}};
    for (const auto& [bit, code] : taxSystems)
        EXPECT_EQ(kkt::TaxSystemCode(bit), code) << bit;
}

TEST(FiscalRequests, AddGoodsScalesQuantitiesAndPricesByKind) {
    struct Case {
        const char* what;
        kkt::FiscalPosition position;
        std::function<void(kkt::FiscalReceiptHeader&)> change;
        ordered_json expected;
    };
    // The value both marked cases expect in mcInfo.mc for Marked's code. For Marked("2", "0",
    // "2/10") the two parts at 30.00 go as qty 10000 and price 6000, with the fraction in
    // mcInfo.part.
    const std::string mc = "MDEwNDY1MDExODA0MTUyNDIxNUFiMTJDZDM0RWY1Nh05M0FiQ2Q=";
    // Quantities go in ten-thousandths and prices in kopecks. In the first case 1.500 kg gives qty
    // 15000 and 100.00 gives price 10000. Unit, VAT, payment and kind codes go as integers.
    const std::vector<Case> cases = {
        {"1.5 kg at 100.00",
         Unmarked("Картофель", "100.00", "1.500", "11"),
         [](auto&) {},
         {{"sessionKey", "k"},
          {"command", "AddGoods"},
          {"productName", "Картофель"},
          {"qty", 15000},
          {"measureUnit", 11},
          {"taxCode", 2},
          {"paymentFormCode", 4},
          {"productTypeCode", 1},
          {"price", 10000}}},
        {"a fraction of a kopeck is rounded, a quantity in ten-thousandths",
         Unmarked("Гвозди \\ мелкие", "0.125", "0.33335", "10"),
         [](auto& h) {
             // Quantity 0.33335 × 10000 = 3333.5, which is sent as 3334. Price 0.125 × 100 = 12.5
             // kopecks, which is sent as 13. Under tax bit 2 the position's VAT code 2 gives way
             // to taxCode 6. The backslash in the name is kept as it is.
             h.taxSystem = 2; // УСН without VAT
         },
         {{"sessionKey", "k"},
          {"command", "AddGoods"},
          {"productName", "Гвозди \\ мелкие"},
          {"qty", 3334},
          {"measureUnit", 10},
          {"taxCode", 6},
          {"paymentFormCode", 4},
          {"productTypeCode", 1},
          {"price", 13}}},
        {"УСН with VAT takes the position's rate; a legal entity gets country and declaration",
         [] {
             // countryOfOrigin and customsDeclaration are sent only for a legal-entity buyer. The
             // next case gives a country without one, and nothing is sent.
             auto p = Unmarked("Чай", "10.00", "2");
             p.country = "156";
             p.declaration = "10702070/010120/0000001";
             return p;
         }(),
         [](auto& h) {
             // Tax bit 4 with usnWithNds 1 keeps the position's taxCode 2. Payment sign 2 becomes
             // paymentFormCode 2. Country and declaration come after productTypeCode and before
             // price.
             h.taxSystem = 4;
             h.usnWithNds = 1;
             h.legalEntity = true;
             h.paymentMethodSign = 2;
         },
         {{"sessionKey", "k"},
          {"command", "AddGoods"},
          {"productName", "Чай"},
          {"qty", 20000},
          {"measureUnit", 0},
          {"taxCode", 2},
          {"paymentFormCode", 2},
          {"productTypeCode", 1},
          {"countryOfOrigin", "156"},
          {"customsDeclaration", "10702070/010120/0000001"},
          {"price", 1000}}},
        {"УСН with an unknown VAT option sends no tax code; a country without a legal entity is not sent",
         [] {
             auto p = Unmarked("Чай", "10.00", "1");
             p.country = "156";
             return p;
         }(),
         [](auto& h) {
             // With usnWithNds 2 the taxCode key is left out entirely rather than given a default
             // value.
             h.taxSystem = 2;
             h.usnWithNds = 2;
         },
         {{"sessionKey", "k"},
          {"command", "AddGoods"},
          {"productName", "Чай"},
          {"qty", 10000},
          {"measureUnit", 0},
          {"paymentFormCode", 4},
          {"productTypeCode", 1},
          {"price", 1000}}},
        {"a marked piece sold as 2 of 10 at 30.00",
         Marked("2", "0", "2/10"),
         [](auto&) {},
         {{"sessionKey", "k"},
          {"command", "AddGoods"},
          {"mcInfo",
           {{"mc", mc},
            {"processingMode", 0},
            {"plannedStatus", 1},
            {"part", {{"numerator", 2}, {"denominator", 10}}}}},
          {"productName", "Сыр"},
          {"qty", 10000},
          {"measureUnit", 0},
          {"taxCode", 2},
          {"paymentFormCode", 4},
          {"productTypeCode", 33},
          {"price", 6000}}},
        {"a weighed marked unit with an industry attribute",
         [] {
             // The weight 0.750 kg goes as qty 7500, and the price stays 30.00 per unit (3000). An
             // empty part leaves part out of mcInfo. Under tax bit 16 taxCode is 6.
             auto p = Marked("0.750", "11", "");
             // Only the value comes from the position. idFOIV, docDate and docNum are filled in by
             // the request builder.
             p.industryAttribute = "mrp=123&check";
             return p;
         }(),
         [](auto& h) { h.taxSystem = 16; },
         {{"sessionKey", "k"},
          {"command", "AddGoods"},
          {"mcInfo", {{"mc", mc}, {"processingMode", 0}, {"plannedStatus", 1}}},
          {"productName", "Сыр"},
          {"qty", 7500},
          {"measureUnit", 11},
          {"taxCode", 6},
          {"paymentFormCode", 4},
          {"productTypeCode", 33},
          {"price", 3000},
          {"industryAttribute",
           {{{"idFOIV", "030"},
             {"docDate", "2023-11-21"},
             {"docNum", "1944"},
             {"value", "mrp=123&check"}}}}}},
        {"a nameless advance",
         [] {
             // An empty name is still sent, as productName "". vatCode "1" becomes taxCode 1, kind
             // "10" becomes productTypeCode 10, and payment sign 3 becomes paymentFormCode 3.
             kkt::FiscalPosition p = Unmarked("", "500.00", "1");
             p.kind = "10";
             p.vatCode = "1";
             return p;
         }(),
         [](auto& h) { h.paymentMethodSign = 3; },
         {{"sessionKey", "k"},
          {"command", "AddGoods"},
          {"productName", ""},
          {"qty", 10000},
          {"measureUnit", 0},
          {"taxCode", 1},
          {"paymentFormCode", 3},
          {"productTypeCode", 10},
          {"price", 50000}}},
    };
    // A fresh header for each case, as in the OpenCheck test.
    for (const Case& c : cases) {
        kkt::FiscalReceiptHeader h = Header();
        c.change(h);
        EXPECT_EQ(Parse(rq::AddGoods("k", c.position, h)), c.expected) << c.what;
    }
}

TEST(FiscalRequests, CloseCheckSendsTheContactAndAPrepaymentOnlyWhenThere) {
    kkt::FiscalReceiptHeader h = Header();
    // The payment values are cash, ecash and prepayment. ecash 0 is still sent, a prepayment of 0
    // is not, and with no contact there is no sendCheckTo.
    EXPECT_EQ(Parse(rq::CloseCheck("k", h, {12345, 0, 0})),
              (ordered_json{{"sessionKey", "k"},
                            {"command", "CloseCheck"},
                            {"payment", {{"cash", 12345}, {"ecash", 0}}}}));
    // The contact is trimmed and sent as sendCheckTo before payment. A non-zero prepayment is
    // added after ecash.
    h.contact = " client@example.org ";
    EXPECT_EQ(Parse(rq::CloseCheck("k", h, {0, 500, 100})),
              (ordered_json{{"sessionKey", "k"},
                            {"command", "CloseCheck"},
                            {"sendCheckTo", "client@example.org"},
                            {"payment", {{"cash", 0}, {"ecash", 500}, {"prepayment", 100}}}}));
}

} // namespace
} // namespace orkal::testing
