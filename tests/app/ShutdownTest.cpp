/*
 * Tests for the sales screen's closing question, its clock and its layout, run on
 * SalesScreenFixture. Each test gets the screen from ShowScreen and checks what the fixture
 * records. ScriptedResponder supplies the message-box answers in the order they are expected and
 * keeps every box shown. The fixture's terminateCalls and beforeTerminateCalls counters show
 * whether the program really ended.
 */
#include "SalesScreenFixture.h"

#include <QRegularExpression>

using namespace orkal;
using orkal::platform::MessageButton;
using orkal::platform::MessageKind;
using orkal::testing::SalesScreenFixture;
using orkal::testing::ScriptedResponder;

class ShutdownQuestion : public SalesScreenFixture {};

TEST_F(ShutdownQuestion, NoKeepsEverythingYesEnds) {
    auto& s = ShowScreen();
    ScriptedResponder boxes;
    boxes.ExpectMessage(MessageButton::No);
    // Answering No to the menu's close item leaves both termination counters at zero and keeps the
    // screen visible.
    s.View().MAppClose->trigger();
    EXPECT_EQ(terminateCalls, 0);
    EXPECT_EQ(beforeTerminateCalls, 0);
    EXPECT_TRUE(s.isVisible());

    // Answering Yes through Shutdown runs the before-terminate step once and then the terminate
    // step once.
    boxes.ExpectMessage(MessageButton::Yes);
    s.Shutdown();
    EXPECT_EQ(beforeTerminateCalls, 1);
    EXPECT_EQ(terminateCalls, 1);

    // Each attempt produced its own box: a question with an empty caption, and text that keeps its
    // trailing blanks exactly as written.
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    for (const auto& box : boxes.Boxes()) {
        EXPECT_EQ(box.kind, MessageKind::Question);
        EXPECT_EQ(box.caption, "");
        EXPECT_EQ(box.text, "Вы желаете завершить работу с программой?     ");
    }
}

TEST_F(ShutdownQuestion, TitleBarCloseAsksTheSame) {
    auto& s = ShowScreen();
    ScriptedResponder boxes;
    boxes.ExpectMessage(MessageButton::No);
    // close() returns false because the No answer refuses the close event, and the question is the
    // same kShutdownQuestion constant.
    EXPECT_FALSE(s.close());
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(terminateCalls, 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, app::TfmReg::kShutdownQuestion);
}

TEST_F(ShutdownQuestion, ClockShowsDateThreeBlanksAndTime) {
    auto& s = ShowScreen();
    s.UpdateClock();
    // Two-digit day and month, a four-digit year, exactly three blanks, then hh:mm:ss with two
    // digits each.
    static const QRegularExpression format(R"(^\d{2}\.\d{2}\.\d{4}   \d{2}:\d{2}:\d{2}$)");
    EXPECT_TRUE(format.match(s.View().lblClock->text()).hasMatch())
        << s.View().lblClock->text().toStdString();
}

TEST_F(ShutdownQuestion, LayoutScalesWithTheWindow) {
    auto& s = ShowScreen();
    s.resize(800, 600);
    // At 800x600 the totals font is 20 points and the bottom panel is 150 high. At 1600x1200 they
    // are 40 and 300, and the right panel's maximum width is 440.
    s.LayoutSalesScreen();
    const int smallTotals = s.View().lblChekItogo->font().pointSize();
    const int smallBottom = s.View().bottomPanel->height();
    s.resize(1600, 1200);
    s.LayoutSalesScreen();
    EXPECT_EQ(s.View().lblChekItogo->font().pointSize(), 40);
    EXPECT_EQ(smallTotals, 20);
    EXPECT_EQ(s.View().bottomPanel->maximumHeight(), 300);
    EXPECT_EQ(smallBottom, 150);
    EXPECT_EQ(s.View().rightPanel->maximumWidth(), 440);
}
