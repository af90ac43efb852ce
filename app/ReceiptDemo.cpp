// Starts the workstation as the program does and fills the open receipt with a dozen demo
// positions, one of them discounted, so that the sales screen can be looked at and pictured.
// Used by scripts/screenshot.sh; the cashier's program never fills a receipt by itself.
// ORKAL_DEMO_DIALOG=count or discount also shows the count or the discount input.
#include "app/AppStartup.h"
#include "app/Registration_Mode.h"
#include "app/uCountInput.h"
#include "app/uDiscountInput.h"

#include <QApplication>
#include <QFrame>

namespace {

void FillDemoReceipt(orkal::sale::ReceiptModel& receipt) {
    struct Demo {
        const char* id;
        const char* kind;
        const char* name;
        const char* price;
        const char* quantity;
    };
    const Demo goods[] = {
        {"1001", "P", "Молоко пастеризованное 3,2% 930 мл", "89.90", "2"},
        {"1002", "P", "Хлеб Бородинский нарезка 400 г", "54.50", "1"},
        {"1003", "W", "Сыр Российский весовой", "749.00", "0.356"},
        {"1004", "P", "Кефир 1% 900 г", "76.40", "1"},
        {"1005", "P", "Яйцо куриное С1, 10 шт.", "112.00", "1"},
        {"1006", "W", "Яблоки Гренни Смит", "159.90", "1.245"},
        {"1007", "P", "Масло сливочное 82,5% 180 г", "189.99", "2"},
        {"1008", "P", "Чай черный байховый листовой 100 г", "134.00", "1"},
        {"1009", "P", "Сахар-песок 1 кг", "79.90", "3"},
        {"1010", "P", "Шоколад молочный с цельным фундуком и изюмом, 200 г", "239.00", "1"},
        {"1011", "P", "Вода минеральная газированная 1,5 л", "64.90", "6"},
        {"", "", "", "350.00", "1"}, // a free-price position
    };
    for (const Demo& g : goods) {
        orkal::sale::NewPosition p;
        p.goodId = g.id;
        p.kind = g.kind;
        p.name = g.name;
        p.price = g.price;
        p.quantity = g.quantity;
        p.objectKind = "Т";
        p.country = "643";
        p.fractional = QString(g.kind) == "W" ? "1" : "0";
        receipt.AddPosition(p);
    }
    receipt.SetPositionDiscount(7, "P", "10");
    receipt.RecalculateReceipt();
    receipt.SetCurrentRow(7);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("orkal");
    orkal::app::Workstation workstation;
    if (workstation.Start() != orkal::app::Workstation::StartResult::Run)
        return 1;
    // As after a cashier's login, which is not built yet: the sale controls are usable.
    orkal::app::TfmReg* screen = workstation.SalesScreen();
    orkal::sale::CurrentCashier cashier;
    cashier.id = 1;
    cashier.name = "  Петрова Анна  ";
    screen->State().SetCashier(cashier);
    for (QFrame* panel : screen->View().SalePanels())
        panel->setEnabled(true);
    screen->ApplyUserRights(orkal::sale::kCashier);
    FillDemoReceipt(screen->Receipt().Model());
    // ORKAL_DEMO_DIALOG=count or discount shows that dialog over the screen as well.
    const QString dialog = qEnvironmentVariable("ORKAL_DEMO_DIALOG");
    if (dialog == "count") {
        screen->Receipt().CountInput().SetMode(orkal::app::TfmCountInput::kQuantity);
        screen->Receipt().CountInput().show();
    } else if (dialog == "discount") {
        screen->Receipt().DiscountInput().SetMode(orkal::sale::DiscountMode::Position);
        screen->Receipt().DiscountInput().show();
    }
    return app.exec();
}
