#pragma once

#include "register/OperationScreen.h"

#include <QRegularExpression>
#include <QStringList>
#include <deque>

namespace orkal::testing {

// What a register operation would have shown, in order: "progress:CAPTION|TEXT", "text:TEXT",
// "close", "error:TEXT", "ask:TEXT", "label:TEXT". Questions are answered from a queue; an
// unexpected one is answered No and recorded.
class RecordingScreen final : public kkt::OperationScreen {
public:
    QStringList events;
    std::deque<bool> answers;

    QStringList Errors() const {
        return events.filter(QRegularExpression("^error:")).replaceInStrings("error:", "");
    }

    void ShowProgress(const QString& caption, const QString& text) override {
        events << "progress:" + caption + "|" + text;
        m_shown = true;
    }
    void SetProgressText(const QString& text) override { events << "text:" + text; }
    bool ProgressShown() const override { return m_shown; }
    void CloseProgress() override {
        events << "close";
        m_shown = false;
    }
    void ShowError(const QString& text) override {
        events << "error:" + text;
        errorWhileProgressShown |= m_shown;
    }
    bool AskYesNo(const QString& text) override {
        events << "ask:" + text;
        if (answers.empty())
            return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void SetRegisterLabel(const QString& text) override { events << "label:" + text; }

    bool errorWhileProgressShown = false; // an error box must come after the progress window closed

private:
    bool m_shown = false;
};

} // namespace orkal::testing
