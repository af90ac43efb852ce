#pragma once

#include <QString>

namespace orkal::kkt {

// What a register operation shows the cashier while it runs: the progress window, error boxes, a
// question, and the register's label on the sales screen. The sales screen supplies the real
// windows; tests record what would be shown.
class OperationScreen {
public:
    virtual ~OperationScreen() = default;
    // Shows the progress window with this caption and step text (or changes both when shown).
    virtual void ShowProgress(const QString& caption, const QString& text) = 0;
    virtual void SetProgressText(const QString& text) = 0;
    virtual bool ProgressShown() const = 0;
    // Closes the progress window and returns once it is closed.
    virtual void CloseProgress() = 0;
    // A modal error box with an empty caption.
    virtual void ShowError(const QString& text) = 0;
    // A question with Yes and No, No preselected; true for Yes.
    virtual bool AskYesNo(const QString& text) = 0;
    // The register's state on the sales screen (lblKKT).
    virtual void SetRegisterLabel(const QString& text) = 0;
};

// A driver session kept open by a marking-code check between operations. Operations that need the
// register take it over instead of opening their own, and give it back or end it afterwards.
class HeldSession {
public:
    virtual ~HeldSession() = default;
    virtual bool IsHeld() const = 0;
    // Stops the holding worker and waits (the screen stays alive) until it has ended; the link
    // state's session key is then the held one.
    virtual void TakeOver() = 0;
    // Starts holding again after a report.
    virtual void GiveBack() = 0;
    // The session will be ended by the operation: nothing holds it any more.
    virtual void Forget() = 0;
};

// For the time no marking check holds sessions.
class NoHeldSession final : public HeldSession {
public:
    bool IsHeld() const override { return false; }
    void TakeOver() override {}
    void GiveBack() override {}
    void Forget() override {}
};

} // namespace orkal::kkt
