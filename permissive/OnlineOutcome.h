#pragma once

#include "permissive/PermissiveService.h"

#include <QString>
#include <optional>

namespace orkal::permissive {

// The status panel's look while a unit is checked.
struct PanelLook {
    QString text;
    QString colour; // "green", "red", "blue"
    bool bold = false;
    bool operator==(const PanelLook&) const = default;
};

// Where the unit came from: the scan dialog, or a code scanned into the sales screen's entry line.
enum class CheckPath { ScanDialog, EntryLine };

// What one result of the online check means for the cashier.
struct OnlineOutcome {
    enum class Step { GoOn, Dropped, NoResult };
    Step step = Step::Dropped;
    std::optional<PanelLook> panel; // none: the permissive mode's own state is shown again
    QString caption;                // of the error box
    QString message;                // empty: no box
    bool writeLog = false;
};

// The panel shown while the check runs.
PanelLook CheckingPanel(CheckPath path);

// The outcome of a result of CheckCodeOnline, by the path the unit came along.
OnlineOutcome OutcomeOf(CheckPath path, const OnlineCheck& check);

// What happens to a unit the online check gave no result for.
struct NoResultPlan {
    enum class Step { GoOn, Refuse, Offline };
    Step step = Step::GoOn;
    QString message; // the refusal (error) or the warning before the offline check
};
NoResultPlan PlanForNoResult(CheckPath path, bool offlineType, bool blockSaleByLimitTime);

// The note the log keeps of a sale refused for want of an answer.
extern const char* const kBlockedForNoAnswerNote;

} // namespace orkal::permissive
