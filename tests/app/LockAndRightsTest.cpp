/*
 * Tests locking the workplace on the sales screen and applying user rights to its menus and
 * panels. Locking comes from the Pause key, the menu item or LockWorkplace(); it empties the entry
 * line, shows the banner, disables the locked controls and menus, and lets only Delete and the
 * arrow keys act. UnlockFor hands the screen to a cashier, frees the banner and enables again
 * every control whose command was built; the position discount button then depends on the receipt
 * discount kind. The rights tests apply the service, cashier and administrator accounts with and
 * without a reachable database and database service.
 */
#include "SalesScreenFixture.h"
#include "app/GoodsGrid.h"

#include <QTableWidget>
#include <QTest>

using namespace orkal;
using orkal::testing::SalesScreenFixture;

// Empty subclass that gives the lock tests their own suite name over the shared fixture.
class WorkplaceLock : public SalesScreenFixture {};

TEST_F(WorkplaceLock, PauseLocksAndCashierChangeUnlocks) {
    auto& s = ShowScreen();
    // Something is typed into the entry line first so the test can see that locking empties it.
    s.View().lblVvod->setText("123");
    QTest::keyClick(s.View().GoodsGrid, Qt::Key_Pause);

    ASSERT_TRUE(core.state.IsWorkplaceLocked());
    EXPECT_TRUE(s.View().lblVvod->text().isEmpty());
    ASSERT_NE(s.LockBanner(), nullptr);
    EXPECT_TRUE(s.LockBanner()->isVisible());
    for (QWidget* w : s.View().LockedControls())
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QMenu* m : s.View().LockedMenus())
        EXPECT_FALSE(m->menuAction()->isEnabled()) << m->objectName().toStdString();
    EXPECT_FALSE(s.View().MWorkPlaceLock->isEnabled());

    // The cashier's name and INN end up in lblUser: the name as its text, the INN in the tooltip
    // after "ИНН" and two spaces.
    sale::CurrentCashier cashier;
    cashier.id = 5;
    cashier.name = "Иванова А.";
    cashier.inn = "771234567890";
    core.state.UnlockFor(cashier);
    EXPECT_FALSE(core.state.IsWorkplaceLocked());
    // The banner is only closed and freed once pending events have run, so they are processed
    // before it is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(s.LockBanner(), nullptr); // closed and freed
    // Unlocking gives back every control whose command exists.
    const QList<QPushButton*> unbuilt = s.View().UnbuiltButtons();
    for (QWidget* w : s.View().LockedControls())
        EXPECT_EQ(w->isEnabled(), !unbuilt.contains(w)) << w->objectName().toStdString();
    EXPECT_TRUE(s.View().MDocument->menuAction()->isEnabled());
    EXPECT_EQ(s.View().lblUser->text(), "Иванова А.");
    EXPECT_EQ(s.View().lblUser->toolTip(), "ИНН  771234567890");
}

TEST_F(WorkplaceLock, MenuItemLocksToo) {
    auto& s = ShowScreen();
    s.View().MWorkPlaceLock->trigger();
    EXPECT_TRUE(core.state.IsWorkplaceLocked());
}

TEST_F(WorkplaceLock, WhileLockedOnlyDeleteAndArrowsWork) {
    auto& s = ShowScreen();
    app::TGoodsGrid* grid = s.View().GoodsGrid;
    // Three positions give arrow keys a list to wrap round in; grid row 0 is made current before
    // locking.
    for (const char* id : {"1", "2", "3"}) {
        sale::NewPosition p;
        p.goodId = id;
        p.name = "Товар";
        p.price = "1.00";
        s.Receipt().Model().AddPosition(p);
    }
    grid->setCurrentCell(0, 2);
    s.LockWorkplace();

    // While locked, Delete empties the entry line.
    s.View().lblVvod->setText("55");
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_TRUE(s.View().lblVvod->text().isEmpty());

    QTest::keyClick(grid, Qt::Key_Up); // from the first row to the last
    EXPECT_EQ(grid->currentRow(), 2);
    QTest::keyClick(grid, Qt::Key_Down); // and round again
    EXPECT_EQ(grid->currentRow(), 0);

    // Any other key command is swallowed before a control sees it.
    s.View().edFPD->setVisible(true);
    s.View().edFPD->setEnabled(true);
    s.View().edFPD->setFocus();
    QTest::keyClicks(s.View().edFPD, "12");
    EXPECT_TRUE(s.View().edFPD->text().isEmpty());
}

