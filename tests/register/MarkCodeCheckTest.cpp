// The marking-code check against the real driver simulator: what the driver is asked, the
// verdicts of the fiscal storage and of the marking system with the cashier's answers, the session
// held between scans, and every way the driver can fail the check.
#include "register/MarkCodeCheck.h"

#include "RecordingMarkScreen.h"
#include "register/LinkFixture.h"
#include "register/MarkedSessionHooks.h"
#include "sale/SaleCore.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace orkal::testing {
namespace {

using namespace orkal::kkt;

// A marking code with its group separator; `serial` tells the codes apart.
std::string CodeText(int serial) {
    // Adding 1000 keeps the number four digits long for the serials used here. Codes then differ
    // only in that number and keep the group separator before the tail.
    return "0104600439931256215Mfq" + std::to_string(1000 + serial) +
           "\x1d"
           "93dGVz";
}

// The simulator's outcome for one code.
json Rule(int serial, json outcome) {
    // The simulator matches rules by code text, so the rule for serial n applies only to Check(n).
    outcome["code"] = CodeText(serial);
    return outcome;
}

// An online outcome with tag 2106 = 15, which the cases below accept without asking the cashier.
const json kOnline15 = {{"mcCheckResultRaw", 15}};

// Sets only the online deadline. Every other timing keeps the MarkCheckTimings default.
MarkCheckTimings Timings(int onlineDeadlineMs) {
    MarkCheckTimings t;
    t.onlineDeadlineMs = onlineDeadlineMs;
    return t;
}

// The texts the cashier reads.
const QString kNoConnection = "Похоже, нет соединения с ККТ.\r\nПроверка кода маркировки невозможна.";
// The expected texts are compared whole, including their \r\n breaks and spelling, so the shown
// wording and these constants must change together.
const QString kUnidentified = "При выполнении команды 'Проверка КМ'\r\nвозникла неопознанная ошибка."
                              "\r\nПерезапустите программу и продолжите работу.";
const QString kStopped = "Процедура проверки КМ в ИСМ прервана пользователем.";
const QString kInvalidInStorage =
    "Код маркировки проверен в ФН.\r\nРезультат отрицательный.\r\nПокупатель согласен приобрести "
    "этот товар?";
const QString kNoKeys = "Код маркировки не может быть проверен в ФН.\r\nПричина: в ФН отсутствуют ключи для "
                        "проверки данного КМ.\r\nПокупатель согласен приобрести этот товар?";
const QString kNoIdentifiers =
    "Проверка кода маркировки в ФН невозможна.\r\nПричина:\r\nв КМ отсутствуют идентификаторы GS1 "
    "(91) и/или (92).\r\nПокупатель согласен приобрести этот товар?";
const QString kOtherReasons = "Проверка кода маркировки в ФН невозможна.\r\nОтвет драйвера ККТ:"
                              "\r\n'проверка невозможна по иным причинам' .\r\nПокупатель согласен "
                              "приобрести это товар?";
const QString kOddCheckResult =
    "В драйвере ККТ INECRMAN произошел какой-то сбой.\r\nНекорректное значение "
    "ключа 'checkResult'\r\nв ответе на команду CheckMarkingCode ('Проверка КМ').";
const QString kWaitForVerdict = "Код маркировки проверен в ФН.\r\nРезультат отрицательный."
                                "\r\nДождаться результата проверки КМ в ИСМ?";
const QString kVerdict5 = "Проверка КМ в ИСМ выполнена.\r\nРезультат проверки КМ - отрицательный."
                          "\r\nСтатус товара некорректный.\r\nБудем продавать этот товар?";
const QString kVerdict1 = "Код маркировки проверен в ИСМ.\r\nРезультат проверки - отрицательный."
                          "\r\nСтатус товара не проверен.\r\nПокупатель согласен приобрести этот товар?";
const QString kVerdict0 = "Результат проверки кода маркировки:\r\n- код проверки КМ не проверен\r\n- "
                          "статус товара не проверен\r\nПокупатель согласен приобрести этот товар?";
const QString kVerdict7 = "Результат проверки кода маркировки в ИСМ\r\nимеет какое-то странное значение"
                          "\r\n(тег 2106 = 7).\r\nБудем продавать этот товар?";
const QString kVerdictFailed = "Проверка КМ в ИСМ не удалась.\r\nОтвет драйвера ККТ:\r\nКод ошибки 402 "
                               "Сервис ИСМ недоступен\r\nБудем продавать этот товар?";

// The recording screen prefixes each event with its kind. The tests compare these progress events
// with the event list, and boxes with their "error:" or "warning:" prefix.
const QString kOpening = "progress:Открываю соединение с ККТ...";
const QString kChecking = "progress:Выполняю проверку КМ. Ждите...";
const QString kWaiting = "progress:Ожидаю ответ от ИСМ...";

class MarkCheckTest : public ::testing::Test {
protected:
    // (Re)starts the simulator with these outcomes and faults; codes without a rule are checked
    // online and complete at once with tag 2106 = 15.
    void Start(const json& rules = json::array(), const json& faults = json::array()) {
        // Ends the held session of the previous run while its simulator can still answer.
        EndHeld();
        core.reset();
        sim.Start({.config = json{{"marking", {{"default", {{"delayMs", 0}}}, {"codes", rules}}},
                                  {"faults", faults}}
                                 .dump(),
                   .args = {"--record-requests"}});
        // Received skips every request recorded before this start, because the record outlives a
        // restart.
        m_firstRequest = sim.Requests().size(); // the state folder outlives restarts
        // A fresh core for each start, so flags and state from an earlier run cannot carry over.
        core = std::make_unique<RegisterCore>(DriverEndpoint{"127.0.0.1", sim.Port(), 2000, 5000});
        // Port and baud rate make the register configured. Clearing the baud rate, as a later test
        // does, stops the check before any session is opened.
        core->state.registerPortName = "COM3";
        core->state.registerBaudRate = "115200";
        screen = RecordingMarkScreen();
    }

