// Printing the fiscal receipt on the real driver simulator: what the register journals, and the
// faults on the way, after which no receipt is left open and none is printed twice.
#include "register/FiscalReceipt.h"

#include "RecordingScreen.h"
#include "emulators/SimulatorFixture.h"
#include "sale/ReceiptModel.h"

#include <deque>

namespace orkal::testing {
namespace {

using Outcome = kkt::PrintedReceipt::Outcome;

// Builds one sales-screen row. A unit of "11" gives the row kind "W" and any other unit gives "P".
// When a case does not pass tax, unit or object kind, the row gets tax "1", unit "0" and object
// kind "Т".
sale::NewPosition Row(const QString& id, const QString& name, const QString& price, const QString& quantity,
                      const QString& tax = "1", const QString& unit = "0", const QString& objectKind = "Т") {
    sale::NewPosition p;
    p.goodId = id;
    p.kind = unit == "11" ? "W" : "P";
    p.name = name;
    p.price = price;
    p.quantity = quantity;
    p.objectKind = objectKind;
    p.unit = unit;
    p.tax = tax;
    return p;
}

// Sets only the cashier and the tax system. Every other header field keeps its default, so each
// case starts from the same header and changes only what it tests.
kkt::FiscalReceiptHeader SaleHeader(const QString& cashier, int taxSystem = 0) {
    kkt::FiscalReceiptHeader h;
    h.cashierName = cashier;
    h.taxSystem = taxSystem;
    return h;
}

// Every test runs against a live simulator started with "--record-requests". That flag is what
// lets sim.Requests() return each request body in the order it came. SetUp opens a shift before
// every test, so the first recorded requests always belong to that shift and not to the receipt.
class FiscalReceiptTest : public SimulatorTest {
protected:
    SimulatorProcess::Launch Launch() override {
        SimulatorProcess::Launch launch;
        // Without this flag Commands() and Sent() would have nothing to read.
        launch.args = {"--record-requests"};
        return launch;
    }

    void SetUp() override {
        SimulatorTest::SetUp();
        OpenShift();
    }

    void OpenShift() {
        // The shift is opened over a session of its own, which is closed right away. The receipt
        // must therefore open its own session later.
        const std::string key = OpenShiftSession();
        Ok(key, "CloseSession");
        // A printer is treated as unconfigured without a port name and baud rate. Clearing the
        // baud rate in the refusal test yields "ККТ не подключена." and no request at all.
        state.registerPortName = "COM3";
        state.registerBaudRate = "115200";
        state.registerConnected = true;
    }

    void RestartWithFaults(const json& faults) {
        // The faults go in as a JSON config. The test still counts journalled receipts across
        // cases after each restart, so the simulator's journal has to survive the restart.
        sim.Restart({.config = json{{"faults", faults}}.dump(), .args = {"--record-requests"}});
        // The link is rebuilt because sim.Port() is read again after the restart. Its last value
        // is readTimeoutMs, so a lower timeout set before the restart takes effect.
        link = std::make_unique<kkt::DriverLink>(
            kkt::DriverEndpoint{"127.0.0.1", sim.Port(), 2000, readTimeoutMs});
    }

    // Builds the positions of the receipt as "РАСЧЕТ" does and prints them.
    kkt::PrintedReceipt Print() {
        // Only these four header fields reach BuildFiscalPositions. Buyer data goes through the
        // model state below instead.
        kkt::FiscalBuildInputs in;
        in.operationType = header.operationType;
        in.paymentMethodSign = header.paymentMethodSign;
        in.taxSystem = header.taxSystem;
        in.usnWithNds = header.usnWithNds;
        // Each VAT question takes the next queued answer in order. Once the queue is empty it
        // answers nullopt. A case with answers {1, 2} therefore gives rate 1 to the first row
        // asked about and rate 2 to the second.
        in.askVatRate = [this](const QString&) -> std::optional<int> {
            if (vatAnswers.empty())
                return std::nullopt;
            const int rate = vatAnswers.front();
            vatAnswers.pop_front();
            return rate;
        };
        // Buyer fields are copied into the model before recalculating, so the built positions can
        // carry the buyer's name and INN.
        model.State().legalEntity = header.legalEntity;
        model.State().buyerName = header.buyerName;
        model.State().buyerInn = header.buyerInn;
        model.RecalculateReceipt();
        const kkt::FiscalBuild built = kkt::BuildFiscalPositions(model, in);
        // A failed build is reported, but printing goes on with whatever positions came back.
        EXPECT_TRUE(built.Ok()) << built.error.toStdString();
        return PrintPositions(built.positions);
    }

