/*
 * Balances a receipt total across cash, cashless and prepayment fields that are stored as text and
 * parsed to Units when needed. Show seeds one chosen kind with the whole total. The cashier's
 * actions (Tick, DoubleClick, the digit keys, banknotes, clearing) all end in Write. Write runs
 * the changed field's rule; RunRule suspends every rule while one runs, so the fields it rewrites
 * do not cascade further. CheckOk reads the settled state and decides whether "ОК" may proceed.
 */
#include "register/PaymentBalance.h"

#include "sale/DigitEntry.h"

#include <algorithm>
#include <utility>

namespace orkal::kkt {

using shared::FormatFixed;
using shared::kUnitsPerOne;
using shared::Units;

namespace {

// Sums are checked for equality to the cent; zero tests and the rules' three-way split allow a
// little less, so that a cent is never taken for nothing.
constexpr Units kCent = kUnitsPerOne / 100;
// 0.009 of a rouble, so IsZero and the rules' three-way split treat anything strictly under a cent
// as nothing.
constexpr Units kNearZero = kUnitsPerOne * 9 / 1000;
constexpr Units kReceivedCap = 9'999'999 * kUnitsPerOne;
// The received cap plus 0.90, used only when the received text already had kopecks.
constexpr Units kReceivedCapWithKopecks = kReceivedCap + kUnitsPerOne * 9 / 10;
constexpr sale::DigitField kAmountField{10, 2};

// Line breaks and blanks are dropped before parsing, so " 1 000.00\r\n" parses as 1000.00.
QString Cleaned(QString text) {
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char(' '));
    return text;
}

Units Parse(const QString& text) {
    return shared::UnitsOrZero(Cleaned(text));
}

bool IsZero(Units value) {
    // Strict on both sides: 0.009 itself is not zero, 0.005 and -0.005 are.
    return value > -kNearZero && value < kNearZero;
}

QString TwoDecimals(Units value) {
    return FormatFixed(value, 2);
}

// Only called with the three payment kinds; the default branch answers for Prepayment.
QString KindName(PayField field) {
    switch (field) {
    case PayField::Cash:
        return QStringLiteral("наличными");
    case PayField::Cashless:
        return QStringLiteral("безналичными");
    default:
        return QStringLiteral("предоплатой");
    }
}

} // namespace

ContactCaptions ContactLabels(ContactKind kind, const QString& contact) {
    switch (kind) {
    case ContactKind::Email:
        // The value gets a leading blank so it sits one space after the caption; None falls
        // through to two empty strings.
        return {QStringLiteral("Отправить чек на e-mail : "), QLatin1Char(' ') + contact};
    case ContactKind::Phone:
        return {QStringLiteral("Отправить чек на телефон : "), QLatin1Char(' ') + contact};
    case ContactKind::None:
        break;
    }
    return {};
}

// Received has no bit, and Tick relies on that 0 to ignore it.
int PaymentBalance::KindBit(PayField field) {
    switch (field) {
    case PayField::Cash:
        return kCashKind;
    case PayField::Cashless:
        return kCashlessKind;
    case PayField::Prepayment:
        return kPrepaymentKind;
    case PayField::Received:
        break;
    }
    return 0;
}

// m_suspended is not reset here; RunRule always restores it after running, so it is all false
// between calls.
void PaymentBalance::Show(const QString& totalText, const QString& payTypeDefault) {
    m_text = {};
    m_kinds = 0;
    m_target.reset();
    m_banknoteTarget = PayField::Received;
    m_total = Parse(totalText);
    bool isNumber = false;
    // Text that is not a number, or any number other than 1 or 2, leaves cash chosen.
    const int type = payTypeDefault.trimmed().toInt(&isNumber);
    PayField chosen = PayField::Cash;
    if (isNumber && type == 1)
        chosen = PayField::Cashless;
    else if (isNumber && type == 2)
        chosen = PayField::Prepayment;
    // The bit is set before the write below, so the chosen kind's rule sees itself ticked.
    m_kinds = KindBit(chosen);
    m_focus = chosen;
    // Only a total that reads exactly "0.00" after cleaning stays unwritten; the write runs the
    // chosen field's rule, e.g. cash 100.00 of 100.00 leaves cashless empty.
    if (Cleaned(totalText) != QLatin1String("0.00"))
        Write(chosen, totalText.trimmed());
}

