#pragma once

#include "register/DriverRequests.h"
#include "register/RegisterCore.h"

#include <QString>

namespace orkal::kkt {

struct MarkCheckInput {
    QString formattedCode; // with its group separators (char 29)
    int unit = 0;          // the good's unit code: 0 pieces, 11 kilogram, 41 litre
    QString weight;        // weight or volume, decimal with a point ("0.450"), for 11 and 41
    int numerator = 0;     // part of a pack; 0 and 0 when the whole pack is sold
    int denominator = 0;
    int operationType = 1; // 1 sale, 2 return of sale, 3 expense, 4 return of expense
};

struct MarkCheckResult {
    bool accepted = false;  // the driver accepted the code: the unit may be added
    int plannedStatus = 0;  // MarkPlannedStatus
    int checkResultRaw = 0; // MarkCheckResultRaw (tag 2106)
};

// What the check shows: the progress window "Проверка КМ", boxes and the sales screen's bits.
class MarkCheckScreen {
public:
    virtual ~MarkCheckScreen() = default;
    virtual void ShowCheckProgress(const QString& text) = 0; // shows or re-texts the window
    virtual void CloseCheckProgress() = 0;                   // nothing when it is not shown
    virtual void ShowError(const QString& text) = 0;         // empty caption, error icon
    virtual void ShowWarning(const QString& text) = 0;       // empty caption, warning icon
    // Yes/No/Cancel, No preselected, question icon, empty caption; true only for Yes.
    virtual bool AskToSell(const QString& text) = 0;
    virtual void RestoreMarkingStatus() = 0; // the status panel shows the permissive mode again
    // The session ended with the codes accepted earlier in it: "РАСЧЕТ" goes off when the receipt
    // still has marked positions (the screen knows its receipt and decides).
    virtual void DisableSettling() = 0;
};

// The longest wait for the marking system's verdict. The window's stop button is kept disabled
// while the check runs, so without a limit a verdict that never comes would hold the till for
// ever; when it passes, the check ends as a stop by the cashier would.
inline constexpr int kOnlineVerdictDeadlineMs = 60000;

struct MarkCheckTimings {
    int onlineDeadlineMs = kOnlineVerdictDeadlineMs;
    int holdIntervalMs = 1000;    // between the keep-alive requests of a held session
    int checkPollIntervalMs = 10; // between the rounds of the wait for the verdict
};

// Checks the code of the unit about to be added in the fiscal storage and, when the register is
// online, by the marking system, asks the cashier where the verdict leaves a choice, and tells the
// driver whether the code is accepted. An accepted code leaves its session open and held for the
// receipt; a session held by codes accepted earlier is used instead of a new one. Every box is
// shown here; the result only says whether the unit may be added.
MarkCheckResult CheckMarkCodeInRegister(RegisterCore& core, MarkCheckScreen& screen,
                                        const MarkCheckInput& input, const request::DriverLogOption& log,
                                        const MarkCheckTimings& timings = {});

} // namespace orkal::kkt
