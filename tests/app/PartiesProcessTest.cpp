// The real workstation on a virtual display: an administrator keeps the shop's own details and
// adds a supplier from the sales screen's menu with the keyboard, and the database holds both.
#include "RunningWorkstation.h"
#include "db/CompanyStore.h"
#include "db/DemoCatalogue.h"
#include "db/SupplierStore.h"
#include "db/UpgradeSchema.h"

using namespace orkal;
using orkal::testing::RunningWorkstation;

namespace {

constexpr int kDeadlineMs = 30000;

// Latin texts only: letters typed by xdotool into a Cyrillic text get lost.
const QString kCompanyName = "Romashka LLC";
const QString kSupplierName = "Orchard Trading 10% O'Neil";

} // namespace

TEST(PartiesProcess, AnAdministratorStoresTheCompanyDetailsAndAddsASupplierByKeys) {
    RunningWorkstation ws;
    db::DemoSummary demo;
    ws.PrepareDatabase([&](db::TDataModule1& module) {
        ASSERT_TRUE(db::UpgradeSchema(module));
        demo = db::FillDemoCatalogue(module.Main(), {300});
    });
    ws.Start();
    const QString screen = ws.SignInFirstCashier(demo.adminPassword);
    ASSERT_FALSE(screen.isEmpty());

    // Alt takes the keys to the menu bar; "База данных" is the second menu and Down opens it on
    // "Организация", its first item.
    ASSERT_TRUE(ws.display.Focus(screen));
    for (const char* key : {"alt", "Right", "Down", "Return"})
        ASSERT_TRUE(ws.display.Key(key)) << key;
    const QString company = ws.display.WaitForWindow("^Организация$", kDeadlineMs);
    ASSERT_FALSE(company.isEmpty());
    ASSERT_TRUE(ws.display.Focus(company));
    // Name, full name, taxpayer number, registration number, phone: in the order of the fields.
    ASSERT_TRUE(ws.display.Key("ctrl+a"));
    ASSERT_TRUE(ws.display.Type("  " + kCompanyName + "  ", 20));
    for (const QString& text :
         {QString(), QString("7701000001"), QString("1027700132195"), QString("+7 495 0000000")}) {
        ASSERT_TRUE(ws.display.Key("Tab"));
        ASSERT_TRUE(ws.display.Key("ctrl+a"));
        if (!text.isEmpty()) {
            ASSERT_TRUE(ws.display.Type(text, 20));
        }
    }
    ws.Picture(company, "company-typed.png");
    ASSERT_TRUE(ws.display.Key("Return")); // "ОК"
    ASSERT_TRUE(ws.display.WaitForNoWindow("^Организация$", kDeadlineMs));

    // "Контрагенты" is the fourth item, after "Товары" and "Пользователи".
    ASSERT_TRUE(ws.display.Focus(screen));
    for (const char* key : {"alt", "Right", "Down", "Down", "Down", "Down", "Return"})
        ASSERT_TRUE(ws.display.Key(key)) << key;
    const QString suppliers = ws.display.WaitForWindow("^Контрагенты$", kDeadlineMs);
    ASSERT_FALSE(suppliers.isEmpty());
    ASSERT_TRUE(ws.display.Focus(suppliers));

    // Insert adds. The editor starts on "поставщик": Space checks it; two tabs reach the full
    // name, two more the taxpayer number; Enter saves.
    ASSERT_TRUE(ws.display.Key("Insert"));
    const QString editor = ws.display.WaitForWindow("^Контрагент. Новый$", kDeadlineMs);
    ASSERT_FALSE(editor.isEmpty());
    ASSERT_TRUE(ws.display.Focus(editor));
    for (const char* key : {"space", "Tab", "Tab"})
        ASSERT_TRUE(ws.display.Key(key)) << key;
    ASSERT_TRUE(ws.display.Type(kSupplierName, 20));
    for (const char* key : {"Tab", "Tab"})
        ASSERT_TRUE(ws.display.Key(key)) << key;
    ASSERT_TRUE(ws.display.Type("7702000002", 20));
    ws.Picture(editor, "supplier-new.png");
    ASSERT_TRUE(ws.display.Key("Return"));
    ASSERT_TRUE(ws.display.WaitForNoWindow("^Контрагент. Новый$", kDeadlineMs));
    ws.Picture(suppliers, "suppliers.png");
    ASSERT_TRUE(ws.display.Focus(suppliers));
    ASSERT_TRUE(ws.display.Key("Escape"));
    ASSERT_TRUE(ws.display.WaitForNoWindow("^Контрагенты$", kDeadlineMs));
    EXPECT_TRUE(ws.StopBySignal());

    ws.PrepareDatabase([&](db::TDataModule1& module) {
        const db::CompanyInfo info = db::ReadCompanyInfo(module.Main());
        EXPECT_EQ(info.name, kCompanyName);
        EXPECT_EQ(info.inn, "7701000001");
        EXPECT_EQ(info.ogrn, "1027700132195");
        EXPECT_EQ(info.phone, "+7 495 0000000");
        db::SupplierFilter f;
        f.suppliers = true;
        f.name = kSupplierName;
        const auto found = db::ListSuppliers(module.Main(), f);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].nameFull, kSupplierName);
        EXPECT_EQ(found[0].inn, "7702000002");
        EXPECT_TRUE(found[0].supplier);
        EXPECT_FALSE(found[0].buyer);
        EXPECT_TRUE(found[0].active);
    });
}
