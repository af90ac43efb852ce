// The real workstation on a virtual display: the administrator opens the CSV goods load from the
// menu with the keyboard, answers the file dialog by typing the path, and the 10 000-line file
// loads; the window reports "успешно" (the day log carries the result) and the database holds
// every good.
#include "RunningWorkstation.h"
#include "db/DemoCatalogue.h"
#include "db/StatementAccess.h"
#include "db/UpgradeSchema.h"
#include "platform/CodePage1251.h"
#include "support/PollUntil.h"

using namespace orkal;
using orkal::testing::PollUntil;
using orkal::testing::RunningWorkstation;

namespace {

constexpr auto kDeadline = std::chrono::seconds(120);
constexpr int kLines = 10000;

TEST(GoodsLoadProcess, ATenThousandLineCsvLoadsThroughTheWindow) {
    RunningWorkstation ws;
    db::DemoSummary demo;
    ws.PrepareDatabase([&](db::TDataModule1& module) {
        ASSERT_TRUE(db::UpgradeSchema(module));
        demo = db::FillDemoCatalogue(module.Main(), {50});
    });
    QString text;
    for (int i = 0; i < kLines; ++i)
        text += QString("%1;46%2;Загруженный товар %1;%3,90;товар;штучный;шт;;20%;\r\n")
                    .arg(200000 + i)
                    .arg(200000 + i, 11, 10, QChar('0'))
                    .arg(i % 900 + 10);
    const QString path = ws.data.File("goods.csv");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(platform::ToCp1251(text).value());
    }
    ws.Start();
    const QString screen = ws.SignInFirstCashier(demo.adminPassword);
    ASSERT_FALSE(screen.isEmpty());

    // "База данных" is the second menu; Down opens it on its first item ("Организация"), five more
    // reach "Загрузка товаров", Right opens it on "Формат АТОЛ", one more is "Формат  csv".
    ASSERT_TRUE(ws.display.Focus(screen));
    for (const char* key :
         {"alt", "Right", "Down", "Down", "Down", "Down", "Down", "Down", "Right", "Down", "Return"})
        ASSERT_TRUE(ws.display.Key(key)) << key;
    const QString window = ws.display.WaitForWindow("^Загрузка товаров из файла csv$", 30000);
    ASSERT_FALSE(window.isEmpty()) << ws.DayLog().toStdString();

    // Down and Up choose the tree's root, the target; Tab reaches "ЗАГРУЗИТЬ".
    ASSERT_TRUE(ws.display.Focus(window));
    for (const char* key : {"Down", "Up", "Tab", "space"})
        ASSERT_TRUE(ws.display.Key(key)) << key;
    const QString dialog = ws.display.WaitForWindow("^Загрузить товары из файла\\.\\.\\.$", 30000);
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(ws.display.Focus(dialog));
    ASSERT_TRUE(ws.display.Type(path, 5));
    ASSERT_TRUE(ws.display.Key("Return"));
    ws.Picture(window, "goods-load-running.png");

    const QString done =
        QString("Загрузка товаров из файла csv: успешно; строк %1, загружено %1, обновлено 0").arg(kLines);
    ASSERT_TRUE(
        PollUntil([&] { return ws.DayLog().contains(done); }, kDeadline, std::chrono::milliseconds(100)))
        << ws.DayLog().toStdString();
    ws.Picture(window, "goods-load-done.png");
    ASSERT_TRUE(ws.display.Focus(window));
    ASSERT_TRUE(ws.display.Key("Escape"));
    EXPECT_TRUE(ws.display.WaitForNoWindow("^Загрузка товаров из файла csv$", 30000));
    EXPECT_TRUE(ws.StopBySignal());

    db::TDataModule1 module(ws.Database());
    ASSERT_TRUE(module.Connect());
    auto& q = db::StatementAccess::Query(module.Main());
    q.SetSql("SELECT COUNT(*), MIN(GOOD_PRICE), SUM(IIF(GOOD_PARENTGROUP = 0, 1, 0)) FROM GOODS "
             "WHERE GOOD_ID >= 200000");
    q.Open();
    EXPECT_EQ(q.Field(0).AsInt(), kLines);
    EXPECT_EQ(q.Field(1).AsString(), "10.90");
    EXPECT_EQ(q.Field(2).AsInt(), kLines);
    q.SetSql("SELECT COUNT(*) FROM GOODS_BARCODE WHERE GOOD_ID >= 200000");
    q.Open();
    EXPECT_EQ(q.Field(0).AsInt(), kLines);
    q.Close();
}

} // namespace
