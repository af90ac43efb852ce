#pragma once

#include "register/MarkCodeCheck.h"

#include <QRegularExpression>
#include <QStringList>
#include <deque>
#include <functional>

namespace orkal::testing {

// What a marking-code check would have shown, in order: "progress:TEXT", "close", "error:TEXT",
// "warning:TEXT", "ask:TEXT", "restore", "disableSettling". Questions are answered from a queue;
// one the queue has no answer for is answered No and counted.
class RecordingMarkScreen final : public kkt::MarkCheckScreen {
public:
    QStringList events;
    std::deque<bool> answers;
    int unexpectedQuestions = 0;
    bool boxWhileProgressShown = false; // every box comes after the progress window closed
    std::function<void()> whileAsking;  // runs while a question is open, before it is answered

    QStringList Of(const QString& kind) const {
        return events.filter(QRegularExpression("^" + kind + ":")).replaceInStrings(kind + ":", "");
    }
    QStringList Boxes() const { return events.filter(QRegularExpression("^(error|warning|ask):")); }

    void ShowCheckProgress(const QString& text) override {
        events << "progress:" + text;
        m_shown = true;
    }
    void CloseCheckProgress() override {
        if (m_shown)
            events << "close";
        m_shown = false;
    }
    void ShowError(const QString& text) override { Box("error:" + text); }
    void ShowWarning(const QString& text) override { Box("warning:" + text); }
    bool AskToSell(const QString& text) override {
        Box("ask:" + text);
        if (whileAsking)
            whileAsking();
        if (answers.empty()) {
            ++unexpectedQuestions;
            return false;
        }
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void RestoreMarkingStatus() override { events << "restore"; }
    void DisableSettling() override { events << "disableSettling"; }

private:
    void Box(const QString& event) {
        events << event;
        boxWhileProgressShown |= m_shown;
    }
    bool m_shown = false;
};

} // namespace orkal::testing
