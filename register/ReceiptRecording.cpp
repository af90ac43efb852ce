/*
 * Turns a ReceiptToRecord into database rows: a document header, one line per position, an
 * optional stock move per position and the list of sold marking codes. Numbers kept as text are
 * parsed leniently, so unreadable values become 0 and empty strings become null.
 */
#include "register/ReceiptRecording.h"

#include "shared/Money.h"

#include <QDateTime>

namespace orkal::kkt {

namespace {

using shared::Units;

// Trims, then uses toInt. Empty or non-numeric text, or a value outside int, gives 0.
int IntOrZero(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

std::optional<QString> NullWhenEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// An amount the summary window showed, with two decimals; "- " and anything unreadable is 0.
QString TwoDecimals(const QString& shown) {
    return shared::FormatFixed(shared::UnitsOrZero(shown.trimmed()), 2);
}

// Barcodes longer than the column's 14 characters are not GTINs: the line keeps none.
constexpr int kGtinLength = 14;

} // namespace

db::DocumentHeader DocumentHeaderOf(const ReceiptToRecord& r) {
    db::DocumentHeader h;
    h.docType = r.documentKind;
    h.checkType = r.header.operationType;
    h.user = r.header.cashierName.trimmed();
    // A missing or non-numeric document number becomes 0, which Record treats as no number when
    // deciding whether to look up an earlier copy.
    h.number = IntOrZero(r.printed.fiscalDocNum);
    h.fiscalSign = r.printed.fiscalSign;
    // The register's clock; when its answer could not be read, this machine's.
    const QDateTime when =
        r.printed.registerTime.isValid() ? r.printed.registerTime : QDateTime::currentDateTime();
    // Minutes are the finest unit kept, so seconds of the register's clock are dropped.
    h.date = when.toString("dd.MM.yyyy");
    h.time = when.toString("hh:mm");
    h.taxSystem = r.header.taxSystem;
    h.sum = r.summary.sum.trimmed();
    h.cash = TwoDecimals(r.summary.cash);
    h.cashless = TwoDecimals(r.summary.cashless);
    const Units prepayment = shared::UnitsOrZero(r.summary.prepayment.trimmed());
    // Prepayment is stored only when its magnitude reaches 10'000 units. Below that the header
    // field keeps its default.
    if (prepayment >= 10'000 || prepayment <= -10'000)
        h.prepayment = shared::FormatFixed(prepayment, 2);
    // Buyer fields are filled only for a sale to a legal entity. Otherwise they keep their
    // defaults even if the receipt carries a name.
    if (r.header.legalEntity) {
        h.buyerName = r.header.buyerName.trimmed();
        h.buyerInn = r.header.buyerInn.trimmed();
    }
    return h;
}

std::vector<db::DocumentLine> DocumentLinesOf(const ReceiptToRecord& r) {
    std::vector<db::DocumentLine> lines;
    lines.reserve(r.positions.size());
    for (const FiscalPosition& p : r.positions) {
        db::DocumentLine l;
        l.goodId = IntOrZero(p.goodId);
        l.name = p.name; // bound as it is: an apostrophe stays one apostrophe
        l.kind = p.kind;
        l.basePrice = p.basePrice;
        l.price = p.price;
        l.quantity = p.quantity;
        l.unit = IntOrZero(p.unitCode);
        l.paymentMethodSign = r.header.paymentMethodSign;
        l.markType = IntOrZero(p.markType);
        l.vatRate = IntOrZero(p.vatCode);
        // A 13-digit barcode is kept, while a 15-character one leaves gtin at its default.
        if (p.gtin.size() <= kGtinLength)
            l.gtin = NullWhenEmpty(p.gtin);
        l.serial = NullWhenEmpty(p.serial);
        l.markCode = NullWhenEmpty(p.markCode);
        l.country = IntOrZero(p.country);
        l.declaration = NullWhenEmpty(p.declaration);
        l.part = p.part;
        lines.push_back(std::move(l));
    }
    return lines;
}

std::optional<db::StockMove> StockMoveOf(const db::GoodStock& good, const FiscalPosition& p,
                                         int operationType, int paymentMethodSign) {
    // Any sign other than 4 leaves the stock untouched.
    if (paymentMethodSign != 4)
        return std::nullopt;
    // Operation types 1 and 4 make the amount negative, and every other type adds.
    const bool takingOff = operationType == 1 || operationType == 4;
    const Units quantity = shared::UnitsOrZero(p.quantity);
    const auto moved = [&](Units amount, int decimals) {
        // The amount is always formatted with three decimals. The decimals argument is passed to
        // the database separately.
        return db::StockMove{shared::FormatFixed(takingOff ? -amount : amount, 3), decimals};
    };
    const int markType = IntOrZero(p.markType);
    const int unit = IntOrZero(p.unitCode);
    if (markType == 0)
        return good.fractional ? moved(quantity, 3) : moved(quantity, 0);
    if (markType == 4) {
        const int packs = IntOrZero(p.packUnits);
        // Mark type 4 moves packUnits rather than quantity, and only 1 or 10 for a non-fractional
        // good. Anything else leaves the stock alone.
        if (!good.fractional && (packs == 1 || packs == 10))
            return moved(Units(packs) * shared::kUnitsPerOne, 0);
        return std::nullopt;
    }
    // Type 16 counts only when taking off, and every unlisted type returns nullopt.
    const bool counted = markType == 5 || (markType >= 9 && markType <= 13) || markType == 15 ||
                         (markType >= 17 && markType <= 50) || (markType == 16 && takingOff);
    if (!counted)
        return std::nullopt;
    // Units 11 and 41 move with three decimals even for non-fractional goods. Unit 0 moves only
    // for non-fractional goods, and any other unit is skipped.
    if (unit == 11 || unit == 41)
        return moved(quantity, 3);
    if (unit == 0 && !good.fractional)
        return moved(quantity, 0);
    return std::nullopt;
}

std::vector<std::pair<QString, QString>> SoldCodesOf(const FiscalPositions& positions) {
    std::vector<std::pair<QString, QString>> codes;
    for (const FiscalPosition& p : positions) {
        // Positions with mark type "0" or empty, or with a code of 28 characters or fewer, add
        // nothing.
        if (p.markType == QLatin1String("0") || p.markType.isEmpty() || p.markCode.size() <= 28)
            continue;
        QString code; // empty when a longer code has no group separator
        if (p.markCode.size() == 29)
            code = p.markCode.left(21);
        else if (const qsizetype separator = p.markCode.indexOf(QChar(29)); separator >= 0)
            code = p.markCode.left(separator);
        codes.emplace_back(code, p.part);
    }
    return codes;
}

} // namespace orkal::kkt
