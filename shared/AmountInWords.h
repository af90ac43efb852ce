#pragma once

#include <QString>
#include <QStringView>

namespace orkal::shared {

// Whole roubles in words, first letter upper case: 2534 → "Две тысячи пятьсот тридцать четыре
// рубля", 0 → "Ноль рублей". Defined for 0..999 999 999 (millions are the largest unit the
// cheque names); any other value gives an empty text.
QString AmountInWords(qint64 roubles);

// Kopecks 0..99 as the cheque writes them: "00 копеек", "05 копеек", "21 копейка", "43 копейки".
// Any other value gives an empty text.
QString KopecksText(int kopecks);

// The whole amount line of an amount text with "." as the separator ("1234.05" → "Одна тысяча двести
// тридцать четыре рубля 05 копеек"). Kopecks are the fraction × 100 rounded half up; a fraction that
// rounds to a whole rouble carries into the roubles. Empty for a text that is not a number, a
// negative amount or one past the range of AmountInWords.
QString AmountLineInWords(QStringView amount);

} // namespace orkal::shared