Units PaymentBalance::Amount(PayField field) const {
    return Parse(Text(field));
}

bool PaymentBalance::Ticked(PayField field) const {
    return (m_kinds & KindBit(field)) != 0;
}

std::optional<PayField> PaymentBalance::TakeFocus() {
    return std::exchange(m_focus, std::nullopt);
}

bool PaymentBalance::OkEnabled() const {
    const Units difference =
        Amount(PayField::Cash) + Amount(PayField::Cashless) + Amount(PayField::Prepayment) - m_total;
    // Within one cent either way: a difference of 0.009 enables OK, 0.01 does not.
    return difference > -kCent && difference < kCent;
}

std::optional<Units> PaymentBalance::Change() const {
    const Units received = Amount(PayField::Received);
    const Units change = received - Amount(PayField::Cash);
    // Example: received 500, cash 430.50 gives 69.50; received 400 against cash 430 gives none. A
    // shortfall under 0.009 is still returned as a tiny negative.
    if (IsZero(received) || change <= -kNearZero)
        return std::nullopt;
    return change;
}

void PaymentBalance::Write(PayField field, const QString& text) {
    QString& current = m_text[Index(field)];
    // Returning on unchanged text keeps the rule from running again on a rewrite with the same
    // value.
    if (current == text)
        return;
    current = text;
    if (!m_suspended[Index(field)])
        RunRule(field);
}

void PaymentBalance::WriteAmount(PayField field, Units amount) {
    Write(field, IsZero(amount) ? QString() : TwoDecimals(amount));
}

void PaymentBalance::SetText(PayField field, const QString& text) {
    Write(field, text);
}

void PaymentBalance::RunRule(PayField field) {
    // Whatever the rule writes keeps its own rule still, so one change settles in one pass.
    auto hold = [this](bool on) {
        for (bool& suspended : m_suspended)
            suspended = on;
    };
    // The flags are saved and restored rather than cleared, so a RunRule started from inside
    // another leaves the outer hold in place.
    const auto saved = m_suspended;
    hold(true);
    switch (field) {
    case PayField::Cash:
        PaymentRule(PayField::Cash, PayField::Cashless);
        break;
    case PayField::Cashless:
        PaymentRule(PayField::Cashless, PayField::Cash);
        break;
    case PayField::Prepayment:
        PrepaymentRule();
        break;
    case PayField::Received:
        break;
    }
    m_suspended = saved;
}

// Example with total 100 and prepayment 20: cash 90 gives rest -10, so cash is cut to 80.00 and
// cashless emptied; cash 50 gives rest 30, so cashless is ticked and set to 30.00.
void PaymentBalance::PaymentRule(PayField self, PayField other) {
    const Units prepayment = Amount(PayField::Prepayment);
    const Units rest = m_total - Amount(self) - prepayment;
    if (rest <= -kNearZero) {
        Write(self, TwoDecimals(m_total - prepayment));
        Write(other, {});
    } else if (rest < kNearZero) {
        Write(other, {});
    } else {
        m_kinds |= KindBit(other);
        Write(other, TwoDecimals(rest));
    }
}

void PaymentBalance::PrepaymentRule() {
    const Units prepayment = Amount(PayField::Prepayment);
    // The split depends on which of cash and cashless are ticked; prepayment's own bit is masked
    // out.
    switch (m_kinds & (kCashKind | kCashlessKind)) {
    case 0: {
        const Units rest = m_total - prepayment;
        if (!IsZero(rest)) {
            m_kinds |= kCashKind;
            Write(PayField::Cash, TwoDecimals(rest));
        }
        break;
    }
    case kCashKind:
        WriteAmount(PayField::Cash, m_total - prepayment);
        break;
    case kCashlessKind:
        WriteAmount(PayField::Cashless, m_total - prepayment);
        break;
    // Both are ticked, so cash takes the difference. Example: total 100, prepayment 30, cashless
    // 80 gives rest -10, so cash is emptied and unticked and cashless becomes 70.00.
    default: {
        const Units rest = m_total - prepayment - Amount(PayField::Cashless);
        if (rest <= -kNearZero) {
            Write(PayField::Cash, {});
            m_kinds &= ~kCashKind;
            Write(PayField::Cashless, TwoDecimals(m_total - prepayment));
        } else if (rest < kNearZero) {
            Write(PayField::Cash, {});
        } else {
            Write(PayField::Cash, TwoDecimals(rest));
        }
        break;
    }
    }
}

