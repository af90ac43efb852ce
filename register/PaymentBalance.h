#pragma once

#include "shared/Money.h"

#include <QString>
#include <array>
#include <optional>

namespace orkal::kkt {

// The four amount fields of the payment dialog.
enum class PayField { Cash, Cashless, Prepayment, Received };

// The payment kinds as bits.
inline constexpr int kCashKind = 1;
inline constexpr int kCashlessKind = 2;
inline constexpr int kPrepaymentKind = 4;

// What "ОК" found: nothing (go on), a warning or an error that stops, or a question whose Yes goes on.
struct PayOkCheck {
    enum class Kind { Passed, Warning, Error, Question };
    Kind kind = Kind::Passed;
    QString text;
};

enum class ContactKind { None, Email, Phone };

// The two contact labels: the caption and the address or number after one blank.
struct ContactCaptions {
    QString caption;
    QString value;
};
ContactCaptions ContactLabels(ContactKind kind, const QString& contact);

// The split of a receipt total into cash, cashless and prepayment, with the cash received from the
// customer. Every write to a field runs that field's balancing rule, so the three payments keep
// completing each other; a rule writing another field holds that field's own rule back. The
// dialog forwards the cashier's keys, clicks and double clicks here and shows the state.
class PaymentBalance {
public:
    // The show steps: fields and kinds cleared, one kind chosen by "PayTypeDefault" (0 cash,
    // 1 cashless, 2 prepayment, anything else cash) and given the whole total.
    void Show(const QString& totalText, const QString& payTypeDefault);

    const QString& Text(PayField field) const { return m_text[Index(field)]; }
    // The amount of a field; an empty field or one that is not a number counts as 0.
    shared::Units Amount(PayField field) const;
    shared::Units Total() const { return m_total; }
    int Kinds() const { return m_kinds; }
    bool Ticked(PayField field) const;
    std::optional<PayField> EntryTarget() const { return m_target; }
    PayField BanknoteTarget() const { return m_banknoteTarget; }
    // The check box the last action moved the focus to; taking it clears it.
    std::optional<PayField> TakeFocus();
    // cash + cashless + prepayment equals the total.
    bool OkEnabled() const;
    // received − cash, when an amount was received and it covers the cash.
    std::optional<shared::Units> Change() const;

    // The cashier ticks or unticks a payment kind (Received is ignored).
    void Tick(PayField kind, bool ticked);
    // A double click on a field: it becomes the entry target, or stops being it.
    void DoubleClick(PayField field);
    // A digit, "." or "," for the entry target; refused when the amount would go past its limit.
    void Enter(QChar key);
    void EnterDoubleZero();
    void Backspace();
    // "С" or Delete: the entry target emptied, its rule run even when it was empty already.
    void ClearTarget();
    // The button beside the received field: the entry target when there is one, else received.
    void ClearButton();
    void AddBanknote(int roubles);
    // A write by the program: the field's rule runs.
    void SetText(PayField field, const QString& text);

    PayOkCheck CheckOk() const;

private:
    static constexpr int Index(PayField field) { return static_cast<int>(field); }
    static int KindBit(PayField field);
    void Write(PayField field, const QString& text);
    void WriteAmount(PayField field, shared::Units amount); // two decimals, empty when zero
    void RunRule(PayField field);
    void PaymentRule(PayField self, PayField other);
    void PrepaymentRule();
    void UntickPayment(PayField self, PayField other);
    void UntickPrepayment();
    std::optional<shared::Units> EntryLimit(PayField field) const;
    bool Accepts(PayField field, const QString& text) const;

    std::array<QString, 4> m_text;
    std::array<bool, 4> m_suspended{};
    int m_kinds = 0;
    shared::Units m_total = 0;
    std::optional<PayField> m_target;
    PayField m_banknoteTarget = PayField::Received;
    std::optional<PayField> m_focus;
};

} // namespace orkal::kkt
