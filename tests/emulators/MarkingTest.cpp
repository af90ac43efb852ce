// Marking codes: the check, the online poll, accept and reject, and selling only accepted codes.
#include "emulators/SimulatorFixture.h"
#include "support/PollUntil.h"

#include <chrono>
#include <thread>

namespace orkal::testing {
namespace {

// Literal concatenation ends the \x1d escape before "93"; inside one literal, the hex escape would
// swallow the following hex digits.
const std::string kMilk = "0104600439931256215Jh4C7Y+ZnHeS\x1d"
                          "93dGVz"; // GTIN 04600439931256
const std::string kShoes = "0104650118041524215Ab12Cd34Ef56\x1d"
                           "93AbCd"; // GTIN 04650118041524

// Builds the body of a CheckMarkingCode request. The code goes Base64-encoded under mc, with the
// same qty 10000 and measure unit 0 for every check unless a test overrides them.
json CheckKeys(const std::string& code, int plannedStatus = 1) {
    return {{"mc", EncodeBase64(code)},
            {"plannedStatus", plannedStatus},
            {"qty", 10000},
            {"measureUnit", 0},
            {"processingMode", 0}};
}

// The mc and plannedStatus in mcInfo must match a check accepted in the same session, or AddGoods
// is refused, as OnlyCodesAcceptedInThisSessionSell shows. The price defaults to the 8990 that the
// tests pay.
json MarkedGoods(const std::string& code, int plannedStatus = 1, std::int64_t price = 8990) {
    json g = Goods("Молоко 3,2% 1 л", 10000, price, 0, 2);
    g["productTypeCode"] = 33;
    g["mcInfo"] = {{"mc", EncodeBase64(code)}, {"processingMode", 0}, {"plannedStatus", plannedStatus}};
    return g;
}

class MarkingTest : public SimulatorTest {
protected:
    // Polls as the workstation does until the online check completes.
    json PollUntilCompleted(const std::string& key) {
        // One connection serves every poll, sending a request every 10 ms for up to 30 s.
        DriverConnection c(sim.Port());
        json a;
        const bool completed = PollUntil(
            [&] {
                a = c.Exchange(Request(key, "GetMarkingCodeCheckResult"));
                // EXPECT rather than ASSERT inside the lambda: a bad result is recorded but
                // polling goes on until isCompleted or the time limit.
                EXPECT_EQ(a["result"], 0) << a.dump();
                return a["isCompleted"] == true;
            },
            std::chrono::seconds(30), std::chrono::milliseconds(10));
        if (!completed) {
            ADD_FAILURE() << "the online check never completed";
            // An empty json comes back after the failure is recorded, so callers should not rely
            // on its fields.
            return {};
        }
        return a;
    }
    // checkType selects the receipt kind. ReturnNeedsReturnStatus shows plannedStatus 3 refused
    // under 0 and accepted under 1.
    void OpenReceipt(const std::string& key, int checkType = 0) {
        Ok(key, "OpenCheck", {{"checkType", checkType}, {"taxSystem", 0}, {"cashierInfo", Cashier()}});
    }
};

TEST_F(MarkingTest, OnlineCheckCompletesAfterTheDelayAndTheCodeSells) {
    // The 1000 ms marking delay keeps the online check pending long enough for the first poll
    // below to see isCompleted false.
    sim.Restart({.config = "", .args = {"--marking-delay", "1000"}});
    const std::string key = OpenShiftSession();
    const json check = Ok(key, "CheckMarkingCode", CheckKeys(kMilk));
    EXPECT_EQ(check["fnCheck"]["checkResult"], 0);
    EXPECT_EQ(check["fnCheck"]["isValid"], true);
    EXPECT_EQ(check["isOfflineMode"], false);

    DriverConnection c(sim.Port());
    // A raw send and read, so the unfinished answer can be checked as text and printed whole if
    // the expectation fails.
    c.SendBody(Request(key, "GetMarkingCodeCheckResult").dump());
    const std::string early = c.ReadBody().value_or("");
    EXPECT_EQ(json::parse(early)["isCompleted"], false) << early;

    const json done = PollUntilCompleted(key);
    EXPECT_EQ(done["onlineCheck"]["result"], 0);
    EXPECT_EQ(done["onlineCheck"]["mcCheckResultRaw"], 15);

    // The workstation repeats the accept to hold the session; every answer is the same.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Ok(key, "AcceptMarkingCode")["mcCheckResultRaw"], 15);
    }
    OpenReceipt(key);
    Ok(key, "AddGoods", MarkedGoods(kMilk));
    Ok(key, "CloseCheck", Payment(8990));
    // The first entry under tag 1059 of the last journal document must carry the code as sent, the
    // accept's raw value 15 under 2106, plannedStatus 1 under 2110 and productTypeCode 33 under
    // 1212.
    const json line = sim.Journal().back()["tags"]["1059"][0];
    EXPECT_EQ(line["2000"], kMilk);
    EXPECT_EQ(line["2106"], 15);
    EXPECT_EQ(line["2110"], 1);
    EXPECT_EQ(line["1212"], 33);
    const std::string tape = sim.Tape();
    EXPECT_NE(tape.find("Молоко 3,2% 1 л [М+]"), std::string::npos) << tape;
    // The tape prints the 0x1d byte inside kMilk as <GS>.
    EXPECT_NE(tape.find("КМ 0104600439931256215Jh4C7Y+ZnHeS<GS>93dGVz"), std::string::npos);
}

TEST_F(MarkingTest, AnswersPutTheTopLevelResultFirst) {
    // The workstation finds keys by plain text search; the nested "result" must come second.
    const std::string key = sim.OpenSession();
    Ok(key, "CheckMarkingCode", CheckKeys(kMilk));
    PollUntilCompleted(key);
    DriverConnection c(sim.Port());
    c.SendBody(Request(key, "GetMarkingCodeCheckResult").dump());
    const std::string body = c.ReadBody().value_or("");
    // rfind from position 0 tests a prefix: the body must begin with the top-level result and
    // description, before any nested result.
    EXPECT_EQ(body.rfind("{\"result\":0,\"description\":\"\"", 0), 0u) << body;
    EXPECT_LT(body.find("\"isCompleted\""), body.find("\"onlineCheck\"")) << body;
}

TEST_F(MarkingTest, OfflineOutcomesGiveTheirCheckResultRaw) {
    struct Case {
        const char* code;
        int checkResult;
        bool isValid;
        int raw;
    };
    // Each offline rule maps to the raw value AcceptMarkingCode must return. Valid with
    // checkResult 0 gives 19, invalid with 0 gives 17, and checkResult 1 to 4 (all valid here)
    // give 16.
    const Case cases[] = {{"01046000000000012100001\x1d"
                           "93a",
                           0, true, 19},
                          {"01046000000000022100002\x1d"
                           "93b",
                           0, false, 17},
                          {"01046000000000032100003\x1d"
                           "93c",
                           1, true, 16},
                          {"01046000000000042100004\x1d"
                           "93d",
                           2, true, 16},
                          {"01046000000000052100005\x1d"
                           "93e",
                           3, true, 16},
                          {"01046000000000062100006\x1d"
                           "93f",
                           4, true, 16}};
    json codes = json::array();
    for (const Case& c : cases) {
        codes.push_back(
            {{"code", c.code}, {"offline", true}, {"checkResult", c.checkResult}, {"isValid", c.isValid}});
    }
    // The rules exist only in the configuration file, so the simulator is restarted for them to
    // apply.
    sim.Restart({.config = json{{"marking", {{"codes", codes}}}}.dump(), .args = {}});
    const std::string key = sim.OpenSession();
    for (const Case& c : cases) {
        const json check = Ok(key, "CheckMarkingCode", CheckKeys(c.code));
        EXPECT_EQ(check["isOfflineMode"], true) << c.code;
        EXPECT_EQ(check["fnCheck"]["checkResult"], c.checkResult);
        EXPECT_EQ(check["fnCheck"]["isValid"], c.isValid);
        EXPECT_EQ(Ok(key, "AcceptMarkingCode")["mcCheckResultRaw"], c.raw) << c.code;
    }
}

TEST_F(MarkingTest, OnlineOutcomesByGtin) {
    // The first rule matches by GTIN, and kShoes carries that GTIN. The second matches kMilk by
    // its whole code and makes its online check fail with 402.
    const json config = {{"marking",
                          {{"codes",
                            {{{"gtin", "04650118041524"}, {"mcCheckResultRaw", 5}, {"delayMs", 0}},
                             {{"code", kMilk},
                              {"onlineResult", 402},
                              {"onlineDescription", "Нет связи с ИСМ"},
                              {"delayMs", 0}}}}}}};
    sim.Restart({.config = config.dump(), .args = {}});
    const std::string key = OpenShiftSession();

    Ok(key, "CheckMarkingCode", CheckKeys(kShoes));
    json done = PollUntilCompleted(key);
    EXPECT_EQ(done["onlineCheck"]["result"], 0);
    EXPECT_EQ(done["onlineCheck"]["mcCheckResultRaw"], 5);
    EXPECT_EQ(Ok(key, "AcceptMarkingCode")["mcCheckResultRaw"], 5);
    OpenReceipt(key);
    Ok(key, "AddGoods", MarkedGoods(kShoes));
    Ok(key, "CloseCheck", Payment(8990));
    // Raw value 5 prints [М-], the same sign MarkSign(5) gives in OptionsAndStateTest.
    EXPECT_NE(sim.Tape().find("[М-]"), std::string::npos) << "status not confirmed online";

    Ok(key, "CheckMarkingCode", CheckKeys(kMilk));
    done = PollUntilCompleted(key);
    EXPECT_EQ(done["onlineCheck"]["result"], 402);
    EXPECT_EQ(done["onlineCheck"]["description"], "Нет связи с ИСМ");
    // The online check failed with 402, yet the accept still returns a raw value of its own, 3.
    EXPECT_EQ(Ok(key, "AcceptMarkingCode")["mcCheckResultRaw"], 3) << "only the storage check counts";
}

TEST_F(MarkingTest, OnlyCodesAcceptedInThisSessionSell) {
    const std::string key = OpenShiftSession();
    OpenReceipt(key);
    // The messages below tie the results together: 17 refuses a code not accepted in this session
    // or already sold, 18 a reject or accept with no pending check, and 1 goods that do not fit
    // the accepted check.
    EXPECT_EQ(Send(key, "AddGoods", MarkedGoods(kMilk))["result"], 17) << "never checked";

    Ok(key, "CheckMarkingCode", CheckKeys(kMilk));
    EXPECT_EQ(Send(key, "AddGoods", MarkedGoods(kMilk))["result"], 17) << "checked, not accepted";
    // A reject drops the pending check, so the following accept finds nothing.
    Ok(key, "RejectMarkingCode");
    EXPECT_EQ(Send(key, "AddGoods", MarkedGoods(kMilk))["result"], 17) << "rejected";
    EXPECT_EQ(Send(key, "AcceptMarkingCode")["result"], 18) << "nothing left to accept";

    Ok(key, "CheckMarkingCode", CheckKeys(kMilk));
    Ok(key, "AcceptMarkingCode");
    EXPECT_EQ(Send(key, "RejectMarkingCode")["result"], 18) << "already accepted";
    // The accepted check had plannedStatus 1, so the same code with status 2 is refused.
    EXPECT_EQ(Send(key, "AddGoods", MarkedGoods(kMilk, 2))["result"], 1) << "other planned status";
    json wrongKind = MarkedGoods(kMilk);
    wrongKind["productTypeCode"] = 1;
    EXPECT_EQ(Send(key, "AddGoods", wrongKind)["result"], 1) << "marked code on an unmarked kind";
    Ok(key, "AddGoods", MarkedGoods(kMilk));
    // An acceptance sells the code once; a second AddGoods of it is refused.
    EXPECT_EQ(Send(key, "AddGoods", MarkedGoods(kMilk))["result"], 17) << "the same code twice";

    // Another session did not accept the code.
    Ok(key, "CloseSession");
    // The new session sees no acceptance from the closed one, yet the receipt opened earlier is
    // still open. Its CloseCheck records two lines, kMilk from the first session and kShoes, paid
    // as 2 * 8990.
    const std::string other = sim.OpenSession();
    Ok(other, "CheckMarkingCode", CheckKeys(kShoes));
    Ok(other, "AcceptMarkingCode");
    EXPECT_EQ(Send(other, "AddGoods", MarkedGoods(kMilk))["result"], 17);
    Ok(other, "AddGoods", MarkedGoods(kShoes));
    Ok(other, "CloseCheck", Payment(2 * 8990));
    EXPECT_EQ(sim.Journal().back()["tags"]["1059"].size(), 2u);
}

TEST_F(MarkingTest, PartOfPackAndWeightQuantities) {
    const std::string key = OpenShiftSession();
    // plannedStatus 2 needs a part below its whole. MalformedChecksAreRefused refuses status 2
    // without a part and a part of 10/10.
    json partCheck = CheckKeys(kMilk, 2);
    partCheck["part"] = {{"numerator", 2}, {"denominator", 10}};
    Ok(key, "CheckMarkingCode", partCheck);
    Ok(key, "AcceptMarkingCode");
    // Weighed goods use qty 4500 with measureUnit 11. Quantity(4500) prints 0.45, the value
    // expected under 1023 below.
    json weightCheck = CheckKeys(kShoes, 2);
    weightCheck["qty"] = 4500;
    weightCheck["measureUnit"] = 11;
    Ok(key, "CheckMarkingCode", weightCheck);
    Ok(key, "AcceptMarkingCode");

    OpenReceipt(key);
    json part = MarkedGoods(kMilk, 2, 6000); // 2 of 10 at 30.00: the price is the part's sum
    part["mcInfo"]["part"] = {{"numerator", 2}, {"denominator", 10}};
    Ok(key, "AddGoods", part);
    json weight = MarkedGoods(kShoes, 2, 50000);
    weight["qty"] = 4500;
    weight["measureUnit"] = 11;
    Ok(key, "AddGoods", weight);
    // The payment is the sum of both lines: 6000 for the part plus 22500, which is 0.45 of 50000.
    Ok(key, "CloseCheck", Payment(6000 + 22500));
    const json lines = sim.Journal().back()["tags"]["1059"];
    EXPECT_EQ(lines[0]["1043"], 6000);
    // The part's numerator and denominator appear under 1293 and 1294 inside 1291.
    EXPECT_EQ(lines[0]["1291"], json({{"1293", 2}, {"1294", 10}}));
    EXPECT_EQ(lines[1]["1043"], 22500);
    EXPECT_EQ(lines[1]["1023"], 0.45);
    EXPECT_NE(sim.Tape().find("2/10 шт x 60.00"), std::string::npos) << sim.Tape();
}

// Requests written the way the workstation writes them: joined text, its key order, its spacing.
TEST_F(MarkingTest, WorkstationShapedSaleWithHeldSessionAndIndustryRequisite) {
    // Raw text with a null sessionKey and spaces after the colons; the session key is read from
    // the answer.
    DriverConnection link(sim.Port());
    link.SendBody(
        R"({"sessionKey": null, "command": "OpenSession", "portName": "com3", "baudRate": 115200, "model": "185F"})");
    const std::string key = json::parse(link.ReadBody().value())["sessionKey"];
    Ok(key, "OpenShift", {{"cashierInfo", Cashier()}});

    const std::string mc = EncodeBase64(kMilk);
    const json check = sim.Exchange(
        json::parse(R"({"sessionKey": ")" + key + R"(", "command": "CheckMarkingCode", "mc": ")" + mc +
                    R"(", "plannedStatus": 1, "qty": 10000, "measureUnit": 0, "processingMode": 0})"));
    EXPECT_EQ(check["result"], 0);
    PollUntilCompleted(key);
    // The hold worker: accept again and again, each time on a new connection.
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(Send(key, "AcceptMarkingCode")["mcCheckResultRaw"], 15);
    }
    const std::string open =
        R"({"sessionKey": ")" + key +
        R"(", "command": "OpenCheck", "checkType": 0, "taxSystem": 0, "cashierInfo": {"cashierName": "Зайцева Н.В."}})";
    EXPECT_EQ(sim.Exchange(json::parse(open))["result"], 0);
    // The product name holds an escaped quote and backslash, which the journal must store decoded
    // under 1030.
    const std::string add =
        R"({"sessionKey": ")" + key + R"(", "command": "AddGoods", "mcInfo": {"mc": ")" + mc +
        R"(", "processingMode": 0, "plannedStatus": 1}, "productName": "Молоко \"Домик\" 3,2\\1 л", "qty": 10000, )"
        R"("measureUnit": 0, "taxCode": 2, "paymentFormCode": 4, "productTypeCode": 33, "price": 8990, )"
        R"("industryAttribute": [{"idFOIV": "030", "docDate": "2023-11-21", "docNum": "1944", "value": "mode=horeca"}]})";
    EXPECT_EQ(sim.Exchange(json::parse(add))["result"], 0);
    // A payment of 10000 exceeds the 8990 total, and the close still answers 0.
    EXPECT_EQ(Send(key, "CloseCheck", Payment(10000))["result"], 0);
    EXPECT_EQ(Send(key, "CloseSession")["result"], 0);
    // ClosePorts is sent without any sessionKey.
    EXPECT_EQ(sim.Exchange({{"command", "ClosePorts"}})["result"], 0);

    const json line = sim.Journal().back()["tags"]["1059"][0];
    EXPECT_EQ(line["1030"], "Молоко \"Домик\" 3,2\\1 л");
    // The industryAttribute fields idFOIV, docDate, docNum and value come back under 1262 to 1265
    // inside 1260.
    EXPECT_EQ(line["1260"],
              json::parse(R"([{"1262":"030","1263":"2023-11-21","1264":"1944","1265":"mode=horeca"}])"));
    EXPECT_EQ(line["2106"], 15);
}

