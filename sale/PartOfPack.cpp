/*
 * Checks the two fields of the part-of-pack dialog and formats the chosen part. Numbers are plain
 * digit strings of one to six characters, so a sign, a space or a decimal point never passes.
 */
#include "sale/PartOfPack.h"

#include <algorithm>

namespace orkal::sale {

namespace {

bool AllDigits(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A whole number of one to six digits above zero; 0 when the text is none.
int FieldNumber(const QString& text) {
    // Empty, over-long or non-digit text gives 0, the same as a typed "0", so each of them ends in
    // the invalid-field error.
    if (text.isEmpty() || text.size() > PartOfPack::kMaxDigits || !AllDigits(text))
        return 0;
    return text.toInt();
}

} // namespace

PartOfPack::Answer PartOfPack::Confirm(const QString& sold, const QString& total, bool wholePack) {
    // The fields are ignored entirely: no part and no error.
    if (wholePack)
        return {};
    if (sold.isEmpty())
        return {{}, kSoldMissing};
    const int soldCount = FieldNumber(sold);
    if (soldCount == 0)
        return {{}, kSoldInvalid};
    if (total.isEmpty())
        return {{}, kTotalMissing};
    const int totalCount = FieldNumber(total);
    if (totalCount == 0)
        return {{}, kTotalInvalid};
    if (soldCount > totalCount)
        return {{}, kSoldAboveTotal};
    // Selling all of a pack, for example 10 of 10, is treated as the whole pack, so no part is
    // recorded.
    if (soldCount == totalCount)
        return {};
    return {{soldCount, totalCount}, {}};
}

QString PartOfPack::InitialTotal(int packCount) {
    const QString text = QString::number(packCount);
    // 1000000 has seven digits and gives an empty text, as does 0.
    return packCount >= 1 && text.size() <= kMaxDigits ? text : QString();
}

bool PartOfPack::IsFieldText(const QString& text) {
    // The empty text is accepted so the field can be cleared while typing; Confirm then reports
    // the field as missing.
    return text.size() <= kMaxDigits && AllDigits(text);
}

QString PartOfPack::Text(const PartialSale& part) {
    if (!part.IsSet())
        return {};
    return QString::number(part.numerator) + u'/' + QString::number(part.denominator);
}

} // namespace orkal::sale