// Each pass locks, sets the receipt discount and unlocks, because the buttons are set anew on
// unlocking; for both kinds "P" and "S" the position discount button stays off, and kind "N" with
// no value turns it on again.
TEST_F(WorkplaceLock, PositionDiscountButtonFollowsTheReceiptDiscountKind) {
    auto& s = ShowScreen();
    for (const char* kind : {"P", "S"}) {
        s.LockWorkplace();
        core.receipt.SetReceiptDiscount(kind, "5");
        core.state.UnlockFor({});
        EXPECT_FALSE(s.View().btnPosDiscount->isEnabled()) << kind;
        EXPECT_TRUE(s.View().btnCheckDiscount->isEnabled()) << kind;
    }
    s.LockWorkplace();
    core.receipt.SetReceiptDiscount("N", "");
    core.state.UnlockFor({});
    EXPECT_TRUE(s.View().btnPosDiscount->isEnabled());
}

TEST(LockBanner, AlternatesRussianAndEnglish) {
    QWidget owner;
    // The banner has the owner as its parent but is deleted by hand before the owner goes; each
    // Tick swaps between the Russian text at 22 points and the English text at 30.
    auto* banner = new app::TfmLockedMessage(&owner, &owner);
    EXPECT_EQ(banner->Text(), "РАБОЧЕЕ МЕСТО ЗАБЛОКИРОВАНО");
    EXPECT_EQ(banner->FontSize(), 22);
    banner->Tick();
    EXPECT_EQ(banner->Text(), "WORKPLACE LOCKED");
    EXPECT_EQ(banner->FontSize(), 30);
    banner->Tick();
    EXPECT_EQ(banner->Text(), "РАБОЧЕЕ МЕСТО ЗАБЛОКИРОВАНО");
    delete banner;
}

class UserRights : public SalesScreenFixture {};

// The service account disables every sale panel and, in the database menu, leaves only MUsersDB
// enabled; separators are skipped.
TEST_F(UserRights, ServiceAccountWithConnectedDatabase) {
    auto& s = ShowScreen();
    s.ApplyUserRights(sale::kServiceAccount);
    const auto& v = s.View();
    for (QFrame* p : v.SalePanels())
        EXPECT_FALSE(p->isEnabled()) << p->objectName().toStdString();
    EXPECT_TRUE(v.MDataBase->menuAction()->isVisible());
    for (QAction* a : v.MDataBase->actions()) {
        if (!a->isSeparator()) {
            EXPECT_EQ(a->isEnabled(), a == v.MUsersDB) << a->objectName().toStdString();
        }
    }
    for (QMenu* m : {v.MReports, v.MService, v.MDocument, v.M_KKT})
        EXPECT_FALSE(m->menuAction()->isEnabled()) << m->objectName().toStdString();
    EXPECT_FALSE(v.MReAuthor->isEnabled());
    EXPECT_FALSE(v.MWorkPlaceLock->isEnabled());
    // The three lookup buttons are enabled in every mode (usable again once their panel is).
    for (QPushButton* b : {v.btnBarcode, v.btnCode, v.btnFindName})
        EXPECT_FALSE(b->testAttribute(Qt::WA_ForceDisabled)) << b->objectName().toStdString();
}

TEST_F(UserRights, ServiceAccountWithoutDatabase) {
    // With the connection dropped and pointed at a file that does not exist, the database menu
    // still shows but its users item is off.
    module->DisconnectAll();
    module->Main().SetParams({tmp.File("gone/none.fdb"), "SYSDBA", "", 8192});
    auto& s = ShowScreen();
    s.ApplyUserRights(sale::kServiceAccount);
    EXPECT_TRUE(s.View().MDataBase->menuAction()->isVisible());
    EXPECT_FALSE(s.View().MUsersDB->isEnabled());
}

TEST_F(UserRights, ServiceAccountWithoutDatabaseService) {
    // With no database service, the database menu and the price tag item are hidden instead.
    env.firebirdServiceExists = [] { return false; };
    auto& s = ShowScreen();
    s.ApplyUserRights(sale::kServiceAccount);
    EXPECT_FALSE(s.View().MDataBase->menuAction()->isVisible());
    EXPECT_FALSE(s.View().MPriceTagPrint->isVisible());
}

// The same screen gets cashier rights and then administrator rights; the second call shows again
// and enables what the first one hid or disabled.
TEST_F(UserRights, CashierAndAdministrator) {
    auto& s = ShowScreen();
    s.ApplyUserRights(sale::kCashier);
    EXPECT_FALSE(s.View().MDataBase->menuAction()->isVisible());
    EXPECT_FALSE(s.View().MOptions->isEnabled());
    EXPECT_FALSE(s.View().MPriceTagPrint->isEnabled());
    s.ApplyUserRights(sale::kAdministrator);
    EXPECT_TRUE(s.View().MDataBase->menuAction()->isVisible());
    EXPECT_TRUE(s.View().MOptions->isEnabled());
    EXPECT_TRUE(s.View().MPriceTagPrint->isEnabled());
}