    void TearDown() override { EndHeld(); }

    // Ends the session the checks left held, as printing the receipt would.
    void EndHeld() {
        if (!core)
            return;
        // The driver may already be stopped. A failed close is ignored here because each test
        // checks the session's end itself.
        try {
            EndHeldSession(core->flags, core->link, core->state);
        } catch (const DriverLinkError&) {
        }
    }

    // Defaults are a sale (operation 1) of a piece (unit 0) with no weight. A numerator and
    // denominator of 0 mean no part.
    MarkCheckResult Check(int serial, int operation = 1, int unit = 0, const QString& weight = {},
                          int numerator = 0, int denominator = 0) {
        MarkCheckInput input;
        input.formattedCode = QString::fromStdString(CodeText(serial));
        input.operationType = operation;
        input.unit = unit;
        input.weight = weight;
        input.numerator = numerator;
        input.denominator = denominator;
        // The result and the events on `screen` are what the tests inspect.
        return CheckMarkCodeInRegister(*core, screen, input, {}, timings);
    }

    std::vector<ordered_json> Received() const {
        std::vector<ordered_json> requests;
        const std::vector<std::string> bodies = sim.Requests();
        // Only requests after this start's offset are parsed, with their keys in the order they
        // came.
        for (std::size_t i = m_firstRequest; i < bodies.size(); ++i)
            requests.push_back(ordered_json::parse(bodies[i]));
        return requests;
    }
    std::vector<std::string> Commands() const {
        std::vector<std::string> names;
        for (const ordered_json& r : Received())
            names.push_back(r.value("command", std::string()));
        return names;
    }
    std::size_t CountOf(const std::string& command) const {
        const auto names = Commands();
        return static_cast<std::size_t>(std::count(names.begin(), names.end(), command));
    }
    // Returns a null json when the command was never sent, so comparisons with it simply fail.
    ordered_json LastOf(const std::string& command) const {
        const auto all = Received();
        const auto it = std::find_if(all.rbegin(), all.rend(), [&](const ordered_json& r) {
            return r.value("command", "") == command;
        });
        return it == all.rend() ? ordered_json() : *it;
    }
    // The commands after the last one named `command`.
    std::vector<std::string> After(const std::string& command) const {
        const auto names = Commands();
        // A reverse iterator's base() points just past the element found, so the vector starts
        // with the command after it. If the command never came, all commands are returned.
        const auto it = std::find(names.rbegin(), names.rend(), command);
        return it == names.rend() ? names : std::vector<std::string>(it.base(), names.end());
    }
    bool Sent(const std::vector<std::string>& names, const std::string& command) const {
        return std::find(names.begin(), names.end(), command) != names.end();
    }

    // No session is left open on the driver (opens one and closes it again).
    bool PortIsFree() {
        // Its own OpenSession is refused while any session holds com3. A successful one is closed
        // at once, so the probe leaves nothing open.
        const json answer = sim.Exchange(
            {{"sessionKey", nullptr}, {"command", "OpenSession"}, {"portName", "com3"}, {"model", "185F"}});
        if (answer.value("result", -1) != 0)
            return false;
        sim.Exchange({{"sessionKey", answer["sessionKey"]}, {"command", "CloseSession"}});
        return true;
    }

    // The session held by the accepted codes is still open on the driver.
    bool HeldSessionAlive() {
        // Asks the driver directly with the held key. The session counts as alive only if the core
        // still marks it held, the hold worker has not finished, and the driver answers with
        // result 0.
        const json answer = sim.Exchange(
            {{"sessionKey", core->state.sessionKey.toStdString()}, {"command", "GetCommonInfo"}});
        return core->flags.sessionHeld && !core->flags.holdFinished.IsSet() &&
               answer.value("result", -1) == 0;
    }

    // Every recorded event on its own line, for failure messages.
    std::string Shown() const { return screen.events.join("\n").toStdString(); }

    SimulatorProcess sim;
    std::unique_ptr<RegisterCore> core;
    RecordingMarkScreen screen;
    // A 5 s online deadline by default. Tests change timings before calling Start or Check.
    MarkCheckTimings timings = Timings(5000);

private:
    std::size_t m_firstRequest = 0;
};

TEST_F(MarkCheckTest, PlannedStatusAndQuantityReachTheDriverByOperationAndUnit) {
    Start();
    // A piece goes as qty 10000 with unit 0. A part keeps those keys and adds part after
    // processingMode.
    const ordered_json piece = {{"qty", 10000}, {"measureUnit", 0}, {"processingMode", 0}};
    ordered_json part = piece;
    part["part"] = {{"numerator", 2}, {"denominator", 10}};
    const struct {
        const char* name;
        int operation;
        int unit;
        const char* weight;
        int numerator;
        int denominator;
        int planned;
        ordered_json quantity;
    } cases[] = {
        {"sale of a piece", 1, 0, "", 0, 0, 1, piece},
        {"sale of 2/10 of a pack", 1, 0, "", 2, 10, 2, part},
        {"sale of 0.450 kg",
         1,
         11,
         "0.450",
         0,
         0,
         2,
         {{"qty", 4500}, {"measureUnit", 11}, {"processingMode", 0}}},
        {"sale of 1.23455 l, rounded half up",
         1,
         41,
         "1.23455",
         0,
         0,
         2,
         {{"qty", 12346}, {"measureUnit", 41}, {"processingMode", 0}}},
        {"return of a piece", 2, 0, "", 0, 0, 3, piece},
        {"return of 2/10 of a pack", 2, 0, "", 2, 10, 4, part},
        {"return of 0.450 kg",
         2,
         11,
         "0.450",
         0,
         0,
         4,
         {{"qty", 4500}, {"measureUnit", 11}, {"processingMode", 0}}},
        {"return of 0.5 l",
         2,
         41,
         "0.5",
         0,
         0,
         4,
         {{"qty", 5000}, {"measureUnit", 41}, {"processingMode", 0}}},
    };
    // The serial goes up with each case, so each check has its own code and gets the default
    // online tag 15.
    int serial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++serial;
        // The planned status follows operation and unit: a sale of a piece gives 1, a sale by part
        // or weight gives 2, a return of a piece gives 3, and a return by part or weight gives 4.
        // The 1.23455 l becomes 12345.5 ten-thousandths and is sent as 12346.
        const MarkCheckResult r = Check(serial, c.operation, c.unit, c.weight, c.numerator, c.denominator);
        EXPECT_TRUE(r.accepted) << Shown();
        EXPECT_EQ(r.plannedStatus, c.planned);
        EXPECT_EQ(r.checkResultRaw, 15);
        // The expected request starts with the held key, the command, the code in base64 and
        // plannedStatus. The case's quantity keys follow in their own order.
        ordered_json expected = {{"sessionKey", core->state.sessionKey.toStdString()},
                                 {"command", "CheckMarkingCode"},
                                 {"mc", EncodeBase64(CodeText(serial))},
                                 {"plannedStatus", c.planned}};
        for (const auto& [key, value] : c.quantity.items())
            expected[key] = value;
        EXPECT_EQ(LastOf("CheckMarkingCode"), expected);
    }
    // No box appears, because every code is accepted silently with tag 15.
    EXPECT_TRUE(screen.Boxes().isEmpty()) << Shown();
}

