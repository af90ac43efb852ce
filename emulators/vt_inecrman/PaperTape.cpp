/*
 * Renders the register's printed documents as plain text for a fixed-width roll. A private line
 * builder centres text, left-aligns it or spreads two values across the width, counting UTF-8
 * characters rather than bytes. Shared helpers add the organization header, the footer with
 * registration numbers, document number and fiscal sign, the cashier lines and the per-operation
 * shift counters. Each public function stacks these pieces in the order of its form and returns
 * the text ending with a blank line.
 */
#include "emulators/vt_inecrman/PaperTape.h"

#include "emulators/vt_inecrman/FiscalCodes.h"
#include "emulators/vt_inecrman/TextFormat.h"

#include <map>

namespace orkal::driversim {

namespace {

// Roll width in characters; every alignment is computed against it.
constexpr std::size_t kWidth = 48;

// Builds one printed document line by line, lined up for the roll.
class TapeWriter {
public:
    TapeWriter& Rule(char c = '-') {
        m_text += std::string(kWidth, c) + "\n";
        return *this;
    }
    // Pads on the left by half the free space, rounded down: a 10-character title gets 19 spaces.
    // Text at or beyond the width gets no padding and is not cut.
    TapeWriter& Center(const std::string& text) {
        const std::size_t n = Utf8Length(text);
        m_text += std::string(n < kWidth ? (kWidth - n) / 2 : 0, ' ') + text + "\n";
        return *this;
    }
    TapeWriter& Left(const std::string& text) {
        m_text += text + "\n";
        return *this;
    }
    // Fills the gap so the right value ends at the width: a 2-character label and a 16-character
    // number get 30 spaces. When the pair is too wide, a single space separates them and the line
    // runs over.
    TapeWriter& Pair(const std::string& left, const std::string& right) {
        const std::size_t used = Utf8Length(left) + Utf8Length(right);
        m_text += left + std::string(used < kWidth ? kWidth - used : 1, ' ') + right + "\n";
        return *this;
    }
    // One extra newline leaves a blank line after the document.
    std::string Text() const { return m_text + "\n"; }

private:
    std::string m_text;
};

// The group separators of a marking code cannot be printed; they show as <GS>.
std::string PrintableCode(const std::string& code) {
    std::string out;
    for (char c : code) {
        // The byte 0x1d is the GS control character; all other bytes pass through unchanged.
        if (c == '\x1d') {
            out += "<GS>";
        } else {
            out += c;
        }
    }
    return out;
}

void Header(TapeWriter& w, const SimulatorOptions& o) {
    w.Rule('=').Center(o.organization).Center(o.address).Center("ИНН " + o.organizationInn);
}

void Footer(TapeWriter& w, const SimulatorOptions& o, const DocumentStamp& stamp) {
    w.Pair("РН ККТ", o.regNum).Pair("ЗН ККТ", o.kktNum).Pair("ФН", o.fnNum);
    w.Pair("ФД", std::to_string(stamp.number)).Pair("ФП", stamp.fiscalSign).Rule('=');
}

void Cashier(TapeWriter& w, const std::string& name, const std::string& inn) {
    w.Pair("КАССИР", name);
    if (!inn.empty()) {
        w.Pair("ИНН КАССИРА", inn);
    }
}

// Prints four blocks, for operation types 0..3 of shiftTotals. Each shows the count, the sum and
// the cash, non-cash and prepayment parts; the credit and consideration totals are not printed.
void ShiftCounters(TapeWriter& w, const RegisterState& s) {
    w.Pair("ЧЕКОВ ЗА СМЕНУ", std::to_string(s.receiptsInShift));
    for (int i = 0; i < 4; ++i) {
        const OperationTotals& t = s.shiftTotals[static_cast<std::size_t>(i)];
        w.Left(CheckTypeName(i));
        w.Pair("  ЧЕКОВ", std::to_string(t.count)).Pair("  СУММА", "=" + Money(t.sum));
        w.Pair("  НАЛИЧНЫМИ", "=" + Money(t.cash)).Pair("  БЕЗНАЛИЧНЫМИ", "=" + Money(t.ecash));
        w.Pair("  ПРЕДОПЛАТОЙ", "=" + Money(t.prepayment));
    }
}

} // namespace

std::string ShiftOpeningPrintout(const SimulatorOptions& o, const RegisterState& s,
                                 const DocumentStamp& stamp, const std::string& cashierName,
                                 const std::string& cashierInn) {
    TapeWriter w;
    Header(w, o);
    w.Center("ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ");
    w.Pair("СМЕНА № " + std::to_string(s.shiftNum), TapeDateTime(stamp.time));
    Cashier(w, cashierName, cashierInn);
    Footer(w, o, stamp);
    return w.Text();
}

std::string ShiftClosingPrintout(const SimulatorOptions& o, const RegisterState& s,
                                 const DocumentStamp& stamp, const std::string& cashierName,
                                 const std::string& cashierInn) {
    TapeWriter w;
    Header(w, o);
    w.Center("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ");
    w.Pair("СМЕНА № " + std::to_string(s.shiftNum), TapeDateTime(stamp.time));
    ShiftCounters(w, s);
    Cashier(w, cashierName, cashierInn);
    Footer(w, o, stamp);
    return w.Text();
}

// Uses the current time rather than a document stamp, so it has no document number or fiscal sign
// and ends with only the serial and storage numbers.
std::string XReportPrintout(const SimulatorOptions& o, const RegisterState& s, std::time_t now) {
    TapeWriter w;
    Header(w, o);
    w.Center("ОТЧЕТ О ТЕКУЩЕМ СОСТОЯНИИ (X-ОТЧЕТ)");
    w.Pair("СМЕНА № " + std::to_string(s.shiftNum), TapeDateTime(now));
    w.Pair("СМЕНА ОТКРЫТА", TapeDateTime(static_cast<std::time_t>(s.shiftOpenedAt)));
    ShiftCounters(w, s);
    w.Pair("ЗН ККТ", o.kktNum).Pair("ФН", o.fnNum).Rule('=');
    return w.Text();
}

std::string ReceiptPrintout(const SimulatorOptions& o, int shiftNum, const Receipt& r, const Payment& pay,
                            const DocumentStamp& stamp, int checkNumber) {
    const std::int64_t total = r.Total();
    TapeWriter w;
    Header(w, o);
    w.Center("КАССОВЫЙ ЧЕК").Center(CheckTypeName(r.checkType));
    w.Pair("ЧЕК № " + std::to_string(checkNumber), "СМЕНА № " + std::to_string(shiftNum));
    w.Left(TapeDateTime(stamp.time)).Rule();

    // Keyed by tax code, so the totals below print in ascending code order; sumByRate is read only
    // for code 6.
    std::map<int, std::int64_t> vatByRate;
    std::map<int, std::int64_t> sumByRate;
    int index = 0;
    for (const Position& p : r.positions) {
        const std::int64_t vat = VatAmount(p.sum, p.taxCode);
        vatByRate[p.taxCode] += vat;
        sumByRate[p.taxCode] += p.sum;
        // A marked position gets a sign derived from its accepted raw check value appended to its
        // name.
        const std::string sign = p.markCode.empty() ? "" : " " + MarkSign(p.mcCheckResultRaw);
        // AddGoods allows an empty name only for the advance payment form, so an unnamed position
        // prints as АВАНС.
        w.Left(std::to_string(++index) + ". " + (p.name.empty() ? std::string("АВАНС") : p.name) + sign);
        std::string qty = Quantity(p.qty) + " " + UnitName(p.measureUnit);
        // A fractional part replaces the quantity: one quarter prints as 1/4 followed by the unit
        // name.
        if (p.partDenominator > 0) {
            qty = std::to_string(p.partNumerator) + "/" + std::to_string(p.partDenominator) + " " +
                  UnitName(p.measureUnit);
        }
        w.Pair("   " + qty + " x " + Money(p.price), "=" + Money(p.sum));
        // Code 6 prints no VAT amount on the position; in the totals below it prints the untaxed
        // sum instead.
        w.Pair("   " + std::string(VatName(p.taxCode)), p.taxCode == 6 ? "" : "=" + Money(vat));
        w.Left("   " + std::string(PaymentFormName(p.paymentFormCode)) + " / " +
               ProductTypeName(p.productTypeCode));
        if (!p.country.empty()) {
            w.Pair("   СТРАНА ПРОИСХОЖДЕНИЯ", p.country);
        }
        if (!p.customsDeclaration.empty()) {
            w.Pair("   ТАМОЖЕННАЯ ДЕКЛАРАЦИЯ", p.customsDeclaration);
        }
        if (!p.markCode.empty()) {
            w.Left("   КМ " + PrintableCode(p.markCode));
        }
    }
    w.Rule();
    w.Pair("ИТОГ", "=" + Money(total));
    w.Pair("НАЛИЧНЫМИ", "=" + Money(pay.cash));
    w.Pair("БЕЗНАЛИЧНЫМИ", "=" + Money(pay.ecash));
    if (pay.prepayment != 0) {
        w.Pair("ПРЕДВАРИТЕЛЬНАЯ ОПЛАТА (АВАНС)", "=" + Money(pay.prepayment));
    }
    if (pay.credit != 0) {
        w.Pair("ПОСЛЕДУЮЩАЯ ОПЛАТА (КРЕДИТ)", "=" + Money(pay.credit));
    }
    if (pay.consideration != 0) {
        w.Pair("ИНАЯ ФОРМА ОПЛАТЫ", "=" + Money(pay.consideration));
    }
    // Change is what the payments exceed the total by: total 1500 paid with 2000 cash prints 500.
    // CloseCheck has already refused underpayment.
    const std::int64_t change = pay.cash + pay.NonCash() - total;
    if (change > 0) {
        w.Pair("СДАЧА", "=" + Money(change));
    }
    for (const auto& [code, vat] : vatByRate) {
        if (code == 6) {
            w.Pair("СУММА БЕЗ НДС", "=" + Money(sumByRate[code]));
        } else {
            w.Pair("СУММА " + std::string(VatName(code)), "=" + Money(vat));
        }
    }
    w.Pair("СНО", TaxSystemName(r.taxSystem));
    if (r.hasBuyer) {
        w.Pair("ПОКУПАТЕЛЬ", r.buyerName);
        if (!r.buyerInn.empty()) {
            w.Pair("ИНН ПОКУПАТЕЛЯ", r.buyerInn);
        }
    }
    if (!pay.sendCheckTo.empty()) {
        w.Pair("ЭЛ. АДР. ПОКУПАТЕЛЯ", pay.sendCheckTo);
    }
    if (!r.senderEmail.empty()) {
        w.Pair("ЭЛ. АДР. ОТПРАВИТЕЛЯ", r.senderEmail);
    }
    if (!r.additionalProps.empty()) {
        w.Pair("ДОП. РЕКВИЗИТ", r.additionalProps);
    }
    Cashier(w, r.cashierName, r.cashierInn);
    Footer(w, o, stamp);
    return w.Text();
}

// Printed when an open receipt is dropped. It has no header, stamp or footer, only the type, time,
// position count, unpaid total and the annulled mark.
std::string CancelledReceiptPrintout(const Receipt& r, std::time_t now) {
    TapeWriter w;
    w.Rule('=').Center("КАССОВЫЙ ЧЕК").Center(CheckTypeName(r.checkType));
    w.Left(TapeDateTime(now));
    w.Pair("ПОЗИЦИЙ", std::to_string(r.positions.size())).Pair("НА СУММУ", "=" + Money(r.Total()));
    w.Center("ЧЕК АННУЛИРОВАН").Rule('=');
    return w.Text();
}

} // namespace orkal::driversim
