/*
 * Turns the payment dialog's amount texts into the texts of the receipt summary window, and reads
 * that window's texts back as kopecks for the closing request. Amounts are parsed into
 * shared::Units, where amounts near zero show as kNoAmount. Kopecks undoes Shown, so PaymentOf
 * pays exactly what the window displays. StateAfterPrinting sets the window's buttons and print
 * marker from how a printing run ended.
 */
#include "register/ReceiptSummary.h"

#include "shared/Money.h"

#include <algorithm>

namespace orkal::kkt {

namespace {

using shared::Units;

// Amounts are typed with blanks and line breaks at times; they do not count.
Units AmountOf(const QString& text) {
    // Carriage returns, line feeds and blanks are stripped before parsing, so "1 200.50\r\n" is
    // read as "1200.50".
    QString bare = text;
    bare.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
    return shared::UnitsOrZero(bare);
}

// Within 0.009 of zero counts as zero.
bool IsZero(Units amount) {
    return amount < 10'000 && amount > -10'000;
}

QString Shown(Units amount) {
    return IsZero(amount) ? QString(kNoAmount) : shared::FormatCents(shared::UnitsToCents(amount));
}

qint64 Kopecks(const QString& shown) {
    if (shown == QLatin1String(kNoAmount))
        return 0;
    return qint64(shared::UnitsToCents(AmountOf(shown)));
}

} // namespace

ReceiptSummary SummarizePayment(const PaymentTexts& texts) {
    ReceiptSummary s;
    // The total is always formatted, even when it is zero; only the parts of the payment use
    // kNoAmount.
    s.sum = shared::FormatCents(shared::UnitsToCents(AmountOf(texts.total)));
    const Units cash = AmountOf(texts.cash);
    const Units received = AmountOf(texts.received);
    s.cash = Shown(cash);
    s.cashless = Shown(AmountOf(texts.cashless));
    s.prepayment = Shown(AmountOf(texts.prepayment));
    // Given and change are shown only for a cash payment that the received amount covers. Received
    // may fall short of cash by less than 9'000 units and still count, with the change then
    // clamped to 0.00.
    if (IsZero(cash) || received - cash < -9'000) {
        s.given = kNoAmount;
        s.change = kNoAmount;
    } else {
        // In shown kopecks, so that given − cash = change on the window, never below zero.
        const shared::Wide given = shared::UnitsToCents(received);
        s.given = shared::FormatCents(given);
        s.change = shared::FormatCents(std::max<shared::Wide>(0, given - shared::UnitsToCents(cash)));
    }
    return s;
}

FiscalPayment PaymentOf(const ReceiptSummary& summary) {
    return {Kopecks(summary.cash), Kopecks(summary.cashless), Kopecks(summary.prepayment)};
}

QString PayCheckCaption(int operationType) {
    switch (operationType) {
    case 1:
        return " Расчет с покупателем (ПРИХОД)";
    case 2:
        return " ВОЗВРАТ ПРИХОДА";
    case 3:
        return " Расчет с клиентом (РАСХОД)";
    case 4:
        return " ВОЗВРАТ РАСХОДА";
    default:
        return {};
    }
}

AfterPrinting StateAfterPrinting(const PrintedReceipt& printed, const FiscalPositions& positions) {
    AfterPrinting a;
    switch (printed.outcome) {
    case PrintedReceipt::Outcome::Printed:
        a.printMarker = kPrintedNotRecorded;
        a.printEnabled = false;
        a.closeCaption = true;
        return a;
    case PrintedReceipt::Outcome::NotOpened:
        return a;
    case PrintedReceipt::Outcome::Cancelled:
    case PrintedReceipt::Outcome::Unknown:
        break;
    }
    // Cancelled or Unknown means the receipt was opened, so no second print is offered and the
    // marker stays kNotPrinted.
    a.printEnabled = false;
    a.closeCaption = true;
    // Any position whose markType is not exactly "0" counts as marked goods.
    const bool marked = std::any_of(positions.begin(), positions.end(),
                                    [](const FiscalPosition& p) { return p.markType != QLatin1String("0"); });
    a.disableSettling = printed.failedAtClose && marked;
    return a;
}

} // namespace orkal::kkt
