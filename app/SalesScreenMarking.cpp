/*
 * Adapts marking to the sales screen. The constructor gives the scan entry its dialogs and a
 * callback that checks a code in the register, then puts its own session hooks into the receipt
 * model in place of the core's default ones, which the destructor puts back. CheckScreen lets the
 * register's code check show its progress and boxes over the screen, restore the marking status
 * and block settling. Without a register core there is no CheckScreen, and CheckInRegister stops
 * before reaching it.
 */
#include "app/SalesScreenMarking.h"

#include "app/uCountInput.h"
#include "marking/MarkTypes.h"
#include "marking/uCountInputMarkGood.h"
#include "marking/uQueryFractionalCount.h"
#include "platform/EventLog.h"
#include "platform/MessageBoxes.h"
#include "register/uCodeValidationProcess.h"

#include <QTimer>

namespace orkal::app {

// The check's window and boxes, with the sales screen's status panel and "РАСЧЕТ".
class SalesScreenMarking::CheckScreen final : public kkt::CodeValidationScreen {
public:
    CheckScreen(SalesScreenMarking& owner, kkt::SessionFlags& flags)
        : CodeValidationScreen(flags, owner.m_screen), m_owner(owner) {}

    void RestoreMarkingStatus() override { m_owner.m_env.restoreMarkingStatus(); }
    // Losing the session matters only when the receipt already holds live marked units; with none,
    // settling stays open.
    void DisableSettling() override {
        // Only codes accepted earlier in the lost session make the receipt unprintable.
        if (!m_owner.m_core.markedUnits.Live().empty())
            m_owner.m_env.blockSettling();
    }

private:
    SalesScreenMarking& m_owner;
};

SalesScreenMarking::SalesScreenMarking(sale::SaleCore& core, Environment env, QWidget* screen)
    : QObject(screen), m_core(core), m_env(std::move(env)), m_screen(screen) {
    // Without a register core no check screen is made; CheckInRegister tests the same condition
    // before dereferencing it.
    if (m_env.registerCore)
        m_checkScreen = std::make_unique<CheckScreen>(*this, m_env.registerCore->flags);

    marking::MarkedGoodScanEntry::Environment entry;
    entry.parent = screen;
    // A cancelled amount dialog gives nullopt; an accepted one gives the entered text.
    entry.askAmount = [this](const QString& caption) -> std::optional<QString> {
        TfmCountInput dialog(m_screen);
        dialog.SetMode(TfmCountInput::kMarkedAmount, caption);
        if (platform::RunModal(dialog) != QDialog::Accepted)
            return std::nullopt;
        return dialog.EnteredAmount();
    };
    entry.askPartOfPack = [this](const db::CatalogueRecord& good) {
        return marking::AskPartOfPack(m_screen, good.name,
                                      QString::fromUtf8(marking::MarkTypeDisplayName(good.markType)),
                                      good.packCount);
    };
    entry.checkInRegister = [this](const db::CatalogueRecord& good, sale::ScannedUnit& unit) {
        return CheckInRegister(good, unit);
    };
    entry.restoreMarkingStatus = [this] { m_env.restoreMarkingStatus(); };
    entry.checkOnline = m_env.checkOnline;
    m_entry = std::make_unique<marking::MarkedGoodScanEntry>(core, entry);

    // The hooks send a change of marked quantity to ChangeMarkedQuantity and report a register
    // session that could not be closed.
    m_hooks = std::make_unique<kkt::MarkedSessionHooks>(
        core.markedUnits, m_env.registerCore,
        [this](int markType, const QString& goodName, const QString& goodId, int unitRows) {
            ChangeMarkedQuantity(markType, goodName, goodId, unitRows);
        },
        [this](const QString& why) {
            // Told once the receipt has been cleared, not in the middle of it.
            platform::LogEvent("Сеанс ККТ не закрыт: " + why);
            // A zero timeout delays the box until control returns to the event loop, so the
            // receipt is cleared first; with this as context, no box appears once the object is
            // destroyed.
            QTimer::singleShot(0, this, [why] {
                platform::ShowError("Не удалось закрыть сеанс связи с ККТ:\r\n" + why +
                                    "\r\nКоды маркировки этого чека ККТ не сохранит.");
            });
        });
    // The receipt keeps only the pointer; the hooks stay owned here and must outlive their use in
    // the receipt.
    core.receipt.SetHooks(m_hooks.get());
}

SalesScreenMarking::~SalesScreenMarking() {
    // Puts the core's own hooks back, so the receipt never keeps a pointer to the hooks destroyed
    // with this object.
    m_core.receipt.SetHooks(&m_core.markedUnitHooks);
}

bool SalesScreenMarking::CheckInRegister(const db::CatalogueRecord& good, sale::ScannedUnit& unit) {
    if (!m_env.registerCore) {
        platform::ShowError("Похоже, нет соединения с ККТ.\r\nПроверка кода маркировки невозможна.");
        return false;
    }
    kkt::MarkCheckInput input;
    input.formattedCode = unit.formattedCode;
    input.unit = good.unit;
    input.weight = unit.weightFromCode;
    input.numerator = unit.partialSale.numerator;
    input.denominator = unit.partialSale.denominator;
    input.operationType = m_core.state.OperationType();
    const kkt::MarkCheckResult result =
        kkt::CheckMarkCodeInRegister(*m_env.registerCore, *m_checkScreen, input, m_env.logOption());
    // The planned status and raw result are written into the unit whether the code was accepted or
    // not; only the return value tells acceptance.
    unit.plannedStatus = result.plannedStatus;
    unit.checkResultRaw = result.checkResultRaw;
    return result.accepted;
}

void SalesScreenMarking::ChangeMarkedQuantity(int markType, const QString& goodName, const QString& goodId,
                                              int unitRows) {
    // The quantity dialog works directly on the receipt and the marked units shared with the core.
    marking::RunCountInputMarkGood(m_screen, m_core.receipt, m_core.markedUnits, markType, goodName, goodId,
                                   unitRows);
}

} // namespace orkal::app