    kkt::PrintedReceipt PrintPositions(const kkt::FiscalPositions& positions) {
        // The link is made on first use. A test that must control its timeouts, or stop the
        // simulator first, sets link itself beforehand.
        if (!link)
            link = std::make_unique<kkt::DriverLink>(
                kkt::DriverEndpoint{"127.0.0.1", sim.Port(), 2000, readTimeoutMs});
        // The context bundles the link, the shared link state, the recording screen and the
        // held-session handler. Printing reads and writes state.sessionKey through this context.
        kkt::FiscalReceiptContext c{*link, state, screen, held, {}};
        return kkt::PrintFiscalReceipt(c, header, positions, payment);
    }

    std::vector<json> Receipts() const {
        std::vector<json> out;
        // Only journal documents marked "receipt" count. Each is reduced to its tags, in the order
        // they were journalled since the simulator first started.
        for (const json& doc : sim.Journal())
            if (doc["doc"] == "receipt")
                out.push_back(doc["tags"]);
        return out;
    }

    std::vector<std::string> Commands() const {
        std::vector<std::string> names;
        for (const std::string& body : sim.Requests())
            names.push_back(json::parse(body).value("command", std::string()));
        return names;
    }

    // The requests of a command received, from the given count of requests on.
    std::vector<json> Sent(const std::string& command, std::size_t from = 0) const {
        // Passing the request count taken just before a print limits the search to that print.
        // Requests sent by the shift or by earlier cases are skipped.
        std::vector<json> out;
        const std::vector<std::string> bodies = sim.Requests();
        for (std::size_t i = from; i < bodies.size(); ++i) {
            const json r = json::parse(bodies[i]);
            if (r.value("command", std::string()) == command)
                out.push_back(r);
        }
        return out;
    }

    // No session holds the port and no receipt is open in the register.
    void ExpectRegisterLeftClean(const std::string& what) {
        // Any session key left in the state means the port is still held.
        EXPECT_TRUE(state.sessionKey.isEmpty()) << what;
        // This check opens and closes a session of its own. It adds its own requests to the log,
        // which is why the fault cases take their `from` count before printing.
        const std::string key = sim.OpenSession();
        const json info = Ok(key, "GetCommonInfo");
        EXPECT_EQ(info["receiptOpen"], false) << what;
        Ok(key, "CloseSession");
        // The screen records whether an error appeared while the progress window was still up.
        // That flag must stay false.
        EXPECT_FALSE(screen.errorWhileProgressShown) << what;
    }

