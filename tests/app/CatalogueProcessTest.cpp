// The real workstation with the demo shop on a virtual X display: an administrator opens the
// catalogue from the menu, adds a good with two barcodes through the editor by the mouse and the
// keyboard, and a cashier's scan of one of them sells it.
#include "RunningWorkstation.h"
#include "db/DemoCatalogue.h"
#include "db/GoodsEditorStore.h"
#include "db/UpgradeSchema.h"
#include "support/PollUntil.h"

using namespace orkal;
using orkal::testing::PollUntil;
using orkal::testing::RunningWorkstation;

namespace {

constexpr auto kDeadline = std::chrono::seconds(30);

TEST(CatalogueProcess, AnAdministratorAddsAGoodWithTwoBarcodesAndItSellsByEither) {
    RunningWorkstation ws;
    db::DemoSummary demo;
    int id = 0;
    ws.PrepareDatabase([&](db::TDataModule1& module) {
        ASSERT_TRUE(db::UpgradeSchema(module));
        demo = db::FillDemoCatalogue(module.Main(), {300});
        id = db::NextGoodId(module.Main());
    });
    ws.Start();
    const QString screen = ws.SignInFirstCashier(demo.adminPassword);
    ASSERT_FALSE(screen.isEmpty());

    // Alt takes the keys to the menu bar; "База данных" is the second menu, Down opens it on
    // "Организация" and the next Down reaches "Товары".
    ASSERT_TRUE(ws.display.Focus(screen));
    for (const char* key : {"alt", "Right", "Down", "Down", "Return"})
        ASSERT_TRUE(ws.display.Key(key)) << key;
    const QString catalogue = ws.display.WaitForWindow("^Номенклатура$", 30000);
    ASSERT_FALSE(catalogue.isEmpty());
    ws.Picture(catalogue, "catalogue.png");

    // A click on "ДОБАВИТЬ" opens the editor. The layout pins it to the window's lower left
    // corner: one style margin (9 to 11 pixels) from the left and bottom edges, at least 36
    // pixels tall and as wide as its text, so 40 pixels in and 28 up lands on it.
    ASSERT_TRUE(ws.display.Focus(catalogue));
    const QSize size = ws.display.WindowSize(catalogue);
    ASSERT_TRUE(size.isValid());
    ASSERT_TRUE(ws.display.Click(catalogue, 40, size.height() - 28));
    const QString editor = ws.display.WaitForWindow("^Добавить номенклатуру$", 30000);
    ASSERT_FALSE(editor.isEmpty());
    // The keyboard goes through the fields in order.
    ASSERT_TRUE(ws.display.Focus(editor));
    const QString first = "4601234567893", second = "2990000012342";
    ASSERT_TRUE(ws.display.Type("Cola Zero 0.5", 20)); // name
    ASSERT_TRUE(ws.display.Key("Tab"));                // kind
    ASSERT_TRUE(ws.display.Key("Down"));               // "товар, кроме подакцизного"
    ASSERT_TRUE(ws.display.Key("Tab"));                // price
    ASSERT_TRUE(ws.display.Type("77,5", 20));
    for (const char* key :
         {"Tab", "Down", "Tab", "Tab", "Down", "Tab", "Tab"}) // unit, fractions, VAT, mark, barcodes
        ASSERT_TRUE(ws.display.Key(key)) << key;
    ASSERT_TRUE(ws.display.Type(first, 20));
    ASSERT_TRUE(ws.display.Key("Return"));
    ASSERT_TRUE(ws.display.Key("Insert"));
    ASSERT_TRUE(ws.display.Type(second, 20));
    ASSERT_TRUE(ws.display.Key("Return"));
    ws.Picture(editor, "good-edit-filled.png");
    ASSERT_TRUE(ws.display.Key("Return")); // "ОК"

    // "Сохранить данные?" ignores keys for a moment after it shows (a scan must not answer it);
    // No is preselected and Tab goes to Yes. Keys that came too early either did nothing (the box
    // is still there) or only the Enter counted (No: the editor is back, and Enter asks again).
    const QString editorTitle = "Добавить номенклатуру";
    const auto boxShown = [&] {
        const QString active = ws.display.ActiveWindowTitle();
        return !active.isEmpty() && active != editorTitle;
    };
    bool saved = false;
    const auto until = std::chrono::steady_clock::now() + kDeadline;
    while (!saved && std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(PollUntil(boxShown, kDeadline, std::chrono::milliseconds(20)));
        ASSERT_TRUE(ws.display.Key("Tab"));
        ASSERT_TRUE(ws.display.Key("Return"));
        saved = PollUntil([&] { return ws.display.VisibleWindows("^" + editorTitle + "$").isEmpty(); },
                          std::chrono::seconds(2), std::chrono::milliseconds(20));
        if (!saved && ws.display.ActiveWindowTitle() == editorTitle) {
            ASSERT_TRUE(ws.display.Key("Return"));
        }
    }
    ASSERT_TRUE(saved);
    ASSERT_TRUE(ws.display.WaitForNoWindow("^Добавить номенклатуру$", 30000));
    ws.Picture(catalogue, "catalogue-after-adding.png");
    ASSERT_TRUE(ws.display.Focus(catalogue));
    ASSERT_TRUE(ws.display.Key("Escape"));
    ASSERT_TRUE(ws.display.WaitForNoWindow("^Номенклатура$", 30000));

    // The scanner reads the second barcode, then the first: the same good twice.
    const auto journaled = [&](const QString& line) {
        return PollUntil([&] { return ws.DayLog().contains(line); }, kDeadline,
                         std::chrono::milliseconds(50));
    };
    ASSERT_TRUE(ws.display.Focus(screen));
    ASSERT_TRUE(ws.display.Type(second + "\r", 5));
    EXPECT_TRUE(journaled(QString("Чек: Cola Zero 0.5 (код %1), 1 x 77.50 = 77.50; итог 77.50").arg(id)))
        << ws.DayLog().toStdString();
    ASSERT_TRUE(ws.display.Focus(screen));
    ASSERT_TRUE(ws.display.Type(first + "\r", 5));
    // The other barcode finds the same good: one more unit, whether on its row or a row of its own.
    EXPECT_TRUE(journaled("итог 155.00")) << ws.DayLog().toStdString();
    EXPECT_TRUE(ws.StopBySignal());
}

} // namespace
