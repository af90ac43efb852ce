#include "support/ScriptedResponder.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace orkal::testing {

ScriptedResponder::ScriptedResponder() {
    m_previous = platform::SetMessageResponder(this);
}

ScriptedResponder::~ScriptedResponder() {
    platform::SetMessageResponder(m_previous);
    EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " scripted message answer(s) were never asked for";
    EXPECT_TRUE(m_dialogs.empty()) << m_dialogs.size() << " scripted dialog(s) were never run";
}

void ScriptedResponder::ExpectMessage(platform::MessageButton answer) {
    m_answers.push_back(answer);
}

void ScriptedResponder::ExpectDialog(DialogScript script) {
    m_dialogs.push_back(std::move(script));
}

platform::MessageButton ScriptedResponder::ShowMessage(const platform::MessageRequest& request) {
    m_boxes.push_back({request.kind, request.caption, request.text});
    if (m_answers.empty()) {
        ADD_FAILURE() << "Unexpected message box: " << request.text.toStdString();
        return platform::MessageButton::None;
    }
    const auto answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

int ScriptedResponder::RunModal(QDialog& dialog) {
    if (m_dialogs.empty()) {
        ADD_FAILURE() << "Unexpected modal dialog: " << dialog.metaObject()->className();
        return QDialog::Rejected;
    }
    auto script = std::move(m_dialogs.front());
    m_dialogs.pop_front();
    return script(dialog);
}

} // namespace orkal::testing