TEST_F(MarkCheckTest, ExpenseAndUnknownOperationTypesNeverReachTheDriver) {
    Start();
    const QString expense = "Для признаков расчета 'РАСХОД' и 'ВОЗВРАТ РАСХОДА'\r\nоперации с маркированным "
                            "товаром НЕ ПОДДЕРЖИВАЮТСЯ!";
    const QString unknown =
        "Сбой программы: неизвестный признак расчета.\r\nПерезапустите программу и продолжите работу.";
    // Operations 3 and 4 are refused as unsupported, and 0 and 5 as unknown. Each shows exactly
    // one error.
    const std::pair<int, QString> cases[] = {{3, expense}, {4, expense}, {0, unknown}, {5, unknown}};
    for (const auto& [type, text] : cases) {
        SCOPED_TRACE(type);
        screen.events.clear();
        EXPECT_FALSE(Check(1, type).accepted);
        EXPECT_EQ(screen.events, QStringList{"error:" + text});
    }
    // Not even OpenSession is sent for these operations.
    EXPECT_TRUE(Received().empty());
}

TEST_F(MarkCheckTest, AnotherUnitSendsNoQuantityAndTheDriversRefusalEndsTheSession) {
    Start();
    // Unit 796 sends plannedStatus 0 and none of the qty, measureUnit or processingMode keys. The
    // driver refuses the check, and the code is not accepted.
    const MarkCheckResult r = Check(1, 1, 796);
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(r.plannedStatus, 0);
    const ordered_json sent = LastOf("CheckMarkingCode");
    EXPECT_EQ(sent, (ordered_json{{"sessionKey", sent["sessionKey"]},
                                  {"command", "CheckMarkingCode"},
                                  {"mc", EncodeBase64(CodeText(1))},
                                  {"plannedStatus", 0}}));
    // Only the fixed start and end of the error are compared. The driver's code and text between
    // them are not.
    const QStringList errors = screen.Of("error");
    ASSERT_EQ(errors.size(), 1) << Shown();
    EXPECT_TRUE(errors[0].startsWith("При проверке кода маркировки произошла ошибка.\r\nОтвет драйвера ККТ:"
                                     "\r\nКод ошибки "))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith("'\r\nФормирование и печать чека невозможны!\r\nУстраните проблему, "
                                   "перезапустите программу и продолжите работу."));
    // Shows disableSettling. The session is closed and com3 is free again.
    EXPECT_TRUE(screen.events.contains("disableSettling"));
    EXPECT_TRUE(PortIsFree());
}

// One verdict and the cashier's answer to what it asks.
struct Verdict {
    const char* name;
    // Merged with the code by Rule before the simulator starts.
    json outcome;               // the simulator's outcome for the code
    std::optional<bool> answer; // to the one question asked; none when nothing is asked
    QString question;
    // Whether Check reports the code accepted.
    bool accepted;
    int raw; // tag 2106 kept for the unit, when accepted
    // restored is whether a restore event is shown. error is the one error text, or empty when
    // none is shown.
    bool restored;
    QString error;
    int waits = 0; // how often "Ожидаю ответ от ИСМ..." is shown
};

