// The part-of-pack question driven by keys: what it shows, what its fields take, the checks of OK
// in their order, the whole pack and cancelling.
#include "marking/uQueryFractionalCount.h"
#include "sale/PartOfPack.h"
#include "support/ScriptedResponder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace orkal;
using marking::TfmQueryFractionalCount;
using orkal::testing::ScriptedResponder;
using platform::MessageButton;
using platform::MessageKind;
using sale::PartOfPack;

// Lets gtest print a QString as quoted UTF-8 in failure messages. It is defined at global scope,
// where lookup for QString finds it.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A reference dynamic_cast throws std::bad_cast if the dialog is of another class, which fails the
// test.
TfmQueryFractionalCount& Dialog(QDialog& d) {
    return dynamic_cast<TfmQueryFractionalCount&>(d);
}

// Return in a field acts as OK, which the tests use to trigger the checks.
void Enter(QWidget* w) {
    QTest::keyClick(w, Qt::Key_Return);
}

// The quotes and angle brackets in the name check that the label shows the text as it stands.
// Cancelling gives an empty optional.
std::optional<sale::PartialSale> Ask(int packCount) {
    return marking::AskPartOfPack(nullptr, "Сыр \"Российский\" <фасованный>", "[M] Молочная продукция",
                                  packCount);
}

class QueryFractionalCount : public ::testing::Test {
protected:
    // The responder plays the scripted dialog callback and message-box answers, and records every
    // box shown.
    ScriptedResponder door;
};

// Typing "3,x-" leaves "3", since the field keeps digits only. Enter then sells 3 of the 20 in the
// pack, with no message box.
TEST_F(QueryFractionalCount, ShowsTheGoodAndTheFullPackAndSellsThePartTyped) {
    door.ExpectDialog([&](QDialog& d) {
        TfmQueryFractionalCount& q = Dialog(d);
        d.show();
        EXPECT_EQ(d.findChild<QLabel*>("lblGoodName")->text(), "Сыр \"Российский\" <фасованный>");
        EXPECT_EQ(d.findChild<QLabel*>("lblMarkingName")->text(), "[M] Молочная продукция");
        EXPECT_EQ(d.findChild<QLabel*>("Label1")->text(), "Продать");
        EXPECT_EQ(d.findChild<QLabel*>("Label2")->text(), "Всего в упаковке");
        EXPECT_EQ(q.Wholly()->text(), "продаю всю упаковку");
        EXPECT_EQ(d.findChild<QPushButton*>("btnCancel")->text(), "ОТМЕНА");
        EXPECT_EQ(q.CountSold()->text(), "");
        EXPECT_EQ(q.TotalPack()->text(), "20");
        EXPECT_FALSE(q.Wholly()->isChecked());
        EXPECT_EQ(q.CountSold()->contextMenuPolicy(), Qt::NoContextMenu);
        EXPECT_EQ(q.TotalPack()->contextMenuPolicy(), Qt::NoContextMenu);

        QTest::keyClicks(q.CountSold(), "3,x-");
        EXPECT_EQ(q.CountSold()->text(), "3") << "digits only";
        Enter(q.CountSold());
        return d.result();
    });
    const auto part = Ask(20);
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(part->numerator, 3);
    EXPECT_EQ(part->denominator, 20);
    EXPECT_TRUE(door.Boxes().empty());
}

