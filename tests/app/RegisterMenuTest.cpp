// The "ККТ" menu of a real sales screen: its items, and what it offers each time it opens.
#include "app/Registration_Mode.h"
#include "register/RegisterCore.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

using namespace orkal;

namespace {

// Builds a real TfmReg sales screen, shown at 1024x768, around a sale core and a register core
// reached through the environment.
class RegisterMenu : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be set before the screen is constructed, since the screen takes env.
        env.registerCore = &registerCore;
        screen = std::make_unique<app::TfmReg>(env, core);
        screen->resize(1024, 768);
        screen->show();
    }
    void TearDown() override { menu()->hide(); }

    QMenu* menu() const { return screen->View().M_KKT; }
    // Finds an action by objectName. On a miss it records a failure and returns one shared dummy
    // action, so the caller never dereferences null and the test goes on.
    QAction* item(const char* name) const {
        for (QAction* a : menu()->actions())
            if (a->objectName() == name)
                return a;
        ADD_FAILURE() << "no menu item " << name;
        static QAction none;
        return &none;
    }
    // Hiding first makes each popup a fresh opening, which is when the menu reapplies its state.
    void Open() {
        menu()->hide();
        menu()->popup(screen->mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(menu()->isVisible());
    }
    void AddPosition() {
        sale::NewPosition p;
        p.goodId = "1";
        p.kind = "P";
        p.name = "Товар";
        p.price = "10.00";
        core.receipt.AddPosition(p);
        ASSERT_TRUE(core.receipt.HasPositions());
    }

    app::SalesScreenEnvironment env;
    sale::SaleCore core;
    std::unique_ptr<app::TfmReg> screen;
    kkt::RegisterCore registerCore;
};

// Captions are compared exactly, including the padded title and the trailing space of "Открыть
// смену ".
TEST_F(RegisterMenu, HoldsItsItemsWithTheirCaptions) {
    const std::pair<const char*, const char*> items[] = {
        {"M_KKT_ON", "Подключение ККТ"},    {"M_OpenSession", "Открыть смену "}, {"Z1", "Закрыть смену"},
        {"X1", "X-отчет суточный"},         {"MIncome", "Внесение в кассу"},     {"MFindCheck", "Найти чек"},
        {"MDriverInfo", "Версия драйвера"},
    };
    EXPECT_EQ(menu()->title(), "   ККТ   ");
    for (const auto& [name, caption] : items)
        EXPECT_EQ(item(name)->text(), QString(caption)) << name;
    // Never offered, even before the menu first opens.
    EXPECT_FALSE(item("MIncome")->isVisible());
    EXPECT_FALSE(item("MIncome")->isEnabled());
}

// State carries between steps. The position added in step 2 is still there in step 3, so all
// register items stay off even with the link gone. Step 4 clears it while connected, and
// everything is offered again.
TEST_F(RegisterMenu, EachOpeningAppliesTheReceiptAndLinkState) {
    struct Step {
        bool addPosition, clearReceipt, connected;
        bool connect, xReport, shifts;
    };
    const Step steps[] = {
        {false, false, false, true, false, false}, // start: only connecting
        {false, false, true, true, true, true},    // connected meanwhile
        {true, false, true, false, false, false},  // one position: nothing touches the register
        {false, false, false, false, false, false},
        {false, true, true, true, true, true}, // receipt emptied again
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(i);
        if (s.addPosition)
            AddPosition();
        if (s.clearReceipt)
            core.receipt.ClearReceipt();
        registerCore.state.registerConnected = s.connected;
        Open();
        EXPECT_EQ(item("M_KKT_ON")->isEnabled(), s.connect);
        EXPECT_TRUE(item("X1")->isVisible());
        EXPECT_EQ(item("X1")->isEnabled(), s.xReport);
        EXPECT_EQ(item("M_OpenSession")->isEnabled(), s.shifts);
        EXPECT_EQ(item("Z1")->isEnabled(), s.shifts);
        EXPECT_FALSE(item("MIncome")->isVisible());
        EXPECT_FALSE(item("MIncome")->isEnabled());
        EXPECT_TRUE(item("MFindCheck")->isEnabled()); // no rule of its own: always offered
    }
}

// Visibility and enablement set by hand do not survive an opening: MIncome goes hidden and
// disabled again, and X1 shows again.
TEST_F(RegisterMenu, HiddenIncomeItemComesBackHiddenAtEachOpening) {
    item("MIncome")->setVisible(true);
    item("MIncome")->setEnabled(true);
    item("X1")->setVisible(false);
    Open();
    EXPECT_FALSE(item("MIncome")->isVisible());
    EXPECT_FALSE(item("MIncome")->isEnabled());
    EXPECT_TRUE(item("X1")->isVisible());
}

} // namespace
