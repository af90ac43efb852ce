// Receipts: what a sale records and prints, and every refusal a faulty request must meet.
#include "emulators/SimulatorFixture.h"

namespace orkal::testing {
namespace {

// Header keys that every OpenCheck in these tests needs, with taxSystem 0 and the default cashier.
// checkType 0 is journalled as 1054 = 1 and checkType 1 as 1054 = 2.
json OpenCheckKeys(int checkType = 0) {
    return {{"checkType", checkType}, {"taxSystem", 0}, {"cashierInfo", Cashier()}};
}

class ReceiptTest : public SimulatorTest {};

TEST_F(ReceiptTest, SaleIsJournalledWithItsTagsAndPrinted) {
    const std::string key = OpenShiftSession();
    Ok(key, "OpenCheck",
       {{"checkType", 0},
        {"taxSystem", 1},
        {"senderEmail", "shop@example.org"},
        {"cashierInfo", {{"cashierName", "Зайцева Н.В."}, {"cashierINN", "123456789012"}}},
        {"buyerInfo", {{"buyerName", "ООО \"Вектор\""}, {"buyerINN", "7701234567"}}},
        {"timeZone", 2}});
    Ok(key, "AddGoods", Goods("Картофель", 15000, 10000, 11, 2)); // 1.5 kg at 100.00
    // Qty 20000 is two pieces at 109.90, so the line is 219.80 and the receipt comes to 150.00 +
    // 219.80 = 369.80.
    json milk = Goods("Молоко 3,2% 1 л", 20000, 10990, 0, 1);
    milk["countryOfOrigin"] = "643";
    milk["customsDeclaration"] = "10702070/010120/0000001";
    Ok(key, "AddGoods", milk);
    // Cash 500.00 plus card 100.00 pays 600.00 for 369.80. Card may not exceed the total, so the
    // 230.20 change comes out of the cash.
    const json closed =
        Ok(key, "CloseCheck",
           {{"sendCheckTo", "+79001234567"}, {"payment", {{"cash", 50000}, {"ecash", 10000}}}});
    // The shift opening took document number 1, so this receipt is number 2.
    EXPECT_EQ(closed["fiscalDocNum"], 2);
    EXPECT_FALSE(closed["fiscalSign"].get<std::string>().empty());

    // Documents are journalled in order, so back() is the one this close produced.
    const json doc = sim.Journal().back();
    EXPECT_EQ(doc["doc"], "receipt");
    const json& t = doc["tags"];
    EXPECT_EQ(t["1054"], 1);
    EXPECT_EQ(t["1055"], 2);
    EXPECT_EQ(t["1020"], 36980);
    // 50000 − 23020 = 26980. 1081 keeps the whole 10000 card payment, and 1215 is 0 because no
    // prepayment was sent.
    EXPECT_EQ(t["1031"], 26980) << "cash kept after 230.20 change";
    EXPECT_EQ(t["1081"], 10000);
    EXPECT_EQ(t["1215"], 0);
    EXPECT_EQ(t["1040"], 2);
    // The sign and time in the journal must be exactly the ones returned to the workstation.
    EXPECT_EQ(t["1077"], closed["fiscalSign"]);
    EXPECT_EQ(t["1012"], closed["dateTime"]);
    EXPECT_EQ(t["1021"], "Зайцева Н.В.");
    EXPECT_EQ(t["1203"], "123456789012");
    EXPECT_EQ(t["1227"], "ООО \"Вектор\"");
    EXPECT_EQ(t["1228"], "7701234567");
    EXPECT_EQ(t["1008"], "+79001234567");
    EXPECT_EQ(t["1117"], "shop@example.org");
    // Positions keep the order in which AddGoods added them.
    ASSERT_EQ(t["1059"].size(), 2u);
    const json& potatoes = t["1059"][0];
    EXPECT_EQ(potatoes["1030"], "Картофель");
    // 1023 turns qty 15000 into 1.5 units. 1079 is the unit price and 1043 the line sum, 1.5 ×
    // 100.00.
    EXPECT_EQ(potatoes["1023"], 1.5);
    EXPECT_EQ(potatoes["1079"], 10000);
    EXPECT_EQ(potatoes["1043"], 15000);
    EXPECT_EQ(potatoes["2108"], 11);
    EXPECT_EQ(potatoes["1199"], 2);
    // 1364 is 15000 × 10/110 rounded, the tax inside 150.00 at the 10% the tape prints. 1214 and
    // 1212 echo the defaults 4 and 1 that Goods fills in.
    EXPECT_EQ(potatoes["1200"], 1364);
    EXPECT_EQ(potatoes["1214"], 4);
    EXPECT_EQ(potatoes["1212"], 1);
    const json& milkLine = t["1059"][1];
    // 21980 is 2 × 10990. The two extra request keys come back unchanged as 1230 and 1231.
    EXPECT_EQ(milkLine["1043"], 21980);
    EXPECT_EQ(milkLine["1200"], 3663);
    EXPECT_EQ(milkLine["1230"], "643");
    EXPECT_EQ(milkLine["1231"], "10702070/010120/0000001");

    // Each text is looked for anywhere on the tape, so order is not checked. The ИТОГ and СДАЧА
    // texts include their padding, so a change in print width fails them. УСН ДОХОД is what
    // taxSystem 1 prints.
    const std::string tape = sim.Tape();
    for (const char* text :
         {"КАССОВЫЙ ЧЕК", "ПРИХОД", "Картофель", "1.5 кг x 100.00", "=150.00", "2 шт x 109.90", "=219.80",
          "НДС 10%", "ИТОГ                                     =369.80",
          "СДАЧА                                    =230.20", "УСН ДОХОД", "Зайцева Н.В."}) {
        // On failure the whole tape is printed, to show what was there.
        EXPECT_NE(tape.find(text), std::string::npos) << text << "\n" << tape;
    }
}

// Each refusal must leave the register as it was, so the steps are ordered: no shift (10), no
// receipt (14), a second receipt (13), a receipt without positions (19), then payment errors on a
// 50.00 receipt.
TEST_F(ReceiptTest, RefusalsByReceiptState) {
    const std::string key = sim.OpenSession();
    EXPECT_EQ(Send(key, "OpenCheck", OpenCheckKeys())["result"], 10) << "no shift";
    Ok(key, "OpenShift", {{"cashierInfo", Cashier()}});
    EXPECT_EQ(Send(key, "AddGoods", Goods("Хлеб", 10000, 5000))["result"], 14) << "no receipt";
    EXPECT_EQ(Send(key, "CloseCheck", Payment(5000))["result"], 14) << "no receipt";
    Ok(key, "OpenCheck", OpenCheckKeys());
    EXPECT_EQ(Send(key, "OpenCheck", OpenCheckKeys())["result"], 13) << "second receipt";
    EXPECT_EQ(Send(key, "CloseCheck", Payment(0))["result"], 19) << "no positions";
    Ok(key, "AddGoods", Goods("Хлеб", 10000, 5000));

    struct Case {
        const char* what;
        json payment;
        int result;
    };
    // The total is 5000. Any payment below it gives 15. Card or prepayment above it gives 16,
    // whether alone or together, as 3000 + 3000 = 6000 shows. Only cash may exceed the total.
    const Case cases[] = {
        {"cash short", {{"cash", 4999}, {"ecash", 0}}, 15},
        {"card short", {{"cash", 0}, {"ecash", 4999}}, 15},
        {"card above total", {{"cash", 0}, {"ecash", 5001}}, 16},
        {"prepayment above total", {{"cash", 0}, {"ecash", 0}, {"prepayment", 5001}}, 16},
        {"card and prepayment above total", {{"cash", 0}, {"ecash", 3000}, {"prepayment", 3000}}, 16},
    };
    for (const Case& c : cases) {
        const json a = Send(key, "CloseCheck", {{"payment", c.payment}});
        EXPECT_EQ(a["result"], c.result) << c.what << ": " << a.dump();
    }
    // Nothing above touched the receipt: it closes with exact mixed payment.
    Ok(key, "CloseCheck", {{"payment", {{"cash", 1000}, {"ecash", 2000}, {"prepayment", 2000}}}});
    const json t = sim.Journal().back()["tags"];
    EXPECT_EQ(t["1031"], 1000);
    EXPECT_EQ(t["1215"], 2000);
}

// Every malformed value is refused with result 1 while a receipt with one 50.00 bread position is
// open; the close at the end shows that none of them changed the receipt.
TEST_F(ReceiptTest, MalformedValuesAreRefusedAndChangeNothing) {
    const std::string key = OpenShiftSession();
    Ok(key, "OpenCheck", OpenCheckKeys());
    Ok(key, "AddGoods", Goods("Хлеб", 10000, 5000));

    struct Case {
        const char* key;
        json value;
    };
    // Each case changes one key of an otherwise valid AddGoods. Qty that is fractional, text, zero
    // or negative is refused, as is price that is fractional, text or negative. Codes outside
    // their ranges are refused, and so are a numeric or empty name and a country that is not a
    // numeric string. 1e300 and the largest unsigned 64-bit value do not fit an integer amount. An
    // empty name is refused here under the default codes 4 and 1.
    const Case goods[] = {
        {"qty", 1.5},
        {"qty", "10000"},
        {"qty", 0},
        {"qty", -10000},
        {"price", 50.5},
        {"price", "5000"},
        {"price", -1},
        {"measureUnit", 5},
        {"taxCode", 0},
        {"taxCode", 13},
        {"paymentFormCode", 8},
        {"productTypeCode", 28},
        {"productTypeCode", 33},
        {"productName", 5},
        {"productName", ""},
        {"countryOfOrigin", "RUS"},
        {"countryOfOrigin", 643},
        {"industryAttribute", "030"},
        {"price", 1e300},
        {"qty", 18446744073709551615ULL},
    };
    for (const Case& c : goods) {
        json request = Goods("Сыр", 10000, 30000);
        request[c.key] = c.value;
        const json a = Send(key, "AddGoods", request);
        EXPECT_EQ(a["result"], 1) << c.key << "=" << c.value.dump() << ": " << a.dump();
    }
    // Leaving out any one of the seven keys that Goods fills in is also refused.
    for (const char* missing :
         {"productName", "qty", "measureUnit", "taxCode", "paymentFormCode", "productTypeCode", "price"}) {
        json request = Goods("Сыр", 10000, 30000);
        request.erase(missing);
        EXPECT_EQ(Send(key, "AddGoods", request)["result"], 1) << "without " << missing;
    }
    // Payment must be an object holding both cash and ecash as integers, and prepayment may not be
    // negative. A missing ecash is refused, not taken as zero.
    for (const json& payment :
         {json{{"cash", 5000}}, json{{"cash", 50.0}, {"ecash", 0}}, json{{"cash", "5000"}, {"ecash", 0}},
          json{{"cash", 5000}, {"ecash", 0}, {"prepayment", -1}}, json("5000")}) {
        EXPECT_EQ(Send(key, "CloseCheck", {{"payment", payment}})["result"], 1) << payment.dump();
    }
    // A sendCheckTo that is neither a phone number nor an email is refused even when the payment
    // is exact, and the receipt stays open.
    EXPECT_EQ(Send(key, "CloseCheck",
                   {{"sendCheckTo", "not a contact"}, {"payment", {{"cash", 5000}, {"ecash", 0}}}})["result"],
              1);
    // One position and a total of 5000 show that no refused request reached the receipt.
    Ok(key, "CloseCheck", Payment(5000));
    EXPECT_EQ(sim.Journal().back()["tags"]["1059"].size(), 1u);
    EXPECT_EQ(sim.Journal().back()["tags"]["1020"], 5000);
}

// None of these headers may open a receipt. The return at the end opens only if every refusal left
// no receipt open, since a second receipt is refused with 13.
TEST_F(ReceiptTest, MalformedReceiptHeadersAreRefused) {
    const std::string key = OpenShiftSession();
    struct Case {
        const char* key;
        json value;
    };
    // timeZone 2 is accepted in the sale test, while 0 and 12 are refused here. A three-digit
    // buyer INN and a null cashierInfo are refused like wrong types.
    const Case cases[] = {
        {"checkType", 4},
        {"checkType", "0"},
        {"taxSystem", 3},
        {"taxSystem", 6},
        {"senderEmail", "shop"},
        {"timeZone", 12},
        {"timeZone", 0},
        {"cashierInfo", nullptr},
        {"buyerInfo", {{"buyerName", "ИП Петров"}, {"buyerINN", "123"}}},
        {"buyerInfo", "ИП Петров"},
    };
    for (const Case& c : cases) {
        json request = OpenCheckKeys();
        request[c.key] = c.value;
        EXPECT_EQ(Send(key, "OpenCheck", request)["result"], 1) << c.key << "=" << c.value.dump();
    }
    Ok(key, "OpenCheck", OpenCheckKeys(1)); // a return, still possible after all that
}

// An empty productName, refused under the default codes, is accepted with paymentFormCode 3 and
// productTypeCode 10. The journal keeps the name empty, together with both codes.
TEST_F(ReceiptTest, NamelessPositionOnlyForAnAdvance) {
    const std::string key = OpenShiftSession();
    Ok(key, "OpenCheck", OpenCheckKeys());
    json advance = Goods("", 10000, 50000, 0, 1);
    advance["paymentFormCode"] = 3;
    advance["productTypeCode"] = 10;
    Ok(key, "AddGoods", advance);
    Ok(key, "CloseCheck", Payment(50000));
    const json line = sim.Journal().back()["tags"]["1059"][0];
    EXPECT_EQ(line["1030"], "");
    EXPECT_EQ(line["1214"], 3);
    EXPECT_EQ(line["1212"], 10);
    EXPECT_EQ(line["1079"], 50000);
}

// ResetCheck answers 0 even when nothing is open. With a receipt open, it prints ЧЕК АННУЛИРОВАН
// but journals nothing. After it, CloseCheck finds no receipt (14) and a new receipt can be
// opened.
TEST_F(ReceiptTest, ResetCancelsWithoutAFiscalDocument) {
    const std::string key = OpenShiftSession();
    Ok(key, "ResetCheck"); // nothing open: harmless
    Ok(key, "OpenCheck", OpenCheckKeys());
    Ok(key, "AddGoods", Goods("Хлеб", 10000, 5000));
    Ok(key, "ResetCheck");
    EXPECT_NE(sim.Tape().find("ЧЕК АННУЛИРОВАН"), std::string::npos);
    EXPECT_EQ(sim.Journal().size(), 1u) << "only the shift opening";
    EXPECT_EQ(Send(key, "CloseCheck", Payment(5000))["result"], 14);
    Ok(key, "OpenCheck", OpenCheckKeys());
}

// A return (checkType 1) is journalled with 1054 = 2, one above a sale's 1. additionalProps is
// carried as 1192, and the tape heads the receipt ВОЗВРАТ ПРИХОДА.
TEST_F(ReceiptTest, ReturnIsCountedAsReturnOfSale) {
    const std::string key = OpenShiftSession();
    json keys = OpenCheckKeys(1);
    keys["additionalProps"] = "1234567890";
    Ok(key, "OpenCheck", keys);
    Ok(key, "AddGoods", Goods("Хлеб", 10000, 5000));
    Ok(key, "CloseCheck", Payment(5000));
    const json t = sim.Journal().back()["tags"];
    EXPECT_EQ(t["1054"], 2);
    EXPECT_EQ(t["1192"], "1234567890");
    EXPECT_NE(sim.Tape().find("ВОЗВРАТ ПРИХОДА"), std::string::npos);
}

// After a lost answer to "CloseCheck" the workstation asks "GetCommonInfo" whether its receipt
// became a fiscal document or is still open; the answer must hold across a restart.
TEST_F(ReceiptTest, CommonInfoTellsTheLastDocumentAndWhetherAReceiptIsOpen) {
    // Before any receipt, the last document is the shift opening, number 1.
    std::string key = OpenShiftSession();
    json info = Ok(key, "GetCommonInfo");
    EXPECT_EQ(info["lastFiscalDocNum"], 1);
    EXPECT_EQ(info["receiptOpen"], false);
    const std::string shiftSign = info["lastFiscalSign"];
    EXPECT_FALSE(shiftSign.empty()) << "the shift opening is a signed document";

    // An open receipt is no fiscal document yet: the number and sign stay those of the shift
    // opening while receiptOpen turns true.
    Ok(key, "OpenCheck", OpenCheckKeys());
    Ok(key, "AddGoods", Goods("Хлеб", 10000, 5000));
    info = Ok(key, "GetCommonInfo");
    EXPECT_EQ(info["receiptOpen"], true);
    EXPECT_EQ(info["lastFiscalDocNum"], 1);
    EXPECT_EQ(info["lastFiscalSign"], shiftSign);

    // Restart keeps the register's state but ends sessions, so a new key is needed; the answer
    // must then name the closed receipt's number and sign.
    const json closed = Ok(key, "CloseCheck", Payment(5000));
    sim.Restart();
    key = sim.OpenSession();
    info = Ok(key, "GetCommonInfo");
    EXPECT_EQ(info["receiptOpen"], false);
    EXPECT_EQ(info["lastFiscalDocNum"], closed["fiscalDocNum"]);
    EXPECT_EQ(info["lastFiscalSign"], closed["fiscalSign"]);
    EXPECT_NE(info["lastFiscalSign"], shiftSign);
}

} // namespace
} // namespace orkal::testing
