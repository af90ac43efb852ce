// The sales screen's entry line fed from the keyboard and a keyboard-emulating scanner, told apart
// by the time between characters (the screen's clock is driven by the test).
#include "SalesScreenFixture.h"
#include "app/GoodsGrid.h"
#include "platform/KeyboardLayout.h"
#include "support/PollUntil.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace orkal;
using orkal::testing::PollUntil;
using platform::KeyboardLayout;

namespace {

class ScannerEntry : public orkal::testing::SalesScreenFixture {
protected:
    void SetUp() override {
        SalesScreenFixture::SetUp();
        env.keyClockMs = [this] { return nowMs; };
        env.scanned = [this](const QString& barcode) { scans.push_back(barcode); };
        platform::SetKeyboardLayoutReader([this] { return layout; });
    }
    void TearDown() override {
        platform::SetKeyboardLayoutReader({});
        SalesScreenFixture::TearDown();
    }

    // Types each character after `gapMs` of the screen's clock, as a person or a scanner does; a
    // key event with the character as its text, as the keyboard sends it under any layout.
    void TypeText(QWidget* target, const QString& text, std::int64_t gapMs) {
        for (QChar c : text) {
            nowMs += gapMs;
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    bool EntryLineShows(const QString& text) {
        return PollUntil(
            [&] {
                QCoreApplication::processEvents();
                return screen->View().lblVvod->text() == text;
            },
            std::chrono::seconds(5), std::chrono::milliseconds(5));
    }

    std::int64_t nowMs = 1'000'000;
    KeyboardLayout layout = KeyboardLayout::Latin;
    std::vector<QString> scans;
};

} // namespace

TEST_F(ScannerEntry, SlowTypingGoesToTheEntryLineAfterAPause) {
    auto& s = ShowScreen();
    QWidget* grid = s.View().GoodsGrid;
    TypeText(grid, "1", 0);
    nowMs += 150; // the pause by the screen's clock; Timer2 then sees it
    ASSERT_TRUE(EntryLineShows("1"));
    TypeText(grid, "2,", 0);
    nowMs += 150;
    ASSERT_TRUE(EntryLineShows("12."));
    TypeText(grid, "509", 0);
    nowMs += 150;
    ASSERT_TRUE(EntryLineShows("12.50")); // two digits after the point at most
    EXPECT_TRUE(s.View().lblVvodBegin->text().isEmpty());

    QTest::keyClick(grid, Qt::Key_Backspace);
    EXPECT_EQ(s.View().lblVvod->text(), "12.5");
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_TRUE(s.View().lblVvod->text().isEmpty());
    EXPECT_TRUE(scans.empty());
}

TEST_F(ScannerEntry, AFastBurstEndingWithEnterIsAScan) {
    auto& s = ShowScreen();
    struct Case {
        const char* name;
        KeyboardLayout layout;
        const char* typed;
        const char* barcode;
    } cases[] = {
        {"Latin layout", KeyboardLayout::Latin, "4600000000084", "4600000000084"},
        {"Russian layout, digits", KeyboardLayout::Cyrillic, "4600000000084", "4600000000084"},
        {"Russian layout, letters of the Latin keys", KeyboardLayout::Cyrillic, "01ЙЦу46", "01QWe46"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        layout = c.layout;
        s.View().lblVvod->clear();
        TypeText(s.View().GoodsGrid, QString::fromUtf8(c.typed), 10);
        nowMs += 10;
        QTest::keyClick(s.View().GoodsGrid, Qt::Key_Return);
        ASSERT_EQ(scans.size(), 1u);
        EXPECT_EQ(scans.front(), c.barcode);
        scans.clear();
        // The key timer stopped with the scan: nothing reaches the entry line later.
        EXPECT_FALSE(s.findChild<QTimer*>("Timer2")->isActive());
        nowMs += 1000;
        QCoreApplication::processEvents();
        EXPECT_TRUE(s.View().lblVvod->text().isEmpty());
        EXPECT_TRUE(s.View().lblVvodBeginEng->text().isEmpty());
    }
}

TEST_F(ScannerEntry, EnterNeverClicksTheFocusedButton) {
    auto& s = ShowScreen();
    QPushButton* button = s.View().btnBarcode;
    button->setAutoDefault(true); // a button that Enter would otherwise click
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    button->setFocus();
    QApplication::setActiveWindow(&s);

    // After a pause Enter is a plain Enter: no scan, and the button stays untouched.
    TypeText(button, "7", 0);
    nowMs += 150;
    ASSERT_TRUE(EntryLineShows("7"));
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(scans.empty());

    // Fast input ending with Enter on the button is a scan.
    TypeText(button, "2900000000017", 5);
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(scans.front(), "2900000000017");
    EXPECT_EQ(s.View().lblVvod->text(), "7");
}

TEST_F(ScannerEntry, TheReturnFieldKeepsItsCharacters) {
    auto& s = ShowScreen();
    QLineEdit* field = s.View().edFPD;
    field->setVisible(true);
    field->setEnabled(true);
    field->setFocus();
    QApplication::setActiveWindow(&s);
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClicks(field, "123");
    EXPECT_EQ(field->text(), "123");
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "12");
    EXPECT_TRUE(s.View().lblVvodBegin->text().isEmpty());
    EXPECT_FALSE(s.findChild<QTimer*>("Timer2")->isActive());
}

// A locked workplace takes a scan only as a cashier's card: a card unlocks in that cashier's name,
// anything else changes nothing, and the goods never hear of it.
TEST_F(ScannerEntry, ALockedScreenTakesAScanOnlyAsACashiersCard) {
    Exec("INSERT INTO USERS (USER_FIO, USER_POST, USER_PASSWORD, USER_BARCODE, USER_RIGHTS) VALUES (?, ?, ?, "
         "?, ?)",
         {"Петрова О.", "Старший кассир", "x", "2000000012345", "кассир"});
    auto& s = ShowScreen();
    QWidget* grid = s.View().GoodsGrid;
    s.LockWorkplace();
    ASSERT_TRUE(core.state.IsWorkplaceLocked());

    TypeText(grid, "4600000000084", 5);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(core.state.IsWorkplaceLocked()) << "a good's barcode is no card";

    TypeText(grid, "2000000012345", 5);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_FALSE(core.state.IsWorkplaceLocked());
    EXPECT_EQ(core.state.Cashier().name, "Петрова О.");
    EXPECT_EQ(s.View().Label4->text(), "  Старший кассир : ");
    EXPECT_TRUE(s.View().lblVvod->text().isEmpty());
    EXPECT_TRUE(scans.empty()) << "the goods never saw the scans";
}
