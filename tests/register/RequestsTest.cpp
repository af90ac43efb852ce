// Every request builder, checked on what the driver received: keys, their order and their values.
#include "register/DriverRequests.h"
#include "register/LinkFixture.h"
#include "shared/JsonReaders.h"

#include <optional>

namespace orkal::testing {
namespace {

namespace rq = kkt::request;

// Each request goes out on a connection of its own, and the last raw answer is kept for failure
// messages.
class RequestsTest : public LinkTest {
protected:
    // One exchange on a new connection; the answer's "result", or nullopt when it has none.
    std::optional<int> Send(const QString& request) {
        kkt::DriverLink link(Endpoint());
        m_lastAnswer = link.ExchangeOnNewConnection(request);
        bool ok = false;
        // A missing or non-numeric "result" leaves ok false, and Send returns nullopt.
        const int result = shared::GetJsonValue("result", m_lastAnswer).toInt(&ok);
        return ok ? std::optional<int>(result) : std::nullopt;
    }
    QString m_lastAnswer;
};

// The session opened first supplies the key for every later step. The steps are then compared with
// what the driver received, key by key and in order.
TEST_F(RequestsTest, EveryCommandArrivesWithItsKeysInOrderAndTheDriverTakesIt) {
    ASSERT_EQ(Send(rq::OpenSession("com3", QString("115200"), {.writeLog = true, .logPath = "/opt/orkal"})),
              0)
        << m_lastAnswer.toStdString();
    const QString key = shared::GetJsonValue("sessionKey", m_lastAnswer);
    ASSERT_FALSE(key.isEmpty());
    const std::string k = key.toStdString();
    const QString cashier = QString::fromUtf8("Зайцева Н.В.");

    struct Step {
        QString request;
        ordered_json received;
        std::optional<int> result; // the driver's "result" where it is fixed
    };
    // A close with an empty INN sends the cashier's name alone, without a cashierINN key. The
    // marking-code steps expect no fixed result.
    const std::vector<Step> steps = {
        {rq::GetCommonInfo(key), {{"sessionKey", k}, {"command", "GetCommonInfo"}}, 0},
        {rq::GetDriverInfo(), {{"command", "GetDriverInfo"}}, 0},
        {rq::OpenShift(key, cashier, "500100732259"),
         {{"sessionKey", k},
          {"command", "OpenShift"},
          {"cashierInfo", {{"cashierName", "Зайцева Н.В."}, {"cashierINN", "500100732259"}}}},
         0},
        {rq::PrintXReport(key), {{"sessionKey", k}, {"command", "PrintReport"}, {"reportCode", 1}}, 0},
        {rq::ResetCheck(key), {{"sessionKey", k}, {"command", "ResetCheck"}}, 0},
        {rq::GetMarkingCodeCheckResult(key),
         {{"sessionKey", k}, {"command", "GetMarkingCodeCheckResult"}},
         std::nullopt},
        {rq::AcceptMarkingCode(key), {{"sessionKey", k}, {"command", "AcceptMarkingCode"}}, std::nullopt},
        {rq::RejectMarkingCode(key), {{"sessionKey", k}, {"command", "RejectMarkingCode"}}, std::nullopt},
        {rq::CloseShift(key, cashier, ""),
         {{"sessionKey", k}, {"command", "CloseShift"}, {"cashierInfo", {{"cashierName", "Зайцева Н.В."}}}},
         0},
        {rq::CloseSession(key), {{"sessionKey", k}, {"command", "CloseSession"}}, 0},
        {rq::ClosePorts(), {{"command", "ClosePorts"}}, 0},
    };
    for (const Step& step : steps) {
        const std::optional<int> result = Send(step.request);
        if (step.result) {
            EXPECT_EQ(result, step.result)
                << step.request.toStdString() << " -> " << m_lastAnswer.toStdString();
        }
    }

    const std::vector<ordered_json> received = Received();
    // The extra request is the OpenSession sent before the steps.
    ASSERT_EQ(received.size(), steps.size() + 1);
    // OpenSession carries a null session key and the speed as a number, and adds "debug" and
    // "logPath" only when a log is asked for.
    EXPECT_EQ(received[0].dump(), ordered_json({{"sessionKey", nullptr},
                                                {"command", "OpenSession"},
                                                {"portName", "com3"},
                                                {"baudRate", 115200},
                                                {"model", "185F"},
                                                {"debug", true},
                                                {"logPath", "/opt/orkal"}})
                                      .dump());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(received[i + 1].dump(), steps[i].received.dump()); // dump keeps the key order
    }
    // The first journal entry comes from OpenShift and carries both values given to it. The last
    // comes from CloseShift, which had an empty INN.
    const std::vector<json> journal = sim.Journal();
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal.front()["tags"]["1021"], "Зайцева Н.В.");
    EXPECT_EQ(journal.front()["tags"]["1203"], "500100732259");
    EXPECT_FALSE(journal.back()["tags"].contains("1203")) << "no INN given at the close";
}