TEST_F(MarkingTest, ReturnNeedsReturnStatus) {
    const std::string key = OpenShiftSession();
    Ok(key, "CheckMarkingCode", CheckKeys(kMilk, 3));
    Ok(key, "AcceptMarkingCode");
    OpenReceipt(key, 0);
    // plannedStatus 3 is refused on a sale receipt; ResetCheck then discards it so a return
    // receipt can open in the same session.
    EXPECT_EQ(Send(key, "AddGoods", MarkedGoods(kMilk, 3))["result"], 1) << "return status on a sale";
    Ok(key, "ResetCheck");
    OpenReceipt(key, 1);
    Ok(key, "AddGoods", MarkedGoods(kMilk, 3));
}

TEST_F(MarkingTest, MalformedChecksAreRefused) {
    const std::string key = sim.OpenSession();
    struct Case {
        const char* what;
        json changes;
    };
    // json::update overwrites or adds each case's fields on an otherwise valid check. A qty of 1.0
    // is refused as fractional even though its value is whole.
    const Case cases[] = {
        {"not Base64", {{"mc", "***"}}},
        {"bad padding", {{"mc", "MDEwNA="}}},
        {"mc as number", {{"mc", 104600}}},
        {"unknown status", {{"plannedStatus", 7}}},
        {"piece with a part", {{"part", {{"numerator", 1}, {"denominator", 2}}}}},
        {"piece by weight", {{"measureUnit", 11}, {"qty", 4500}}},
        {"part not below whole", {{"plannedStatus", 2}, {"part", {{"numerator", 10}, {"denominator", 10}}}}},
        {"part status without part", {{"plannedStatus", 2}}},
        {"fractional qty", {{"qty", 1.0}}},
        {"no processing mode", {{"processingMode", nullptr}}},
    };
    for (const Case& c : cases) {
        json request = CheckKeys(kMilk);
        request.update(c.changes);
        EXPECT_EQ(Send(key, "CheckMarkingCode", request)["result"], 1) << c.what;
    }
    // Refused checks leave nothing pending, so both follow-up commands answer 18.
    EXPECT_EQ(Send(key, "GetMarkingCodeCheckResult")["result"], 18) << "nothing was checked";
    EXPECT_EQ(Send(key, "RejectMarkingCode")["result"], 18);
}

} // namespace
} // namespace orkal::testing
