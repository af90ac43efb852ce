#pragma once

#include "sale/CurrentGood.h"

#include <QString>

namespace orkal::sale {

// The part-of-pack question of a marked good sold in fractions: how many of the pack's units go.
// Both fields take whole numbers of one to six digits.
struct PartOfPack {
    static constexpr int kMaxDigits = 6;

    static constexpr const char* kSoldMissing = "Не указано продаваемое количество.";
    static constexpr const char* kSoldInvalid = "Некорректное значение в поле 'Продать'.\r\n"
                                                "Допустимое значение - целое число в диапазоне 1...999999.";
    static constexpr const char* kTotalMissing = "Не указано значение 'Всего в упаковке'.";
    static constexpr const char* kTotalInvalid = "Некорректное значение в поле 'Всего в упаковке'.\r\n"
                                                 "Допустимое значение - целое число в диапазоне 1...999999.";
    static constexpr const char* kSoldAboveTotal = "Значение в поле 'Продать' не может быть больше\r\n"
                                                   "значения в поле 'Всего в упаковке'.";

    // What OK decides: the part to sell (cleared when the whole pack goes), or the error to show
    // while the dialog stays open.
    struct Answer {
        PartialSale partialSale;
        QString error;
        bool Accepted() const { return error.isEmpty(); }
    };

    // The fields' texts and "продаю всю упаковку"; the checks run in a fixed order and the first
    // failure is the answer.
    static Answer Confirm(const QString& sold, const QString& total, bool wholePack);

    // The pack size the total starts with: the catalogue's count when it is positive and shorter
    // than seven digits, else nothing.
    static QString InitialTotal(int packCount);

    // Whether a field may hold this text: digits only, at most six (empty included).
    static bool IsFieldText(const QString& text);

    // The text of a part: numerator + "/" + denominator; empty for the whole pack.
    static QString Text(const PartialSale& part);
};

} // namespace orkal::sale
