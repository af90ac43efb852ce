#pragma once

#include "platform/MessageBoxes.h"

#include <QString>
#include <deque>
#include <functional>
#include <vector>

namespace orkal::testing {

// Answers message boxes and modal dialogs from a script and records every box shown.
// A box or dialog that the script did not expect fails the running test.
class ScriptedResponder final : public platform::MessageResponder {
public:
    struct Box {
        platform::MessageKind kind;
        QString caption;
        QString text;
    };
    using DialogScript = std::function<int(QDialog&)>;

    ScriptedResponder();           // installs itself
    ~ScriptedResponder() override; // restores the previous responder; fails on unused answers

    void ExpectMessage(platform::MessageButton answer);
    void ExpectDialog(DialogScript script);

    const std::vector<Box>& Boxes() const { return m_boxes; }
    void ClearRecord() { m_boxes.clear(); }

    platform::MessageButton ShowMessage(const platform::MessageRequest& request) override;
    int RunModal(QDialog& dialog) override;

private:
    platform::MessageResponder* m_previous = nullptr;
    std::deque<platform::MessageButton> m_answers;
    std::deque<DialogScript> m_dialogs;
    std::vector<Box> m_boxes;
};

} // namespace orkal::testing