class MarkVerdicts : public MarkCheckTest {
protected:
    // Rules are numbered by index, so the verdict at position i applies to Check(i), starting at
    // serial 0.
    void Run(const std::vector<Verdict>& verdicts) {
        json rules = json::array();
        for (std::size_t i = 0; i < verdicts.size(); ++i)
            rules.push_back(Rule(int(i), verdicts[i].outcome));
        Start(rules);
        for (std::size_t i = 0; i < verdicts.size(); ++i) {
            const Verdict& v = verdicts[i];
            SCOPED_TRACE(v.name);
            // A new screen for each verdict, holding at most one answer. Any further question
            // counts in unexpectedQuestions.
            screen = RecordingMarkScreen();
            if (v.answer)
                screen.answers.push_back(*v.answer);
            const MarkCheckResult r = Check(int(i));
            EXPECT_EQ(r.accepted, v.accepted) << Shown();
            // Tag 2106 is checked only for an accepted code. A refused code reports 0.
            EXPECT_EQ(r.checkResultRaw, v.accepted ? v.raw : 0);
            EXPECT_EQ(screen.Of("ask"), v.question.isEmpty() ? QStringList() : QStringList{v.question});
            EXPECT_EQ(screen.Of("error"), v.error.isEmpty() ? QStringList() : QStringList{v.error});
            EXPECT_EQ(screen.events.contains("restore"), v.restored) << Shown();
            EXPECT_FALSE(screen.events.contains("disableSettling"));
            EXPECT_EQ(screen.unexpectedQuestions, 0);
            EXPECT_FALSE(screen.boxWhileProgressShown) << Shown();
            EXPECT_EQ(screen.events.filter(kWaiting).size(), v.waits) << Shown();
            // Each verdict opens a new session, because the previous one was ended, so the first
            // two events are opening and checking.
            EXPECT_EQ(screen.events.mid(0, 2), (QStringList{kOpening, kChecking}));
            EXPECT_GT(screen.events.lastIndexOf("close"),
                      screen.events.lastIndexOf(QRegularExpression("^progress:")))
                << "the window is closed at the end: " << Shown();
            const std::vector<std::string> after = After("CheckMarkingCode");
            // An accepted code holds the session, with no reject sent. The session is ended here
            // so the next verdict opens its own. A refused code gets RejectMarkingCode, and its
            // session ends with it.
            if (v.accepted) {
                EXPECT_FALSE(Sent(after, "RejectMarkingCode"));
                EXPECT_TRUE(HeldSessionAlive());
                EndHeld();
            } else {
                EXPECT_TRUE(Sent(after, "RejectMarkingCode"));
                EXPECT_FALSE(core->flags.sessionHeld);
                EXPECT_TRUE(core->state.sessionKey.isEmpty());
            }
            EXPECT_TRUE(PortIsFree());
        }
    }
};

TEST_F(MarkVerdicts, OfflineTheFiscalStorageDecidesAndTheCashierWhereItCannot) {
    const json offline = {{"offline", true}};
    // Adds the case's keys to the offline outcome, overriding any key already there.
    auto with = [&](json extra) {
        json o = offline;
        o.update(extra);
        return o;
    };
    // Offline, the storage's checkResult decides. 0 and valid: accepted with tag 19. 0 and
    // invalid: the cashier is asked, and the code keeps 17 if sold. 1: accepted with 16 without
    // asking. 2 to 4: the cashier is asked, and the code keeps 16 if sold. 7: an error, and the
    // code is not added.
    Run({
        {"valid", with({{"checkResult", 0}}), {}, "", true, 19, false, ""},
        {"invalid, sold", with({{"checkResult", 0}, {"isValid", false}}), true, kInvalidInStorage, true, 17,
         false, ""},
        {"invalid, refused", with({{"checkResult", 0}, {"isValid", false}}), false, kInvalidInStorage, false,
         0, true, ""},
        {"not checked", with({{"checkResult", 1}}), {}, "", true, 16, false, ""},
        {"no keys, sold", with({{"checkResult", 2}}), true, kNoKeys, true, 16, false, ""},
        {"no keys, refused", with({{"checkResult", 2}}), false, kNoKeys, false, 0, false, ""},
        {"no identifiers, sold", with({{"checkResult", 3}}), true, kNoIdentifiers, true, 16, false, ""},
        {"no identifiers, refused", with({{"checkResult", 3}}), false, kNoIdentifiers, false, 0, false, ""},
        {"other reasons, sold", with({{"checkResult", 4}}), true, kOtherReasons, true, 16, false, ""},
        {"other reasons, refused", with({{"checkResult", 4}}), false, kOtherReasons, false, 0, false, ""},
        {"a value the driver should not give",
         with({{"checkResult", 7}}),
         {},
         "",
         false,
         0,
         true,
         kOddCheckResult + "\r\nЭтот КМ не будет добавлен в чек."},
    });
}

TEST_F(MarkVerdicts, OnlineTheMarkingSystemDecidesAndTheCashierWhereItDoesNotSellSilently) {
    // An online result code with its description stands for a failed check in the marking system.
    // Sold anyway, the code keeps tag 3.
    const json failed = {{"onlineResult", 402}, {"onlineDescription", "Сервис ИСМ недоступен"}};
    const json invalid = {{"checkResult", 0}, {"isValid", false}, {"mcCheckResultRaw", 15}};
    // Online, tag 15 is accepted silently. Tags 5, 1, 0 and the unknown 7 ask the cashier and keep
    // their tag if sold. An invalid storage verdict asks whether to wait; waiting shows the wait
    // message a second time and then accepts with 15. A storage value of 7 is an error.
    Run({
        {"15", kOnline15, {}, "", true, 15, false, "", 1},
        {"5, sold", {{"mcCheckResultRaw", 5}}, true, kVerdict5, true, 5, false, "", 1},
        {"5, refused", {{"mcCheckResultRaw", 5}}, false, kVerdict5, false, 0, false, "", 1},
        {"1, sold", {{"mcCheckResultRaw", 1}}, true, kVerdict1, true, 1, false, "", 1},
        {"1, refused", {{"mcCheckResultRaw", 1}}, false, kVerdict1, false, 0, true, "", 1},
        {"0, sold", {{"mcCheckResultRaw", 0}}, true, kVerdict0, true, 0, false, "", 1},
        {"0, refused", {{"mcCheckResultRaw", 0}}, false, kVerdict0, false, 0, true, "", 1},
        {"a strange tag", {{"mcCheckResultRaw", 7}}, true, kVerdict7, true, 7, false, "", 1},
        {"the marking system failed, sold", failed, true, kVerdictFailed, true, 3, false, "", 1},
        {"the marking system failed, refused", failed, false, kVerdictFailed, false, 0, false, "", 1},
        {"not checked in the storage, 15",
         {{"checkResult", 2}, {"mcCheckResultRaw", 15}},
         {},
         "",
         true,
         15,
         false,
         "",
         1},
        {"invalid in the storage, waited for", invalid, true, kWaitForVerdict, true, 15, false, "", 2},
        {"invalid in the storage, not waited for", invalid, false, kWaitForVerdict, false, 0, true, "", 1},
        {"a storage value the driver should not give",
         {{"checkResult", 7}},
         {},
         "",
         false,
         0,
         true,
         kOddCheckResult,
         1},
    });
    // Checked once, after every verdict has run.
    EXPECT_TRUE(core->flags.checkWorkerFinished.IsSet()) << "no online worker outlives its check";
}