    // Null until the first print or restart creates it.
    std::unique_ptr<kkt::DriverLink> link;
    // Passed as the last endpoint value. The fault test lowers it to 700 so that a 1500 ms delay
    // at CloseCheck runs out the wait.
    int readTimeoutMs = 2000;
    kkt::LinkState state;
    RecordingScreen screen;
    // No session is held by anything else, so printing must open its own.
    kkt::NoHeldSession held;
    sale::SalesScreenState salesScreen;
    // The model works on this sales-screen state. Print writes the buyer fields into model.State()
    // before each build.
    sale::ReceiptModel model{salesScreen};
    // Each test and each case may change this header. The first test resets it per case.
    kkt::FiscalReceiptHeader header = SaleHeader("Зайцева Н.В.");
    kkt::FiscalPayment payment;
    std::deque<int> vatAnswers;
};

TEST_F(FiscalReceiptTest, ReceiptsAreJournalledAsTheSalesScreenFormedThem) {
    struct Case {
        const char* what;
        std::vector<sale::NewPosition> rows;
        std::function<void(kkt::FiscalReceiptHeader&)> change;
        kkt::FiscalPayment payment;
        std::deque<int> vatAnswers;
        // Only the listed tags are compared, so a receipt may carry more.
        json tags;               // expected receipt tags
        // The number of lines must match exactly. Within a line, only the listed tags are checked.
        std::vector<json> lines; // expected tags of each line
    };
    const std::vector<Case> cases = {
        {"ОСН sale: weight, pieces, VAT asked for the row without one; change kept in cash",
         {Row("5", "Картофель", "100.00", "1.5", "", "11"), Row("6", "Молоко", "45.50", "2", "2")},
         [](auto& h) { h.taxSystem = 1; },
         {25000, 0, 0},
         {1},
         {{"1054", 1}, {"1055", 1}, {"1020", 24100}, {"1031", 24100}, {"1081", 0}, {"1215", 0}},
         {{{"1030", "Картофель"},
           {"1023", 1.5},
           {"2108", 11},
           {"1079", 10000},
           {"1043", 15000},
           {"1199", 1},
           {"1214", 4},
           {"1212", 1}},
          {{"1030", "Молоко"}, {"1023", 2}, {"2108", 0}, {"1079", 4550}, {"1043", 9100}, {"1199", 2}}}},
        {"УСН without VAT, a service by card, receipt sent to the customer from the shop's address",
         {Row("", "Доставка", "250.00", "1", "1", "0", "У")},
         [](auto& h) {
             h.taxSystem = 2;
             h.contact = "client@example.org";
             h.ownEmail = "shop@example.org";
         },
         {0, 25000, 0},
         {},
         {{"1055", 2},
          {"1020", 25000},
          {"1031", 0},
          {"1081", 25000},
          {"1008", "client@example.org"},
          {"1117", "shop@example.org"}},
         {{{"1199", 6}, {"1212", 4}, {"1043", 25000}}}},
        {"УСН income less expense with VAT: the row's rate; a contact without a shop address",
         {Row("7", "Чай", "10.00", "3", "7")},
         [](auto& h) {
             h.taxSystem = 4;
             h.usnWithNds = 1;
             h.contact = "+79001234567";
         },
         {3000, 0, 0},
         {},
         {{"1055", 4}, {"1008", "+79001234567"}, {"1020", 3000}},
         {{{"1199", 7}, {"1043", 3000}}}},
        {"the patent, excise goods, part prepaid",
         {Row("8", "Вино", "500.00", "1", "1", "0", "АТ")},
         [](auto& h) { h.taxSystem = 32; },
         {10000, 30000, 10000},
         {},
         {{"1055", 32}, {"1020", 50000}, {"1031", 10000}, {"1081", 30000}, {"1215", 10000}},
         {{{"1199", 6}, {"1212", 2}}}},
        {"prepayment 100%: one position per row for its sum, a rate asked for each",
         {Row("5", "Стол", "3000.00", "2"), Row("6", "Стул", "1000.00", "1")},
         [](auto& h) {
             h.taxSystem = 1;
             h.paymentMethodSign = 1;
         },
         {0, 700000, 0},
         {1, 2},
         {{"1020", 700000}},
         {{{"1030", "Стол"}, {"1023", 1}, {"1079", 600000}, {"1214", 1}, {"1212", 10}, {"1199", 1}},
          {{"1030", "Стул"}, {"1079", 100000}, {"1214", 1}, {"1199", 2}}}},
        {"partial prepayment under ЕСХН",
         {Row("5", "Стол", "3000.00", "1")},
         [](auto& h) {
             h.taxSystem = 16;
             h.paymentMethodSign = 2;
         },
         {300000, 0, 0},
         {},
         {{"1055", 16}, {"1020", 300000}},
         {{{"1214", 2}, {"1212", 10}, {"1199", 6}}}},
        {"an advance of 500.00: one nameless position",
         {Row("5", "Хлеб", "300.00", "1"), Row("6", "Масло", "100.00", "2")},
         [](auto& h) {
             h.taxSystem = 1;
             h.paymentMethodSign = 3;
         },
         {50000, 0, 0},
         {1},
         {{"1020", 50000}},
         {{{"1030", ""}, {"1079", 50000}, {"1214", 3}, {"1212", 10}, {"1199", 1}}}},
        {"a return of sale with the fiscal sign of the sale",
         {Row("5", "Хлеб", "40.00", "1")},
         [](auto& h) {
             h.taxSystem = 1;
             h.operationType = 2;
             h.returnFiscalSign = "1234567890";
         },
         {4000, 0, 0},
         {},
         {{"1054", 2}, {"1192", "1234567890"}},
         {{{"1043", 4000}}}},
        {"an expense: the fiscal sign field is ignored",
         {Row("5", "Картон", "15.00", "10")},
         [](auto& h) {
             h.taxSystem = 1;
             h.operationType = 3;
             h.returnFiscalSign = "1234567890";
         },
         {15000, 0, 0},
         {},
         {{"1054", 3}, {"1020", 15000}},
         {{{"1043", 15000}}}},
        {"a legal entity buyer: country of origin and declaration, the domestic one too",
         [] {
             auto imported = Row("5", "Кофе", "900.00", "1");
             imported.country = "076";
             imported.declaration = "10702070/010120/0000001";
             auto domestic = Row("6", "Сахар", "100.00", "1");
             domestic.country = "643";
             return std::vector<sale::NewPosition>{imported, domestic};
         }(),
         [](auto& h) {
             h.taxSystem = 1;
             h.legalEntity = true;
             h.buyerName = "ООО \"Вектор\"";
             h.buyerInn = "7701234567";
         },
         {0, 100000, 0},
         {},
         {{"1227", "ООО \"Вектор\""}, {"1228", "7701234567"}, {"1020", 100000}},
         {{{"1230", "076"}, {"1231", "10702070/010120/0000001"}}, {{"1030", "Сахар"}, {"1230", "643"}}}},
    };
    // Counts receipts printed so far. The journal keeps every earlier case's receipt, so the
    // expected size grows by one each time.
    std::size_t printed = 0;
    for (const Case& c : cases) {
        // The model, header, payment, VAT answers and screen log are all reset. Each case then
        // prints from its own rows alone.
        model.ClearReceipt();
        for (const sale::NewPosition& row : c.rows)
            model.AddPosition(row);
        header = SaleHeader("Зайцева Н.В.");
        c.change(header);
        payment = c.payment;
        vatAnswers = c.vatAnswers;
        screen.events.clear();
        const kkt::PrintedReceipt r = Print();
        // The screen log is attached so that a failed print shows what the cashier saw.
        EXPECT_EQ(r.outcome, Outcome::Printed) << c.what << screen.events.join("\n").toStdString();
        EXPECT_TRUE(screen.Errors().isEmpty()) << c.what;
        const std::vector<json> receipts = Receipts();
        // For example, the third case must find exactly three receipts in the journal. A case that
        // printed nothing, or printed twice, stops the test here.
        ASSERT_EQ(receipts.size(), ++printed) << c.what;
        const json& t = receipts.back();
        // The document number is compared with the JSON text of the journalled tag, because it is
        // stored as a number. The fiscal sign is stored as a string.
        EXPECT_EQ(r.fiscalDocNum.toStdString(), t["1040"].dump()) << c.what;
        EXPECT_EQ(r.fiscalSign.toStdString(), t["1077"].get<std::string>()) << c.what;
        // A normal print reads its result from the CloseCheck answer, so nothing should come from
        // recovery.
        EXPECT_FALSE(r.recovered) << c.what;
        // The register number is the one the simulator reports.
        EXPECT_EQ(r.kktNum, "00106712345678") << c.what;
        EXPECT_TRUE(r.registerTime.isValid()) << c.what;
        // In the first case, 100.00 × 1.5 = 15000 and 45.50 × 2 = 9100, giving 24100. The cash
        // paid is 25000, yet the expected 1031 tag is 24100, so the 900 of change is not
        // journalled.
        for (const auto& [tag, value] : c.tags.items())
            EXPECT_EQ(t[tag], value) << c.what << " tag " << tag;
        ASSERT_EQ(t["1059"].size(), c.lines.size()) << c.what;
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            for (const auto& [tag, value] : c.lines[i].items())
                EXPECT_EQ(t["1059"][i][tag], value) << c.what << " line " << i << " tag " << tag;
        // Buyer tags must be absent unless the header marks a legal entity.
        if (!header.legalEntity) {
            EXPECT_FALSE(t.contains("1227")) << c.what;
        }
        ExpectRegisterLeftClean(c.what);
    }
    // screen.events is cleared at the start of each case, so these two checks see only the last
    // case's messages.
    EXPECT_TRUE(screen.events.contains("progress:Печать чека|Открываю сеанс связи с ККТ. Ждите..."));
    EXPECT_TRUE(screen.events.contains("text:Передаю данные в ККТ."));
}

TEST_F(FiscalReceiptTest, OneReceiptGoesOutAsSessionInfoOpenAddCloseAndTheSessionEnds) {
    // Two rows are added so that two AddGoods requests are expected: one per row.
    model.AddPosition(Row("5", "Хлеб", "40.00", "1"));
    model.AddPosition(Row("6", "Молоко", "80.00", "1"));
    header.taxSystem = 1;
    payment = {12000, 0, 0};
    ASSERT_TRUE(Print().IsPrinted());
    // The full exchange for one receipt, beginning and ending its own session.
    const std::vector<std::string> sequence = {"OpenSession", "GetCommonInfo", "OpenCheck",   "AddGoods",
                                               "AddGoods",    "CloseCheck",    "CloseSession"};
    const std::vector<std::string> commands = Commands();
    // The first three recorded requests belong to the shift opened in SetUp, so the comparison
    // starts after them.
    ASSERT_GE(commands.size(), sequence.size() + 3);
    EXPECT_EQ(std::vector<std::string>(commands.begin() + 3, commands.begin() + 3 + long(sequence.size())),
              sequence)
        << "after the shift opening's session";
    // The port name set as "COM3" must be sent lowercased, and the baud rate as a number.
    EXPECT_EQ(Sent("OpenSession").back()["portName"], "com3");
    EXPECT_EQ(Sent("OpenSession").back()["baudRate"], 115200);
}

// Each case must be refused with an exact message before any request reaches the register.
TEST_F(FiscalReceiptTest, NothingIsSentForARefusedCashierTaxationSystemOrUnconfiguredRegister) {
    model.AddPosition(Row("5", "Хлеб", "40.00", "1"));
    payment = {4000, 0, 0};
    struct Case {
        std::function<void()> change;
        QString error;
    };
    const std::vector<Case> cases = {
        {[&] { header.cashierName = " ZEPTO "; },
         "Некорректные данные пользователя:     \r\n\r\nотсутствуют ФИО."},
        {[&] { header.cashierName = "  "; },
         "Некорректные данные пользователя:     \r\n\r\nотсутствуют ФИО."},
        {[&] { header.operationType = 5; }, " В программе произошел сбой: \r\n 'некорректное значение "
                                            "признака расчета'.     \r\n\r\n Перезапустите "
                                            "программу и продолжите работу.     \r\n\r\n Сообщите о "
                                            "возникшей проблеме разработчику программы.     "},
        {[&] { header.taxSystem = 8; }, " В работе программы произошла ошибка:     \r\n 'некорректная "
                                        "система налогообложения - ЕНВД'.     \r\n\r\n "
                                        "Укажите требуемую СНО и продолжите работу.     "},
        {[&] { header.taxSystem = 3; }, " В работе программы произошла ошибка:     \r\n 'некорректное "
                                        "значение системы налогообложения(СНО)'.     "
                                        "\r\n\r\n Укажите требуемую СНО и продолжите работу.     "},
        {[&] { state.registerBaudRate.clear(); }, "ККТ не подключена.     "},
    };
    // The position is built by hand so the refusal comes from PrintFiscalReceipt alone, not from
    // BuildFiscalPositions.
    kkt::FiscalPosition bread;
    bread.name = "Хлеб";
    bread.kind = "1";
    bread.price = bread.basePrice = "40.00";
    bread.quantity = "1";
    bread.vatCode = "1";
    bread.unitCode = "0";
    const kkt::FiscalPositions positions = {bread};
    // The request count is taken once before all cases. Every case refuses before sending, so the
    // count must not move.
    const std::size_t before = sim.Requests().size();
    for (const Case& c : cases) {
        // The header and baud rate are restored before each change, so exactly one fault is
        // present at a time.
        header = SaleHeader("Кассир", 1);
        state.registerBaudRate = "115200";
        c.change();
        screen.events.clear();
        const kkt::PrintedReceipt r = PrintPositions(positions);
        EXPECT_EQ(r.outcome, Outcome::NotOpened) << c.error.toStdString();
        // Exactly one error is shown, and its text is the same one returned in r.error.
        EXPECT_EQ(screen.Errors(), QStringList{c.error});
        EXPECT_EQ(r.error, c.error);
    }
    EXPECT_EQ(sim.Requests().size(), before);
}

// The faults the register and the link can meet on the way, and what is left behind.
TEST_F(FiscalReceiptTest, FaultsLeaveNoReceiptOpenAndNoneTwice) {
    struct Case {
        const char* what;
        // Each fault fires once ("times": 1), so the retry after a failure meets a healthy
        // simulator. "execute": true lets the command take effect before the connection is closed
        // or the answer is spoiled.
        json faults;
        Outcome outcome;
        bool journalled;     // the receipt is a fiscal document
        bool resetAfterOpen; // "ResetCheck" was sent
        QString errorStart;  // empty: no error
    };
    // Where errorStart is empty, startsWith always passes, so those cases check only how many
    // errors were shown.
    const std::vector<Case> cases = {
        {"paper out at CloseCheck",
         {{{"command", "CloseCheck"}, {"result", 44}, {"description", "Нет бумаги"}, {"times", 1}}},
         Outcome::Cancelled,
         false,
         true,
         " При печати чека произошла ошибка.     \r\n Ответ драйвера: \r\n Ошибка 44. Нет бумаги\r\n\r\n "
         "Перезапустите программу и продолжите работу.    "},
        {"connection closed after CloseCheck was carried out",
         {{{"command", "CloseCheck"}, {"action", "close"}, {"execute", true}, {"times", 1}}},
         Outcome::Printed,
         true,
         false,
         ""},
        {"a broken answer to a CloseCheck carried out",
         {{{"command", "CloseCheck"}, {"action", "notJson"}, {"execute", true}, {"times", 1}}},
         Outcome::Printed,
         true,
         false,
         ""},
        {"no answer in time to a CloseCheck carried out",
         {{{"command", "CloseCheck"}, {"action", "delay"}, {"delayMs", 1500}, {"times", 1}}},
         Outcome::Printed,
         true,
         false,
         ""},
        {"connection closed before CloseCheck was carried out",
         {{{"command", "CloseCheck"}, {"action", "close"}, {"times", 1}}},
         Outcome::Cancelled,
         false,
         true,
         " При печати чека произошла ошибка.     \r\n Ответ драйвера: \r\n "},
        {"the answer to a CloseCheck carried out is lost and the register cannot be asked",
         {{{"command", "CloseCheck"}, {"action", "close"}, {"execute", true}, {"times", 1}},
          {{"command", "GetCommonInfo"}, {"action", "close"}, {"after", 1}, {"times", 1}}},
         Outcome::Unknown,
         true,
         false,
         " Не получен ответ ККТ на закрытие чека:     \r\n "},
        {"a position refused",
         {{{"command", "AddGoods"}, {"result", 1}, {"description", "Некорректный запрос"}, {"times", 1}}},
         Outcome::Cancelled,
         false,
         true,
         "Ошибка при выполнении операции ''Печать чека''.    \r\nОтвет драйвера:\r\n Ошибка 1. Некорректный "
         "запрос"},
        {"connection closed at AddGoods",
         {{{"command", "AddGoods"}, {"action", "close"}, {"times", 1}}},
         Outcome::Cancelled,
         false,
         true,
         ""},
        {"OpenCheck refused",
         {{{"command", "OpenCheck"}, {"result", 10}, {"description", "Смена не открыта"}, {"times", 1}}},
         Outcome::NotOpened,
         false,
         false,
         "При открытии чека произошла ошибка.     \r\nОтвет драйвера: \r\n Ошибка 10. Смена не открыта"},
        {"connection closed after OpenCheck was carried out",
         {{{"command", "OpenCheck"}, {"action", "close"}, {"execute", true}, {"times", 1}}},
         Outcome::Cancelled,
         false,
         true,
         ""},
        {"GetCommonInfo refused",
         {{{"command", "GetCommonInfo"}, {"result", 3}, {"description", "Сеанс не найден"}, {"times", 1}}},
         Outcome::NotOpened,
         false,
         false,
         "При выполнении операции произошла ошибка.     \r\nОтвет драйвера: \r\n Ошибка 3. Сеанс не найден"},
        {"the session refused",
         {{{"command", "OpenSession"}, {"result", 5}, {"description", "Порт занят"}, {"times", 1}}},
         Outcome::NotOpened,
         false,
         false,
         "При открытии сеанса связи с ККТ произошла ошибка.     \r\nОтвет драйвера: \r\n Код ошибки 5. Порт "
         "занят     \r\nПереподключите ККТ и повторите попытку."},
    };
    // Set before the first restart so that every rebuilt link waits 700 ms. That is shorter than
    // the 1500 ms delay case.
    readTimeoutMs = 700;
    // A running count of receipts the journal should hold, kept across restarts and retries.
    std::size_t journalled = 0;
    for (const Case& c : cases) {
        RestartWithFaults(c.faults);
        state.registerPortName = "COM3";
        state.registerBaudRate = "115200";
        model.ClearReceipt();
        model.AddPosition(Row("5", "Хлеб", "40.00", "2"));
        header = SaleHeader("Кассир", 1);
        payment = {8000, 0, 0};
        screen.events.clear();
        // Taken before printing, so Sent(..., from) sees only this case's requests and those sent
        // after it.
        const std::size_t from = sim.Requests().size();
        const kkt::PrintedReceipt r = Print();
        EXPECT_EQ(r.outcome, c.outcome) << c.what << "\n" << screen.events.join("\n").toStdString();
        if (c.outcome == Outcome::Printed) {
            EXPECT_TRUE(screen.Errors().isEmpty()) << c.what;
        } else {
            // A cancelled, unopened or unknown outcome each shows exactly one error. For Unknown,
            // that error is the only word the cashier gets.
            EXPECT_EQ(screen.Errors().size(), 1) << c.what;
        }
        if (!screen.Errors().isEmpty()) {
            EXPECT_TRUE(screen.Errors().front().startsWith(c.errorStart))
                << c.what << "\n"
                << screen.Errors().front().toStdString();
        }

        const std::vector<json> receipts = Receipts();
        // A receipt carried out before the link failed still counts as journalled, even when the
        // outcome is Unknown.
        journalled += c.journalled ? 1 : 0;
        ASSERT_EQ(receipts.size(), journalled) << c.what;
        if (c.outcome == Outcome::Printed) {
            EXPECT_EQ(r.fiscalDocNum.toStdString(), receipts.back()["1040"].dump()) << c.what;
            EXPECT_EQ(r.fiscalSign.toStdString(), receipts.back()["1077"].get<std::string>()) << c.what;
            // Two loaves at 40.00 come to 8000. This shows the recovered receipt is the one just
            // printed.
            EXPECT_EQ(receipts.back()["1020"], 8000) << c.what;
            // Every printed outcome in these cases lost or spoiled the CloseCheck answer, so its
            // result had to be recovered from the register.
            EXPECT_TRUE(r.recovered) << c.what;
        }
        // ResetCheck must be sent exactly when a receipt was opened and then abandoned. It must
        // not be sent when nothing was opened, nor when the receipt was carried out.
        EXPECT_EQ(!Sent("ResetCheck", from).empty(), c.resetAfterOpen) << c.what;
        // Apart from the case where OpenCheck itself is refused, an unopened receipt means the
        // failure came before OpenCheck was ever sent.
        if (c.outcome == Outcome::NotOpened && c.what != std::string("OpenCheck refused")) {
            EXPECT_TRUE(Sent("OpenCheck", from).empty()) << c.what;
        }
        ExpectRegisterLeftClean(c.what);

        // The receipt can be printed once more after a failure, and then only once. An unknown
        // outcome is for the cashier to look into: printing again could double the receipt.
        if (c.outcome != Outcome::Printed && c.outcome != Outcome::Unknown) {
            // The port settings are restored in case the failed print cleared them.
            state.registerPortName = "COM3";
            state.registerBaudRate = "115200";
            screen.events.clear();
            EXPECT_TRUE(Print().IsPrinted()) << c.what << "\n" << screen.events.join("\n").toStdString();
            // The retry adds exactly one receipt. A second journalled copy from the failed attempt
            // would break this count.
            ASSERT_EQ(Receipts().size(), ++journalled) << c.what;
            ExpectRegisterLeftClean(c.what);
        }
    }
}

TEST_F(FiscalReceiptTest, AStoppedDriverIsReportedAndNothingIsLeftOpen) {
    model.AddPosition(Row("5", "Хлеб", "40.00", "1"));
    header.taxSystem = 1;
    payment = {4000, 0, 0};
    // The link is made with 500 ms waits before the simulator stops, so Print uses it rather than
    // making its own.
    link = std::make_unique<kkt::DriverLink>(kkt::DriverEndpoint{"127.0.0.1", sim.Port(), 500, 500});
    sim.Stop();
    const kkt::PrintedReceipt r = Print();
    EXPECT_EQ(r.outcome, Outcome::NotOpened);
    // The register cannot be queried once stopped, so this test checks the screen and session key
    // directly instead of calling ExpectRegisterLeftClean.
    ASSERT_EQ(screen.Errors().size(), 1);
    EXPECT_FALSE(screen.errorWhileProgressShown);
    EXPECT_TRUE(state.sessionKey.isEmpty());
}

// A session held by a marking check is taken over and ends with the receipt.
TEST_F(FiscalReceiptTest, AHeldSessionIsTakenOverAndEnded) {
    struct Held final : kkt::HeldSession {
        bool held = true;
        std::function<void()> takeOver;
        bool IsHeld() const override { return held; }
        void TakeOver() override { takeOver(); }
        // The receipt must end the held session, not return it. Any call here fails the test.
        void GiveBack() override { ADD_FAILURE() << "the receipt ends the held session"; }
        void Forget() override { held = false; }
    } holding;
    // The test opens this session itself, so it is the one the receipt has to reuse.
    const std::string key = sim.OpenSession();
    holding.takeOver = [&] { state.sessionKey = QString::fromStdString(key); };
    model.AddPosition(Row("5", "Хлеб", "40.00", "1"));
    header.taxSystem = 1;
    payment = {4000, 0, 0};
    link = std::make_unique<kkt::DriverLink>(kkt::DriverEndpoint{"127.0.0.1", sim.Port(), 2000, 2000});
    kkt::FiscalReceiptContext c{*link, state, screen, holding, {}};
    model.RecalculateReceipt();
    vatAnswers = {};
    // The build inputs are filled by hand here. Only the tax system is set, and no VAT question is
    // wired in.
    kkt::FiscalBuildInputs in;
    in.taxSystem = 1;
    const kkt::FiscalBuild built = kkt::BuildFiscalPositions(model, in);
    ASSERT_TRUE(built.Ok());
    EXPECT_TRUE(kkt::PrintFiscalReceipt(c, header, built.positions, payment).IsPrinted())
        << screen.events.join("\n").toStdString();
    // Forget must have been called once the receipt ended the session.
    EXPECT_FALSE(holding.held);
    // The print must open no session of its own. The only OpenSession requests are the shift's and
    // the one this test opened.
    EXPECT_EQ(Sent("OpenSession").size(), 2u) << "the shift's and the held one only";
    // The receipt was closed over the held session's key, which shows the takeover was used.
    EXPECT_EQ(Sent("CloseCheck").back()["sessionKey"], key);
    ExpectRegisterLeftClean("held");
}

} // namespace
} // namespace orkal::testing