void PaymentBalance::Tick(PayField kind, bool ticked) {
    const int bit = KindBit(kind);
    if (bit == 0 || Ticked(kind) == ticked)
        return;
    // Ticking only sets the bit; the cashier enters the amount afterwards.
    if (ticked) {
        m_kinds |= bit;
        return;
    }
    // The bit is cleared before the field is rewritten, so the rules run below already see the
    // kind as unticked.
    m_kinds &= ~bit;
    if (m_target == kind) {
        // Banknotes would otherwise go on adding to a kind that is no longer chosen.
        m_target.reset();
        m_banknoteTarget = PayField::Received;
    }
    if (kind == PayField::Prepayment)
        UntickPrepayment();
    else
        UntickPayment(kind, kind == PayField::Cash ? PayField::Cashless : PayField::Cash);
}

void PaymentBalance::UntickPayment(PayField self, PayField other) {
    // If the unticked field had an amount and prepayment is ticked but empty, the amount moves to
    // prepayment, whose rule runs while this field still holds it. Otherwise the other kind is
    // ticked and given the total less prepayment; e.g. total 100 with cash 60 unticked gives
    // cashless 100.00.
    if (IsZero(Amount(self))) {
        Write(self, {});
    } else if (Ticked(PayField::Prepayment) && IsZero(Amount(PayField::Prepayment))) {
        const QString moved = Text(self);
        Write(PayField::Prepayment, moved);
        Write(self, {});
        m_focus = PayField::Prepayment;
    } else {
        m_kinds |= KindBit(other);
        m_focus = other;
        Write(self, {});
        WriteAmount(other, m_total - Amount(PayField::Prepayment));
    }
}

void PaymentBalance::UntickPrepayment() {
    Write(PayField::Prepayment, {});
    // If only cashless remains ticked it takes the rest; in every other case cash is ticked and
    // takes what cashless leaves.
    if ((m_kinds & (kCashKind | kCashlessKind)) == kCashlessKind) {
        WriteAmount(PayField::Cashless, m_total - Amount(PayField::Cash));
        m_focus = PayField::Cashless;
    } else {
        m_kinds |= kCashKind;
        m_focus = PayField::Cash;
        WriteAmount(PayField::Cash, m_total - Amount(PayField::Cashless));
    }
}

void PaymentBalance::DoubleClick(PayField field) {
    if (field != PayField::Received && !Ticked(field))
        return;
    // A second double click on the target ends entry and rewrites its amount in two decimals, or
    // empties it when zero.
    if (m_target == field) {
        m_target.reset();
        m_banknoteTarget = PayField::Received;
        WriteAmount(field, Amount(field));
        return;
    }
    m_target = field;
    m_banknoteTarget = field;
    // The other non-empty fields are reformatted, each running its rule; text that does not parse
    // becomes "0.00".
    for (PayField other : {PayField::Cash, PayField::Cashless, PayField::Prepayment}) {
        if (other != field && !Cleaned(Text(other)).isEmpty())
            Write(other, TwoDecimals(Amount(other)));
    }
}

std::optional<Units> PaymentBalance::EntryLimit(PayField field) const {
    switch (field) {
    case PayField::Cash:
    case PayField::Cashless:
        return m_total - Amount(PayField::Prepayment);
    case PayField::Prepayment:
        return m_total;
    case PayField::Received:
        break;
    }
    return std::nullopt;
}