// The total starts at "20", so typing stops after four more digits, at six. A paste containing a
// letter is dropped whole, and a seven-digit paste keeps its first six. Escape cancels.
TEST_F(QueryFractionalCount, FieldsTakeSixDigitsWhetherTypedOrPasted) {
    door.ExpectDialog([&](QDialog& d) {
        TfmQueryFractionalCount& q = Dialog(d);
        d.show();
        QTest::keyClicks(q.TotalPack(), "12345678");
        EXPECT_EQ(q.TotalPack()->text(), "201234") << "20 and four more digits";
        QTest::keyClick(q.TotalPack(), Qt::Key_Backspace);
        EXPECT_EQ(q.TotalPack()->text(), "20123");
        QApplication::clipboard()->setText("7a");
        q.CountSold()->paste();
        EXPECT_EQ(q.CountSold()->text(), "") << "a paste with a letter is refused whole";
        QApplication::clipboard()->setText("1234567");
        q.CountSold()->paste();
        EXPECT_EQ(q.CountSold()->text(), "123456");
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    EXPECT_FALSE(Ask(20).has_value()) << "cancelled";
}

// One OK answer is scripted for each of the three failures. Since 1000000 has seven digits, the
// total starts empty. The checks then fire in order: nothing sold, no total, and 25 above 20.
// Typing 20 of 20 finally closes the dialog as the whole pack.
TEST_F(QueryFractionalCount, OkReportsTheFirstFailingCheckAndStaysOpen) {
    for (int i = 0; i < 3; ++i)
        door.ExpectMessage(MessageButton::Ok);
    door.ExpectDialog([&](QDialog& d) {
        TfmQueryFractionalCount& q = Dialog(d);
        d.show();
        EXPECT_EQ(q.TotalPack()->text(), "") << "a pack of a million does not fit six digits";
        q.OkButton()->click(); // nothing sold
        EXPECT_TRUE(d.isVisible());
        QTest::keyClicks(q.CountSold(), "25");
        Enter(q.CountSold()); // no total
        QTest::keyClicks(q.TotalPack(), "20");
        Enter(q.TotalPack()); // more than the pack
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(q.CountSold(), Qt::Key_Backspace);
        QTest::keyClick(q.CountSold(), Qt::Key_Backspace);
        QTest::keyClicks(q.CountSold(), "20");
        Enter(q.CountSold()); // all of it: the whole pack
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    const auto part = Ask(1000000);
    ASSERT_TRUE(part.has_value());
    EXPECT_FALSE(part->IsSet()) << "20 of 20 is the whole pack";
    ASSERT_EQ(door.Boxes().size(), 3u);
    const char* expected[] = {PartOfPack::kSoldMissing, PartOfPack::kTotalMissing,
                              PartOfPack::kSoldAboveTotal};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(door.Boxes()[i].kind, MessageKind::Error);
        EXPECT_EQ(door.Boxes()[i].caption, "");
        EXPECT_EQ(door.Boxes()[i].text, expected[i]) << i;
    }
}

// Checking Wholly disables both fields and their labels, and unchecking it enables them again. OK
// with Wholly checked returns no part, even though 3 was typed.
TEST_F(QueryFractionalCount, TheWholePackDisablesTheFieldsAndSellsNoPart) {
    door.ExpectDialog([&](QDialog& d) {
        TfmQueryFractionalCount& q = Dialog(d);
        d.show();
        QTest::keyClicks(q.CountSold(), "3");
        q.Wholly()->click();
        for (const char* name : {"memCountSold", "memTotalPack", "Label1", "Label2"})
            EXPECT_FALSE(d.findChild<QWidget*>(name)->isEnabled()) << name;
        q.Wholly()->click();
        EXPECT_TRUE(q.CountSold()->isEnabled());
        q.Wholly()->click();
        q.OkButton()->click();
        return d.result();
    });
    const auto part = Ask(20);
    ASSERT_TRUE(part.has_value());
    EXPECT_FALSE(part->IsSet());
}

// Each show resets the dialog: the sold field empty, the total back to the count from SetGood,
// Wholly unchecked, the fields enabled and no part set.
TEST_F(QueryFractionalCount, ShowingAgainStartsFromTheBeginning) {
    TfmQueryFractionalCount q;
    q.SetGood("Творог", "[M] Молочная продукция", 12);
    q.show();
    QTest::keyClicks(q.CountSold(), "5");
    q.TotalPack()->clear();
    q.Wholly()->click();
    q.hide();
    q.show();
    EXPECT_EQ(q.CountSold()->text(), "");
    EXPECT_EQ(q.TotalPack()->text(), "12");
    EXPECT_FALSE(q.Wholly()->isChecked());
    EXPECT_TRUE(q.CountSold()->isEnabled());
    EXPECT_FALSE(q.Part().IsSet());
}

} // namespace