// A missing speed leaves out "baudRate", and a speed that is not a number goes out as text. When
// no log is asked for, "debug" and "logPath" are left out even if a path is set.
TEST_F(RequestsTest, OpenSessionForms) {
    struct Case {
        const char* name;
        QString request;
        ordered_json received;
    };
    const Case cases[] = {
        {"the connection worker's form: no speed, port as given",
         rq::OpenSession("COM3", std::nullopt, {}),
         {{"sessionKey", nullptr}, {"command", "OpenSession"}, {"portName", "COM3"}, {"model", "185F"}}},
        {"no log asked for: no log path even when one is known",
         rq::OpenSession("com3", QString("9600"), {.writeLog = false, .logPath = "/opt/orkal"}),
         {{"sessionKey", nullptr},
          {"command", "OpenSession"},
          {"portName", "com3"},
          {"baudRate", 9600},
          {"model", "185F"}}},
        {"a log folder with backslashes and quotes",
         rq::OpenSession("com3", QString("115200"), {.writeLog = true, .logPath = R"(C:\Orkal "Касса"\)"}),
         {{"sessionKey", nullptr},
          {"command", "OpenSession"},
          {"portName", "com3"},
          {"baudRate", 115200},
          {"model", "185F"},
          {"debug", true},
          {"logPath", R"(C:\Orkal "Касса"\)"}}},
        {"a speed that is not a number goes out as text",
         rq::OpenSession("com3", QString("fast"), {}),
         {{"sessionKey", nullptr},
          {"command", "OpenSession"},
          {"portName", "com3"},
          {"baudRate", "fast"},
          {"model", "185F"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sends two requests, ClosePorts and then OpenSession.
        Send(kkt::request::ClosePorts()); // each case opens on a free port
        const std::optional<int> result = Send(c.request);
        EXPECT_TRUE(result.has_value())
            << "the driver could read the request: " << m_lastAnswer.toStdString();
        EXPECT_EQ(Received().back().dump(), c.received.dump());
    }
    // The raw text doubles each backslash of the folder, as the driver expects.
    EXPECT_NE(sim.Requests()[5].find(R"("logPath":"C:\\Orkal \"Касса\"\\")"), std::string::npos)
        << sim.Requests()[5];
}

TEST_F(RequestsTest, CashierNamesWithQuotesAndBackslashesReachTheRegisterWhole) {
    // The names include embedded quotes, a lone backslash, a tab and a newline, an escaped quote
    // pair and an empty name.
    const char* const names[] = {R"(Иванов "Старший" И.И.)", R"(Петров \ П.П.)", "Сидорова\tЕ.\nЕ.", "\\\"",
                                 ""};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Send(rq::OpenSession("com3", QString("115200"), {})), 0);
        const QString key = shared::GetJsonValue("sessionKey", m_lastAnswer);
        EXPECT_TRUE(Send(rq::OpenShift(key, QString::fromUtf8(name), "")).has_value());
        // The name the driver parsed must equal the original bytes, which shows the escaping
        // round-trips.
        EXPECT_EQ(Received().back()["cashierInfo"]["cashierName"], name);
        const std::optional<int> closed = Send(rq::CloseShift(key, QString::fromUtf8(name), ""));
        // For the empty name, neither the close result nor the journal is checked.
        if (*name != '\0') {
            ASSERT_EQ(closed, 0) << m_lastAnswer.toStdString();
            EXPECT_EQ(sim.Journal().back()["tags"]["1021"], name);
        }
        // Each name's session is closed before the next one opens on the same port.
        Send(rq::CloseSession(key));
    }
}

} // namespace
} // namespace orkal::testing