bool PaymentBalance::Accepts(PayField field, const QString& text) const {
    // Past the limit by less than a cent is still accepted; received has no amount limit, only
    // fewer than ten characters.
    if (const auto limit = EntryLimit(field))
        return Parse(text) - *limit < kCent;
    return text.size() < 10;
}

void PaymentBalance::Enter(QChar key) {
    if (!m_target)
        return;
    const QString entered = sale::EnterDigit(Text(*m_target), key, kAmountField);
    // A refused key leaves the text as it was.
    if (Accepts(*m_target, entered))
        Write(*m_target, entered);
}

void PaymentBalance::EnterDoubleZero() {
    if (!m_target)
        return;
    const QString entered = sale::EnterDoubleZero(Text(*m_target), kAmountField);
    if (Accepts(*m_target, entered))
        Write(*m_target, entered);
}

void PaymentBalance::Backspace() {
    if (m_target)
        Write(*m_target, Text(*m_target).chopped(std::min<qsizetype>(1, Text(*m_target).size())));
}

void PaymentBalance::ClearTarget() {
    if (!m_target)
        return;
    // The text is cleared directly, not through Write, because Write would skip the rule when the
    // field was already empty.
    m_text[Index(*m_target)].clear();
    RunRule(*m_target);
}

void PaymentBalance::ClearButton() {
    if (m_target) {
        ClearTarget();
        return;
    }
    // With no entry target, received is cleared, and it has no rule to run.
    m_text[Index(PayField::Received)].clear();
}

// Example: received "150.50" plus 100 gives "250.50"; empty plus 500 gives "500". For cash with
// total 1234.56, adding 5000 stops at the cap and is written "1234.56".
void PaymentBalance::AddBanknote(int roubles) {
    const PayField field = m_banknoteTarget;
    const Units old = Amount(field);
    const bool hadKopecks = old % kUnitsPerOne != 0;
    Units cap = 0;
    switch (field) {
    case PayField::Received:
        cap = hadKopecks ? kReceivedCapWithKopecks : kReceivedCap;
        break;
    case PayField::Prepayment:
        cap = m_total;
        break;
    default:
        cap = m_total - Amount(PayField::Prepayment);
        break;
    }
    const Units added = std::min(old + Units(roubles) * kUnitsPerOne, cap);
    // A cap with kopecks keeps them, whole roubles stay whole.
    const bool kopecks = hadKopecks || added % kUnitsPerOne != 0;
    Write(field, FormatFixed(added, kopecks ? 2 : 0));
}

PayOkCheck PaymentBalance::CheckOk() const {
    // The first ticked kind with an empty field wins, in the order cash, cashless, prepayment,
    // before the sum is checked.
    for (PayField kind : {PayField::Cash, PayField::Cashless, PayField::Prepayment}) {
        if (Ticked(kind) && Cleaned(Text(kind)).isEmpty()) {
            const QString name = KindName(kind);
            return {PayOkCheck::Kind::Warning,
                    QStringLiteral("Выбран тип оплаты ''") + name +
                        QStringLiteral("'' (стоит флажок),     \r\nно сумма в поле ''") + name +
                        QStringLiteral("'' не указана.     \r\n\r\nВведите сумму или снимите флажок.     ")};
        }
    }
    if (!OkEnabled())
        return {PayOkCheck::Kind::Error,
                QStringLiteral(
                    "Сумма оплаты (наличными + безналичными + предоплатой)     \n\rне совпадает с "
                    "суммой чека!\r\n\r\nЗакройте окно 'Расчёт с покупателем' и повторите попытку "
                    "расчета.     \r\n\r\nПри повторении ситуации сообщите о проблеме разработчику.     ")};
    const Units received = Amount(PayField::Received);
    // Asked only when an amount was received and it is short of cash by at least 0.009.
    if (!IsZero(received) && Amount(PayField::Cash) - received >= kNearZero)
        return {PayOkCheck::Kind::Question,
                QStringLiteral("Сумма наличных, переданная покупателем,     \r\nменьше суммы оплаты "
                               "'наличными'.    \r\nСдача не будет рассчитана.     \r\n\r\nПродолжить? ")};
    return {};
}

} // namespace orkal::kkt
