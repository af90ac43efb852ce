// The real workstation on a virtual display: a new demo shop sells out of the box with the register
// the workstation starts itself, and the administrator switches the permissive mode on in
// "Настройки" by keys, after which the running sales screen checks marked goods online.
#include "DemoShop.h"
#include "db/OptionNames.h"
#include "db/StatementAccess.h"
#include "emulators/MarkApiSimulator.h"
#include "support/PollUntil.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <csignal>
#include <fstream>
#include <sstream>

using namespace orkal;
using orkal::testing::PollUntil;
using orkal::testing::RunningWorkstation;
using json = nlohmann::json;

namespace {

constexpr auto kDeadline = std::chrono::seconds(60);

quint16 FreePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// The driver the workstation started for this data folder: stopped when the test ends.
class StartedDriver {
public:
    explicit StartedDriver(QString stateFolder) : m_stateFolder(std::move(stateFolder)) {}
    ~StartedDriver() {
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile cmdline("/proc/" + pid + "/cmdline");
            if (pid.toInt() > 0 && cmdline.open(QIODevice::ReadOnly) &&
                QString::fromUtf8(cmdline.readAll()).contains(m_stateFolder))
                ::kill(pid.toInt(), SIGTERM);
        }
    }
    std::vector<json> Journal() const {
        std::vector<json> docs;
        std::ifstream file((m_stateFolder + "/journal.jsonl").toStdString());
        for (std::string line; std::getline(file, line);)
            if (!line.empty())
                docs.push_back(json::parse(line));
        return docs;
    }

private:
    QString m_stateFolder;
};

QString Scalar(db::TDataModule1& module, const QString& sql) {
    auto& q = db::StatementAccess::Query(module.Main());
    q.Close();
    q.SetSql(sql);
    q.Open();
    const QString value = q.Eof() ? QString() : q.Field(0).AsString().trimmed();
    q.Close();
    return value;
}

} // namespace

TEST(SettingsProcess, ANewDemoShopSellsWithoutASettingChangedByHand) {
    const quint16 port = FreePort();
    ASSERT_NE(port, 0);
    // The real driver program, which the workstation finds not running and starts with its own
    // arguments, as on a shop's first start.
    RunningWorkstation ws(port, true);
    StartedDriver driver(ws.data.File("register"));
    db::DemoSummary demo;
    ws.PrepareDatabase([&](db::TDataModule1& module) { demo = db::FillDemoCatalogue(module.Main(), {300}); });
    ws.Start();
    const QString screen = ws.SignInFirstCashier(demo.adminPassword);
    ASSERT_FALSE(screen.isEmpty());
    ASSERT_TRUE(PollUntil([&] { return ws.DayLog().contains("ККТ: Меркурий-185Ф"); }, kDeadline))
        << "the demo shop's port finds the register: " << ws.DayLog().toStdString();

    ASSERT_TRUE(ws.display.Focus(screen));
    ASSERT_TRUE(ws.display.Type(demo.sampleBarcode + "\r", 5));
    ASSERT_TRUE(PollUntil([&] { return ws.DayLog().contains("итог "); }, kDeadline))
        << ws.DayLog().toStdString();
    ASSERT_TRUE(ws.PayByKeys(screen)) << "the payment dialog did not open or pay";
    const QString summary = ws.display.WaitForWindow("^Информация по чеку$", 30000);
    ASSERT_FALSE(summary.isEmpty()) << ws.DayLog().toStdString();
    ASSERT_TRUE(PollUntil([&] { return ws.DayLog().contains("Чек напечатан: ФД "); }, kDeadline))
        << ws.DayLog().toStdString();
    ASSERT_TRUE(ws.display.Focus(summary));
    ASSERT_TRUE(ws.display.Key("Escape"));
    EXPECT_TRUE(ws.display.WaitForNoWindow("^Информация по чеку$", 30000));

    // The register opened its shift with the receipt and printed it under the general system.
    const std::vector<json> journal = driver.Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0]["doc"], "shiftOpen");
    EXPECT_EQ(journal[1]["doc"], "receipt");
    EXPECT_EQ(journal[1]["tags"]["1055"], 1) << journal[1].dump();
    EXPECT_EQ(journal[1]["tags"]["1021"], demo.adminName.toStdString());
    EXPECT_TRUE(ws.StopBySignal());

    db::TDataModule1 module(ws.Database());
    ASSERT_TRUE(module.Connect());
    EXPECT_EQ(Scalar(module, "SELECT COUNT(*) FROM DOCUMENTS"), "1");
    EXPECT_EQ(Scalar(module, "SELECT DOC_FPD FROM DOCUMENTS"),
              QString::fromStdString(journal[1]["tags"]["1077"].get<std::string>()));
    EXPECT_TRUE(QDir(ws.data.File("pending-receipts")).entryList(QDir::Files).isEmpty());
}