TEST_F(MarkCheckTest, TheVerdictIsAwaitedRoundAfterRoundBeforeTheCodeIsAccepted) {
    // The verdict takes 400 ms, so the first request for it finds it not yet complete.
    Start(json::array({Rule(1, {{"delayMs", 400}, {"mcCheckResultRaw", 15}})}));
    EXPECT_TRUE(Check(1).accepted) << Shown();
    const std::vector<std::string> after = After("CheckMarkingCode");
    // The search starts right after the last CheckMarkingCode, so only this check's requests
    // count.
    const auto accept = std::find(after.begin(), after.end(), "AcceptMarkingCode");
    ASSERT_NE(accept, after.end());
    EXPECT_GE(std::count(after.begin(), accept, "GetMarkingCodeCheckResult"), 2)
        << "asked again until the verdict was complete";
}

TEST_F(MarkCheckTest, AWorkerKeepsTheSessionAliveWhileTheCashierDecides) {
    // A 20 ms keep-alive interval, so several keep-alive requests fit into one open question.
    timings.holdIntervalMs = 20;
    Start(
        json::array({Rule(1, {{"offline", true}, {"checkResult", 2}}), Rule(2, {{"mcCheckResultRaw", 5}})}));
    // Both an offline code with checkResult 2 and an online code with tag 5 ask a question. In
    // both, the keep-alive request is GetMarkingCodeCheckResult.
    const struct {
        int serial;
        const char* keepAlive;
    } cases[] = {{1, "GetMarkingCodeCheckResult"}, {2, "GetMarkingCodeCheckResult"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keepAlive);
        screen = RecordingMarkScreen();
        // The cashier declines, so each code ends rejected.
        screen.answers.push_back(false);
        std::size_t during = 0;
        // Runs while the question is open. It counts keep-alive requests sent from that moment,
        // turning the event loop until two have arrived or 5 s pass.
        screen.whileAsking = [&] {
            const std::size_t asked = Commands().size();
            auto keptAlive = [&] {
                const auto names = Commands();
                return static_cast<std::size_t>(
                    std::count(names.begin() + std::ptrdiff_t(asked), names.end(), std::string(c.keepAlive)));
            };
            PollUntil(
                [&] {
                    QCoreApplication::processEvents();
                    return keptAlive() >= 2;
                },
                std::chrono::seconds(5));
            during = keptAlive();
        };
        EXPECT_FALSE(Check(c.serial).accepted);
        EXPECT_EQ(screen.Of("ask").size(), 1) << Shown();
        EXPECT_GE(during, 2u) << "the session was kept alive during the question";
        // No keep-alive request may follow the reject.
        for (const std::string& name : After("RejectMarkingCode"))
            EXPECT_NE(name, c.keepAlive) << "the worker had ended before the reject";
        // Keeping the session alive decided nothing: the declined code was never accepted.
        EXPECT_FALSE(Sent(After("CheckMarkingCode"), "AcceptMarkingCode"));
        EXPECT_TRUE(PortIsFree());
    }
}

TEST_F(MarkCheckTest, TagTwentyOneOhSixFallsBackByOfflineOutcomeWhenTheAcceptDoesNotGiveIt) {
    // AcceptMarkingCode is carried out but answered without a result, so tag 2106 cannot come from
    // the accept.
    Start(json::array({Rule(1, {{"offline", true}}), Rule(2, {{"offline", true}, {"isValid", false}}),
                       Rule(3, {{"offline", true}, {"checkResult", 2}}), Rule(4, kOnline15)}),
          json::array({{{"command", "AcceptMarkingCode"}, {"action", "noResult"}, {"execute", true}}}));
    // The fallback follows the offline outcome: valid gives 19, invalid but sold gives 17, and
    // checkResult 2 sold gives 16. The online code falls back to 0.
    const struct {
        int serial;
        std::optional<bool> answer;
        int raw;
    } cases[] = {{1, {}, 19}, {2, true, 17}, {3, true, 16}, {4, {}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        if (c.answer)
            screen.answers.push_back(*c.answer);
        const MarkCheckResult r = Check(c.serial);
        EXPECT_TRUE(r.accepted) << Shown();
        EXPECT_EQ(r.checkResultRaw, c.raw);
    }
}

TEST_F(MarkCheckTest, ScansOfOneReceiptShareTheHeldSession) {
    Start(json::array({Rule(3, {{"offline", true}, {"checkResult", 2}})}));
    // Serial 3 is left out here and is refused later in the same session.
    for (int serial : {1, 2, 4}) {
        SCOPED_TRACE(serial);
        screen.events.clear();
        EXPECT_TRUE(Check(serial).accepted) << Shown();
        // Only the first scan shows the opening message. Later scans go straight to checking.
        EXPECT_EQ(screen.events.first(), serial == 1 ? kOpening : kChecking)
            << "a held session is not opened again";
        EXPECT_TRUE(HeldSessionAlive());
    }
    EXPECT_EQ(CountOf("OpenSession"), 1u);
    EXPECT_EQ(CountOf("CloseSession"), 0u);
    const std::string key = core->state.sessionKey.toStdString();
    // Every request after the open carries the same session key, including HeldSessionAlive's
    // probes.
    for (const ordered_json& r : Received()) {
        if (r.value("command", "") != "OpenSession") {
            EXPECT_EQ(r.value("sessionKey", ""), key) << r.dump();
        }
    }

    // A code refused in the same receipt leaves the earlier codes' session held.
    screen.answers.push_back(false);
    // Serial 3 (checkResult 2) asks its question, and the cashier declines.
    EXPECT_FALSE(Check(3).accepted);
    EXPECT_EQ(screen.Of("ask"), QStringList{kNoKeys});
    EXPECT_TRUE(Sent(After("CheckMarkingCode"), "RejectMarkingCode"));
    EXPECT_EQ(CountOf("CloseSession"), 0u);
    EXPECT_EQ(core->state.sessionKey.toStdString(), key);
    EXPECT_TRUE(HeldSessionAlive());
    EXPECT_FALSE(screen.events.contains("disableSettling"));

    // The receipt ends the session.
    EndHeld();
    // CloseSession and ClosePorts must be the last two requests. Any keep-alive request after them
    // would mean the worker outlived the close.
    const std::vector<std::string> commands = Commands();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(commands.end() - 2, commands.end()),
              (std::vector<std::string>{"CloseSession", "ClosePorts"}))
        << "the hold worker had ended before the session was closed";
    EXPECT_TRUE(PortIsFree());
}

