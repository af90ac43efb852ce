/*
 * Formats stored receipt fields for the search grid and builds a goods-cheque copy of a found
 * receipt. Codes are mapped to text through fixed tables indexed from 1, and missing or
 * out-of-range codes give empty or placeholder text. The copy helpers recompute each line's sum
 * from price and quantity, and take the cheque number stored with the receipt or else the
 * settings' number.
 */
#include "register/ReceiptSearch.h"

#include "db/CodeTables.h"
#include "marking/MarkTypes.h"
#include "register/GoodsCheque.h"
#include "shared/Money.h"

#include <array>

namespace orkal::kkt {

namespace {

// With first = 1 and four texts, code 1 gives table[0] and code 4 gives table[3], while 0, 5 or
// nullopt give empty.
template <std::size_t N>
QString FromTable(const std::array<const char*, N>& table, std::optional<int> code, int first = 1) {
    if (!code || *code < first || *code >= first + int(N))
        return {};
    return QString::fromUtf8(table[std::size_t(*code - first)]);
}

constexpr std::array<const char*, 4> kCheckTypes{"приход", "взв.прихода", "расход", "взв.расхода"};
// The receipt lines' own short texts; the catalogue's list spells some of them longer.
constexpr std::array<const char*, 12> kVatTexts{"НДС 20%",   "НДС 10%",     "НДС 20/120", "НДС 10/110",
                                                "НДС 0%",    "НДС не обл.", "НДС 5%",     "НДС 7%",
                                                "НДС 5/105", "НДС 7/107",   "НДС 22%",    "НДС 22/122"};
constexpr std::array<const char*, 4> kPaymentSigns{"предопл.100%", "предопл.", "аванс", "полный расчет"};

constexpr int kLastNamedMarkType = 36;
constexpr int kDomesticCountry = 643;

} // namespace

QString CheckTypeText(std::optional<int> checkType) {
    return FromTable(kCheckTypes, checkType);
}

QString TaxSystemText(std::optional<int> taxSystem) {
    switch (taxSystem.value_or(0)) {
    case 1:
        return "ОСН";
    case 2:
        return "УСН(д)";
    case 4:
        return "УСН(д-р)";
    case 8:
        return "ЕНВД";
    case 16:
        return "ЕСХН";
    case 32:
        return "Патент";
    default:
        return "???";
    }
}

// Accepted text is returned unchanged. A value strictly between minus and plus one hundredth shows
// empty, while exactly 0.01 or -0.01 is shown.
QString PaymentCellText(const QString& stored) {
    // Read with "." only: a comma makes the text unreadable, as it would for the books.
    if (stored.contains(u','))
        return {};
    const std::optional<shared::Units> value = shared::ParseUnits(stored);
    if (!value)
        return {};
    const shared::Units cent = shared::kUnitsPerOne / 100;
    if (*value > -cent && *value < cent) // a kopeck is still a payment
        return {};
    return stored;
}

QString UnitCellText(std::optional<int> unit) {
    if (!unit || !db::IsValidUnit(*unit))
        return {};
    return db::UnitText(*unit);
}

QString VatCellText(std::optional<int> vatRate) {
    const QString text = FromTable(kVatTexts, vatRate);
    return text.isEmpty() ? QStringLiteral("- - -") : text;
}

QString PaymentSignText(std::optional<int> sign) {
    return FromTable(kPaymentSigns, sign);
}

// Codes 0 to kLastNamedMarkType get the marking module's short name, and any other code gives
// "unknown".
QString MarkTypeCellText(std::optional<int> markType) {
    // A line written without a mark type is an unmarked good.
    const int code = markType.value_or(0);
    if (code < 0 || code > kLastNamedMarkType)
        return "unknown";
    const std::string_view name = marking::MarkTypeShortName(code);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

QString CountryCellText(std::optional<int> countryCode) {
    // Missing, 0 and the domestic code show empty, and every other code shows the same import
    // text.
    if (!countryCode || *countryCode == 0 || *countryCode == kDomesticCountry)
        return {};
    return "импорт";
}

QString FoundDateText(const QDate& date) {
    return date.toString("dd.MM.yyyy");
}

QString FoundTimeText(const QTime& time) {
    return time.toString("hh:mm:ss");
}

QString CopyLineSum(const QString& price, const QString& quantity) {
    const std::optional<shared::Units> p = shared::ParseUnits(price);
    const std::optional<shared::Units> q = shared::ParseUnits(quantity);
    // If either text fails to parse, the line sum falls back to "0.00".
    if (!p || !q)
        return "0.00";
    // Halves away from zero: rounded on the magnitudes, the sign put back.
    const bool negative = (*p < 0) != (*q < 0);
    const shared::Wide cents = shared::RoundedProductCents(*p < 0 ? -*p : *p, *q < 0 ? -*q : *q);
    return shared::FormatCents(negative ? -cents : cents);
}

std::vector<db::GoodsChequeLine> CopyChequeLines(const std::vector<db::CopyLine>& lines) {
    std::vector<db::GoodsChequeLine> out;
    out.reserve(lines.size());
    int number = 0;
    for (const db::CopyLine& l : lines)
        out.push_back({++number, 0, l.name, l.price, CopyLineSum(l.price, l.quantity), l.quantity});
    return out;
}

CopyTitle CopyChequeTitle(const db::FoundReceipt& receipt, const db::GoodsChequeSettings& settings) {
    CopyTitle t;
    // A stored cheque number of 0 means none was kept, so the settings' prefix and number are used
    // instead.
    if (receipt.chequeNumber != 0) {
        t.prefix = receipt.chequePrefix;
        t.number = receipt.chequeNumber;
    } else {
        t.prefix = settings.prefix;
        t.number = settings.number;
    }
    t.title = ChequeTitle(t.prefix, " - ", t.number, receipt.date);
    return t;
}

QString CopySellerLine(const QString& user) {
    // An empty user gets a blank signature line.
    return user.isEmpty() ? QStringLiteral("/ ____________________ /") : "/ " + user + " /";
}

bool HasGoodsCheque(const db::FoundReceipt& receipt) {
    // Only document kind 3 with check type 1 has a goods cheque.
    return receipt.docType == 3 && receipt.checkType == 1;
}

} // namespace orkal::kkt