TEST(SettingsProcess, TheAdministratorSwitchesThePermissiveModeOnByKeys) {
    orkal::testing::MarkApiSimulator api;
    api.Start();
    RunningWorkstation ws;
    db::DemoSummary demo;
    ws.PrepareDatabase([&](db::TDataModule1& module) { demo = db::FillDemoCatalogue(module.Main(), {300}); });
    ws.Start();
    const QString screen = ws.SignInFirstCashier(demo.adminPassword);
    ASSERT_FALSE(screen.isEmpty());
    ASSERT_TRUE(PollUntil([&] { return ws.DayLog().contains("Строка состояния: Разрешительный режим ОТКЛ"); },
                          kDeadline))
        << ws.DayLog().toStdString();

    // "Сервис" is the fifth menu; Down opens it on "Настройки".
    ASSERT_TRUE(ws.display.Focus(screen));
    for (const char* key : {"alt", "Right", "Right", "Right", "Right", "Down", "Return"})
        ASSERT_TRUE(ws.display.Key(key)) << key;
    const QString dialog = ws.display.WaitForWindow("^Настройки$", 30000);
    ASSERT_FALSE(dialog.isEmpty()) << ws.DayLog().toStdString();
    ws.Picture(dialog, "settings-general.png");

    // The keys start on the page tabs: Ctrl+Tab turns to " РР: настройки ", Tab enters it on the
    // mode's box, space ticks it, Tab goes on to the token and the host.
    ASSERT_TRUE(ws.display.Focus(dialog));
    for (const char* key : {"ctrl+Tab", "Tab", "space", "Tab"})
        ASSERT_TRUE(ws.display.Key(key)) << key;
    ASSERT_TRUE(ws.display.Type("test-token", 5));
    ASSERT_TRUE(ws.display.Key("Tab"));
    ASSERT_TRUE(ws.display.Key("ctrl+a"));
    ASSERT_TRUE(ws.display.Type(QString("http://127.0.0.1:%1").arg(api.ApiPort()), 5));
    ws.Picture(dialog, "settings-permissive.png");

    // "РР: группы МТ": the first type of the list (tobacco), "Добавить", then the chosen list, and
    // Enter is "ОК".
    for (const char* key : {"ctrl+Tab", "Home", "Tab", "space", "Tab", "Tab"})
        ASSERT_TRUE(ws.display.Key(key)) << key;
    ws.Picture(dialog, "settings-mark-types.png");
    ASSERT_TRUE(ws.display.Key("Return"));
    ASSERT_TRUE(ws.display.WaitForNoWindow("^Настройки$", 30000)) << ws.DayLog().toStdString();

    ASSERT_TRUE(PollUntil(
        [&] { return ws.DayLog().contains("Строка состояния: Разрешительный режим ВКЛ ("); }, kDeadline))
        << ws.DayLog().toStdString();
    EXPECT_TRUE(ws.DayLog().contains("Настройки сохранены: разрешительный режим ВКЛ"));
    ws.Picture(screen, "settings-saved-sales-screen.png");
    // The running screen asks the marking system for its hosts at once.
    EXPECT_TRUE(PollUntil(
        [&] {
            for (const json& r : api.Requests())
                if (r.value("path", "").ends_with("/cdn/info"))
                    return true;
            return false;
        },
        kDeadline));
    EXPECT_TRUE(ws.StopBySignal());

    db::TDataModule1 module(ws.Database());
    ASSERT_TRUE(module.Connect());
    EXPECT_EQ(module.GetOption(db::option::kAPICheck), "1");
    EXPECT_EQ(module.GetOption(db::option::kAPIToken), "test-token");
    EXPECT_EQ(Scalar(module, "SELECT LIST(MARKTYPECODE) FROM MARKTYPERRUSED"), "4");
}