// A check the driver fails; the session it opened or took over ends with it.
struct Failure {
    const char* name;
    json faults;
    bool held;         // a code accepted before holds the session
    const char* error; // the whole text shown
    bool settlingLost; // the session of earlier codes ended
    bool restored;
};

// Lets gtest print a case by its name.
void PrintTo(const Failure& f, std::ostream* os) {
    *os << f.name;
}

class MarkCheckFailures : public MarkCheckTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(MarkCheckFailures, EndWithTheMessageAndNoSessionLeftOpen) {
    const Failure& f = GetParam();
    Start(json::array(), f.faults);
    // In held cases a first code is accepted, so the failing check runs inside a session that is
    // already held.
    if (f.held) {
        ASSERT_TRUE(Check(1).accepted) << Shown();
    }
    screen = RecordingMarkScreen();
    // Check(2) is the check the faults hit.
    const MarkCheckResult r = Check(2);
    EXPECT_FALSE(r.accepted);
    // Exactly one box, with the whole error text, and no question.
    EXPECT_EQ(screen.Boxes(), QStringList{QString("error:") + QString::fromUtf8(f.error)}) << Shown();
    EXPECT_FALSE(screen.boxWhileProgressShown) << Shown();
    EXPECT_EQ(screen.events.contains("disableSettling"), f.settlingLost) << Shown();
    EXPECT_EQ(screen.events.contains("restore"), f.restored) << Shown();
    // Held or not, the session ends in every case and is never reopened: OpenSession was sent only
    // once.
    EXPECT_FALSE(core->flags.sessionHeld);
    EXPECT_TRUE(core->state.sessionKey.isEmpty());
    EXPECT_EQ(CountOf("OpenSession"), 1u);
    EXPECT_TRUE(PortIsFree());
}

