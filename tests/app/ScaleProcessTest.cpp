// The real workstation on a virtual display with a simulated scale on a pseudo-terminal: the
// cashier connects the scale from the menu with the keyboard, scans a scale label and presses
// Ctrl+D; the row takes the scale's weight.
#include "RunningWorkstation.h"
#include "db/DemoCatalogue.h"
#include "db/OptionNames.h"
#include "db/UpgradeSchema.h"
#include "scales/ScaleSimulator.h"
#include "support/PollUntil.h"

using namespace orkal;
using orkal::testing::PollUntil;
using orkal::testing::RunningWorkstation;

namespace {

constexpr auto kDeadline = std::chrono::seconds(30);

TEST(ScaleProcess, TheScaleConnectedFromTheMenuGivesTheScannedWeightGoodItsWeight) {
    orkal::testing::ScaleSimulator scale({"--weight", "850", "--baud", "9600"});
    RunningWorkstation ws;
    db::DemoSummary demo;
    ws.PrepareDatabase([&](db::TDataModule1& module) {
        ASSERT_TRUE(db::UpgradeSchema(module));
        demo = db::FillDemoCatalogue(module.Main(), {300});
        ASSERT_TRUE(module.SetOption(db::option::kScaleProtocol, "2"));
        ASSERT_TRUE(module.SetOption(db::option::kScalePort, QString::fromStdString(scale.DevicePath())));
        ASSERT_TRUE(module.SetOption(db::option::kScaleBaudRate, "9600"));
        ASSERT_TRUE(module.SetOption(db::option::kScaleTimeout, "100"));
    });
    ws.Start();
    const QString screen = ws.SignInFirstCashier(demo.adminPassword);
    ASSERT_FALSE(screen.isEmpty());
    const auto logged = [&](const QString& text) {
        return PollUntil([&] { return ws.DayLog().contains(text); }, kDeadline,
                         std::chrono::milliseconds(50));
    };

    // The scale's label: 1.250 kg.
    ASSERT_TRUE(ws.display.Focus(screen));
    ASSERT_TRUE(ws.display.Type(demo.sampleWeightBarcode + "\r", 5));
    ASSERT_TRUE(logged(" x ")) << ws.DayLog().toStdString();
    EXPECT_TRUE(ws.DayLog().contains("1.250 x")) << ws.DayLog().toStdString();

    // Alt takes the keys to the menu bar; "Сервис" is the fifth menu, Down opens it on
    // "Настройки", and the next item offered is "Подключить весы". Enter in the dialog connects with
    // the stored settings.
    ASSERT_TRUE(ws.display.Focus(screen));
    for (const char* key : {"alt", "Right", "Right", "Right", "Right", "Down", "Down", "Return"})
        ASSERT_TRUE(ws.display.Key(key)) << key;
    const QString dialog = ws.display.WaitForWindow("^Подключить весы$", 30000);
    ASSERT_FALSE(dialog.isEmpty()) << ws.DayLog().toStdString();
    ws.Picture(dialog, "connect-scale.png");
    ASSERT_TRUE(ws.display.Focus(dialog));
    ASSERT_TRUE(ws.display.Key("Return"));
    ASSERT_TRUE(logged("Весы подключены: " + QString::fromStdString(scale.DevicePath())))
        << ws.DayLog().toStdString();
    EXPECT_TRUE(ws.display.WaitForNoWindow("^Подключить весы$", 30000));
    ws.Picture(screen, "scale-on.png");

    ASSERT_TRUE(ws.display.Focus(screen));
    ASSERT_TRUE(ws.display.Key("ctrl+d"));
    ASSERT_TRUE(logged("Вес с весов: ")) << ws.DayLog().toStdString();
    EXPECT_TRUE(ws.DayLog().contains("0.850 x")) << ws.DayLog().toStdString();
    EXPECT_TRUE(ws.StopBySignal());
}

} // namespace
