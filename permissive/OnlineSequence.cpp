/*
 * Runs one unit's permissive check from start to end through the service and the screen callbacks.
 * The order is: the online request, its outcome, then for a missing answer the plan and possibly
 * the local module. The unit's requisite is set only on the two paths that allow the sale. Every
 * other path either returns DropScan or lets the unit go on with its requisite left empty.
 */
#include "permissive/OnlineSequence.h"

#include "net/HttpExchangeLog.h"

namespace orkal::permissive {

namespace {

// Maps the local module's panel colours to the names PanelLook uses. Red, and any value outside
// the switch, gives "red".
QString ColourName(net::PanelColour colour) {
    switch (colour) {
    case net::PanelColour::Blue:
        return "blue";
    case net::PanelColour::Green:
        return "green";
    case net::PanelColour::Red:
        break;
    }
    return "red";
}

} // namespace

sale::OnlineStep RunOnlineCheck(PermissiveService& service, CheckPath path, const db::CatalogueRecord& good,
                                sale::ScannedUnit& unit, const marking::MarkTypeSet& offlineTypes,
                                const CheckScreen& screen) {
    using Step = OnlineOutcome::Step;
    // Cleared first, so a unit that is dropped, or let through without an answer, carries no
    // requisite from an earlier check.
    unit.permissive.clear();
    screen.showPanel(CheckingPanel(path));
    // Returns only on an answer, a time-out or a final error. The service waits on flags while the
    // event loop turns, so the checking panel shown above can paint.
    const OnlineCheck check =
        service.CheckCodeOnline(unit.escapedCode, {good.markType, unit.packUnits, unit.unitPrice});
    const OnlineOutcome outcome = OutcomeOf(path, check);
    if (outcome.panel)
        screen.showPanel(*outcome.panel);
    else
        screen.restorePanel();
    if (outcome.writeLog)
        service.WriteLog();

    if (outcome.step == Step::GoOn) {
        unit.permissive = check.verdict.requisite;
        if (path == CheckPath::EntryLine)
            screen.restorePanel();
        return sale::OnlineStep::GoOn;
    }
    if (outcome.step == Step::Dropped) {
        if (!outcome.message.isEmpty())
            screen.showError(outcome.caption, outcome.message);
        if (path == CheckPath::EntryLine)
            screen.restorePanel();
        return sale::OnlineStep::DropScan;
    }

    // Reached only for NoResult: a time-out, no usable answer, a busy server or no free host.
    const NoResultPlan plan =
        PlanForNoResult(path, offlineTypes.Contains(good.markType), service.Options().blockSaleByLimitTime);
    switch (plan.step) {
    case NoResultPlan::Step::GoOn:
        screen.restorePanel();
        return sale::OnlineStep::GoOn;
    case NoResultPlan::Step::Refuse:
        // The refusal note is added before the log is written, so the day file records why the
        // unit was refused.
        service.Log().Add({QString(), QString::fromUtf8(kBlockedForNoAnswerNote), QString()});
        service.WriteLog();
        screen.showError({}, plan.message);
        screen.restorePanel();
        return sale::OnlineStep::DropScan;
    case NoResultPlan::Step::Offline:
        break;
    }
    // The cashier is warned first. The module then paints the panel through the callback below.
    screen.showWarning(plan.message);
    screen.restorePanel();
    const net::OfflineCheckResult offline =
        service.CheckCodeOffline(unit.formattedCode, [&screen](const QString& text, net::PanelColour colour) {
            screen.showPanel({text, ColourName(colour)});
        });
    // An allowed unit keeps the module's last panel look. A refused unit has the failed exchange
    // written and the mode's panel restored.
    if (offline.allowed) {
        unit.permissive = offline.requisite;
        return sale::OnlineStep::GoOn;
    }
    service.WriteLog();
    screen.showError({}, offline.text);
    screen.restorePanel();
    return sale::OnlineStep::DropScan;
}

} // namespace orkal::permissive