// Faults with "after" 1 let the first CheckMarkingCode through for the held cases. Faults with
// "times" 1 fail once. The others have no limit.
INSTANTIATE_TEST_SUITE_P(
    Driver, MarkCheckFailures,
    ::testing::Values(
        Failure{
            "session refused",
            json::array(
                {{{"command", "OpenSession"}, {"result", 16}, {"description", "Порт занят"}, {"times", 1}}}),
            false,
            "При проверке кода маркировки произошла ошибка.\r\nОтвет драйвера ККТ:\r\nКод ошибки "
            "16\r\n'Порт занят'",
            false, true},
        Failure{"check refused",
                json::array(
                    {{{"command", "CheckMarkingCode"}, {"result", 12}, {"description", "ФН не отвечает"}}}),
                false,
                "При проверке кода маркировки произошла ошибка.\r\nОтвет драйвера ККТ:\r\nКод ошибки "
                "12'ФН не отвечает'\r\nФормирование и печать чека невозможны!\r\nУстраните проблему, "
                "перезапустите программу и продолжите работу.",
                true, true},
        Failure{"check refused in a held session",
                json::array({{{"command", "CheckMarkingCode"},
                              {"result", 12},
                              {"description", "ФН не отвечает"},
                              {"after", 1}}}),
                true,
                "При проверке кода маркировки произошла ошибка.\r\nОтвет драйвера ККТ:\r\nКод ошибки "
                "12'ФН не отвечает'\r\nФормирование и печать чека невозможны!\r\nУстраните проблему, "
                "перезапустите программу и продолжите работу.",
                true, true},
        Failure{"check not answered", json::array({{{"command", "CheckMarkingCode"}, {"action", "close"}}}),
                false,
                "При выполнении команды 'Проверка КМ'\r\nвозникла неопознанная ошибка."
                "\r\nПерезапустите "
                "программу и продолжите работу.",
                true, true},
        Failure{"check not answered in a held session",
                json::array({{{"command", "CheckMarkingCode"}, {"action", "close"}, {"after", 1}}}), true,
                "При выполнении команды 'Проверка КМ'\r\nвозникла неопознанная ошибка."
                "\r\nПерезапустите "
                "программу и продолжите работу.",
                true, true},
        Failure{"check answered with no result",
                json::array({{{"command", "CheckMarkingCode"}, {"action", "noResult"}}}), false,
                "При выполнении команды 'Проверка КМ'\r\nвозникла неопознанная ошибка."
                "\r\nПерезапустите "
                "программу и продолжите работу.",
                true, true},
        Failure{"verdict refused",
                json::array({{{"command", "GetMarkingCodeCheckResult"},
                              {"result", 30},
                              {"description", "ИСМ недоступна"}}}),
                false,
                "При выполнении команды 'Получить результат проверки КМ в ИСМ'\r\nпроизошла ошибка."
                "\r\nОтвет драйвера ККТ:\r\nКод ошибки 30ИСМ недоступна\r\nПерезапустите программу и "
                "продолжите работу.",
                true, false},
        Failure{"accept refused",
                json::array({{{"command", "AcceptMarkingCode"},
                              {"result", 7},
                              {"description", "Код маркировки не может быть принят"},
                              {"times", 1}}}),
                false,
                "Код маркировки не принят ККТ.\r\nОтвет драйвера ККТ:\r\nКод ошибки 7\r\n'Код маркировки не "
                "может быть принят'\r\nТовар не добавлен в чек.",
                false, true},
        Failure{"accept not answered",
                json::array({{{"command", "AcceptMarkingCode"}, {"action", "close"}, {"times", 1}}}), false,
                "Драйвер ККТ закрыл соединение, не ответив", true, true}),
    [](const ::testing::TestParamInfo<Failure>& info) {
        // Case names become test names. Those may not hold spaces, so spaces turn into
        // underscores.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(MarkCheckTest, WithoutADriverOrARegisterNothingIsChecked) {
    Start();
    // With no driver the check shows opening, closes the progress window, restores and then shows
    // the no-connection error.
    sim.Stop();
    EXPECT_FALSE(Check(1).accepted);
    EXPECT_EQ(screen.events, (QStringList{kOpening, "close", "restore", "error:" + kNoConnection}));

    Start();
    // Without a baud rate the register is not configured. The same error is shown, and only
    // ClosePorts reaches the driver.
    core->state.registerBaudRate.clear();
    EXPECT_FALSE(Check(1).accepted);
    EXPECT_EQ(screen.Boxes(), QStringList{"error:" + kNoConnection});
    EXPECT_EQ(Commands(), std::vector<std::string>{"ClosePorts"});
}

// The wait for the marking system's verdict when it does not come as it should.
struct PollFault {
    const char* name;
    // The simulator's outcome for code 2 only.
    json outcome;
    json faults;
    bool held;       // a code accepted before holds the session
    // The kind prefix comes first, then the whole text.
    const char* box; // "warning:..." or "error:..."; empty when the code is accepted
    bool deadline;   // the verdict was given up when the wait ran out
};

// Lets gtest print a case by its name.
void PrintTo(const PollFault& p, std::ostream* os) {
    *os << p.name;
}

class MarkCheckPolling : public MarkCheckTest, public ::testing::WithParamInterface<PollFault> {};

TEST_P(MarkCheckPolling, EndsWithinTheDeadlineWithTheSessionHandled) {
    const PollFault& p = GetParam();
    // An 800 ms deadline, so a verdict that never completes is given up quickly.
    timings.onlineDeadlineMs = 800;
    // Only code 2 gets the case's outcome. Code 1, when held, gets the default online tag 15.
    Start(json::array({Rule(2, p.outcome)}), p.faults);
    if (p.held) {
        ASSERT_TRUE(Check(1).accepted) << Shown();
    }
    screen = RecordingMarkScreen();
    // The main thread's event loop keeps turning while the check waits.
    int ticks = 0;
    // A 20 ms timer on the main thread. Its ticks count how often the event loop ran during the
    // check.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    const MarkCheckResult r = Check(2);
    ticker.stop();

    const QString box = QString::fromUtf8(p.box);
    // The code is accepted exactly when no box is expected.
    EXPECT_EQ(r.accepted, box.isEmpty());
    EXPECT_EQ(screen.Boxes(), box.isEmpty() ? QStringList() : QStringList{box}) << Shown();
    EXPECT_FALSE(screen.boxWhileProgressShown);
    EXPECT_TRUE(core->flags.checkWorkerFinished.IsSet());
    if (p.deadline) {
        // At 20 ms per tick over an 800 ms wait, more than 5 ticks show the loop kept running.
        EXPECT_GT(ticks, 5) << "the screen stayed alive during the wait";
        EXPECT_TRUE(Sent(After("CheckMarkingCode"), "RejectMarkingCode"));
    }
    // After a warning, a held session stays for the earlier codes. Otherwise the session ends, and
    // disableSettling is shown only for errors.
    const bool warned = box.startsWith("warning:");
    if (r.accepted || (warned && p.held)) {
        EXPECT_TRUE(HeldSessionAlive());
        EXPECT_EQ(CountOf("CloseSession"), 0u);
        EndHeld();
    } else {
        EXPECT_FALSE(core->flags.sessionHeld);
        EXPECT_EQ(screen.events.contains("disableSettling"), !warned) << Shown();
    }
    EXPECT_TRUE(PortIsFree());
}

// An hour's delay, far past the deadline.
const json kNeverCompletes = {{"delayMs", 3600000}};
// No times key, so every poll's connection is closed.
const json kCloseEveryPoll = {{"command", "GetMarkingCodeCheckResult"}, {"action", "close"}};

// Two closed polls are survived and the code is accepted. Closing every poll runs out the
// deadline. A refused or unreachable reject turns the warning into an error.
INSTANTIATE_TEST_SUITE_P(
    Verdict, MarkCheckPolling,
    ::testing::Values(
        PollFault{"never_completes", kNeverCompletes, json::array(), false,
                  "warning:Процедура проверки КМ в ИСМ прервана пользователем.", true},
        PollFault{"never_completes_in_a_held_session", kNeverCompletes, json::array(), true,
                  "warning:Процедура проверки КМ в ИСМ прервана пользователем.", true},
        PollFault{"never_completes_and_the_reject_is_refused", kNeverCompletes,
                  json::array({{{"command", "RejectMarkingCode"}, {"result", 40}, {"description", "Отказ"}}}),
                  false,
                  "error:При выполнении команды 'Прервать проверку КМ'\r\nпроизошла ошибка.\r\nОтвет "
                  "драйвера ККТ:\r\nКод ошибки 40Отказ\r\nПерезапустите программу и продолжите работу.",
                  true},
        PollFault{
            "connection closed twice during the poll", kOnline15,
            json::array({{{"command", "GetMarkingCodeCheckResult"}, {"action", "close"}, {"times", 2}}}),
            false, "", false},
        PollFault{"driver closes every poll", kOnline15, json::array({kCloseEveryPoll}), false,
                  "warning:Процедура проверки КМ в ИСМ прервана пользователем.", true},
        PollFault{"driver unreachable after the stop", kOnline15,
                  json::array({kCloseEveryPoll, {{"command", "RejectMarkingCode"}, {"action", "close"}}}),
                  false,
                  "error:При выполнении команды 'Прервать проверку КМ'\r\nпроизошла ошибка.\r\nИстекло "
                  "время ожидания ответа от ККТ.     \r\nВозможно ККТ зависла или не находится в режиме ФР."
                  "     \r\n\r\nПерезагрузите ККТ и повторите попытку.     ",
                  true}),
    [](const ::testing::TestParamInfo<PollFault>& info) {
        // Same naming rule as the failure cases.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// A milk position with the unit of the checked code `serial`, as the scan dialog adds it.
void AddMilkUnit(sale::SaleCore& sale, const char* goodId, int serial) {
    // Adds the receipt position and the marked unit carrying the code that Check(serial) accepted.
    // Both share goodId.
    sale::NewPosition p;
    p.goodId = goodId;
    p.name = "Молоко";
    p.price = "89.90";
    p.quantity = "1";
    p.kind = "P";
    p.markType = "13";
    sale.receipt.AddPosition(p);
    sale::MarkedUnitRow unit;
    unit.goodId = goodId;
    unit.gtin = "04610053149777";
    unit.serial = QString("5serial%1").arg(serial);
    unit.markCode = QString::fromStdString(CodeText(serial));
    sale.markedUnits.Append(unit);
}

// The receipt's hooks: the session holding its codes outlives a position while units with serials
// remain, and ends with the last of them or with the receipt; the next receipt checks anew.
TEST_F(MarkCheckTest, TheReceiptEndsTheSessionThatHeldItsCodes) {
    Start();
    sale::SaleCore sale;
    // The hooks watch the marked units and the core. The receipt calls them when a position goes
    // or the receipt is cleared.
    MarkedSessionHooks hooks(sale.markedUnits, core.get(), {});
    sale.receipt.SetHooks(&hooks);
    auto sell = [&](int serial, const char* goodId) {
        ASSERT_TRUE(Check(serial).accepted) << Shown();
        AddMilkUnit(sale, goodId, serial);
    };
    sell(1, "101");
    sell(2, "102");
    const std::string key = core->state.sessionKey.toStdString();

    // One position goes; the other's code keeps the session.
    sale.receipt.RemovePosition(sale.receipt.FindPositionRow("102"));
    // Removing 102 leaves 101's unit, so the session stays open.
    EXPECT_TRUE(HeldSessionAlive());
    EXPECT_EQ(CountOf("CloseSession"), 0u);

    // The receipt is annulled: the session and the codes accepted in it end.
    sale.receipt.ClearReceipt();
    // Clearing drops every live unit and closes the session with the first receipt's key.
    EXPECT_TRUE(sale.markedUnits.Live().empty());
    EXPECT_FALSE(core->flags.sessionHeld);
    EXPECT_EQ(LastOf("CloseSession").value("sessionKey", ""), key);
    EXPECT_TRUE(PortIsFree());

    // The next receipt's first code opens a session of its own and is checked and accepted again.
    const std::size_t opened = CountOf("OpenSession");
    sell(1, "101");
    // A second OpenSession, with a new key.
    EXPECT_EQ(CountOf("OpenSession"), opened + 1);
    EXPECT_NE(core->state.sessionKey.toStdString(), key);

    // Its last position removed, the receipt has no code left to hold a session for.
    const std::string second = core->state.sessionKey.toStdString();
    // Removing the last position closes the second session.
    sale.receipt.RemovePosition(sale.receipt.FindPositionRow("101"));
    EXPECT_FALSE(core->flags.sessionHeld);
    EXPECT_EQ(LastOf("CloseSession").value("sessionKey", ""), second);
    EXPECT_TRUE(PortIsFree());
}

// The driver gone while codes are held: clearing the receipt never throws into the screen, the
// session counts as ended and the failure is told once.
TEST_F(MarkCheckTest, ADriverGoneWhileCodesAreHeldClearsTheReceiptAndIsToldOnce) {
    Start();
    sale::SaleCore sale;
    QStringList lost;
    // The last argument is called with the reason each time a held session is lost.
    MarkedSessionHooks hooks(sale.markedUnits, core.get(), {}, [&](const QString& why) { lost << why; });
    sale.receipt.SetHooks(&hooks);
    ASSERT_TRUE(Check(1).accepted) << Shown();
    AddMilkUnit(sale, "101", 1);
    ASSERT_TRUE(core->flags.sessionHeld);

    // The driver stops while a code is held.
    sim.Stop();
    // The close fails, yet ClearReceipt does not throw. Positions, units, the held flag and the
    // key all go.
    EXPECT_NO_THROW(sale.receipt.ClearReceipt());
    EXPECT_FALSE(sale.receipt.HasPositions());
    EXPECT_TRUE(sale.markedUnits.Live().empty());
    EXPECT_FALSE(core->flags.sessionHeld);
    EXPECT_TRUE(core->state.sessionKey.isEmpty());
    EXPECT_EQ(lost.size(), 1) << lost.join("\n").toStdString();
    // A second clear has no session left to close, so nothing more is reported.
    EXPECT_NO_THROW(sale.receipt.ClearReceipt());
    EXPECT_EQ(lost.size(), 1) << "told once";
    // Points the receipt back at its own hooks before the local hooks object is destroyed.
    sale.receipt.SetHooks(&sale.markedUnitHooks);
}

} // namespace
} // namespace orkal::testing
