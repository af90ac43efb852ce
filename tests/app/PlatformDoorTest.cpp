// The message-box door, which every dialog flow relies on.
#include "platform/MessageBoxes.h"

#include <gtest/gtest.h>

using namespace orkal::platform;

namespace {

class RecordingResponder final : public MessageResponder {
public:
    MessageButton ShowMessage(const MessageRequest& request) override {
        last = request;
        return answer;
    }
    int RunModal(QDialog&) override { return 0; }
    MessageRequest last;
    MessageButton answer = MessageButton::Yes;
};

} // namespace

TEST(MessageDoor, QuestionsOfferYesAndNoWithNoPreselected) {
    RecordingResponder responder;
    SetMessageResponder(&responder);
    EXPECT_TRUE(AskYesNo("Удалить?"));
    EXPECT_EQ(responder.last.kind, MessageKind::Question);
    EXPECT_EQ(responder.last.buttons, MessageButton::Yes | MessageButton::No);
    EXPECT_EQ(responder.last.defaultButton, MessageButton::No);
    EXPECT_EQ(responder.last.caption, "");
    responder.answer = MessageButton::None; // a box closed without an answer is no Yes
    EXPECT_FALSE(AskYesNo("Удалить?"));

    ShowError(" Ошибка \r\n");
    EXPECT_EQ(responder.last.kind, MessageKind::Error);
    EXPECT_EQ(responder.last.text, " Ошибка \r\n"); // texts travel untouched
    SetMessageResponder(nullptr);
}

TEST(MessageDoor, DisplayTextTurnsEveryLineBreakFormIntoOne) {
    EXPECT_EQ(DisplayText("a\r\nb\n\rc\rd\ne"), "a\nb\nc\nd\ne");
    EXPECT_EQ(DisplayText("  \r\n\r\n  "), "  \n\n  ");
}
