/*
 * Spells a whole number of roubles in Russian by splitting it into millions, thousands and units,
 * each a three-digit group read through the digit tables below. The plural of тысяча, рубль and
 * копейка follows the group's last digit, except that 11..19 always take the many-form.
 * AmountLineInWords parses a decimal text into Money's exact millionths, rounds it to whole
 * kopecks and joins the rouble words with KopecksText.
 */
#include "shared/AmountInWords.h"

#include "shared/Money.h"

#include <QStringList>

namespace orkal::shared {
namespace {

const char* const kHundreds[] = {"",        "сто",      "двести",  "триста",    "четыреста",
                                 "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"};
const char* const kTens[] = {"",          "",           "двадцать",  "тридцать",    "сорок",
                             "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
const char* const kTeens[] = {"десять",     "одиннадцать", "двенадцать", "тринадцать",   "четырнадцать",
                              "пятнадцать", "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать"};
const char* const kUnitsMasculine[] = {"",     "один",  "два",  "три",    "четыре",
                                       "пять", "шесть", "семь", "восемь", "девять"};
const char* const kUnitsFeminine[] = {"",     "одна",  "две",  "три",    "четыре",
                                      "пять", "шесть", "семь", "восемь", "девять"};
// Indexed by the last digit: 1 takes the singular, 2..4 the few-form, and 0 and 5..9 the
// many-form. The teens never reach these tables.
const char* const kThousandForms[] = {"тысяч", "тысяча", "тысячи", "тысячи", "тысячи",
                                      "тысяч", "тысяч",  "тысяч",  "тысяч",  "тысяч"};
const char* const kRoubleForms[] = {"рублей", "рубль",  "рубля",  "рубля",  "рубля",
                                    "рублей", "рублей", "рублей", "рублей", "рублей"};
const char* const kKopeckForms[] = {"копеек", "копейка", "копейки", "копейки", "копейки",
                                    "копеек", "копеек",  "копеек",  "копеек",  "копеек"};

constexpr qint64 kLargestAmount = 999'999'999;

// Empty table entries add nothing, so words stay one blank apart with none at the ends.
void Append(QStringList& words, const char* word) {
    if (*word != '\0')
        words << QString::fromUtf8(word);
}

} // namespace

QString AmountInWords(qint64 roubles) {
    if (roubles < 0 || roubles > kLargestAmount)
        return {};
    if (roubles == 0)
        return QStringLiteral("Ноль рублей");

    QStringList words;
    // After the range check, millions is at most 999, so millions / 100 stays within 0..9. The
    // group ends with the fixed "млн", which has no plural form.
    const qint64 millions = roubles / 1'000'000;
    if (millions != 0) {
        Append(words, kHundreds[millions / 100]);
        if ((millions / 10) % 10 == 1) {
            Append(words, kTeens[millions % 10]);
        } else {
            Append(words, kTens[(millions / 10) % 10]);
            Append(words, kUnitsMasculine[millions % 10]);
        }
        Append(words, "млн");
    }
    const qint64 thousands = (roubles % 1'000'000) / 1000;
    if (thousands != 0) {
        Append(words, kHundreds[thousands / 100]);
        if ((thousands / 10) % 10 == 1) {
            Append(words, kTeens[thousands % 10]);
            Append(words, "тысяч");
        } else {
            Append(words, kTens[(thousands / 10) % 10]);
            // Thousands take feminine units. For 21 000 this gives "двадцать", then
            // kUnitsFeminine[1] "одна", then kThousandForms[1] "тысяча".
            Append(words, kUnitsFeminine[thousands % 10]);
            Append(words, kThousandForms[thousands % 10]);
        }
    }
    const qint64 units = roubles % 1000;
    // The rouble word stays "рублей" when the last group is zero or a teen. 1000 gives "Одна
    // тысяча рублей" and 12 gives "Двенадцать рублей".
    const char* roubleWord = "рублей";
    if (units != 0) {
        Append(words, kHundreds[units / 100]);
        if ((units / 10) % 10 == 1) {
            Append(words, kTeens[units % 10]);
        } else {
            Append(words, kTens[(units / 10) % 10]);
            Append(words, kUnitsMasculine[units % 10]);
            roubleWord = kRoubleForms[units % 10];
        }
    }
    Append(words, roubleWord);

    QString text = words.join(QLatin1Char(' '));
    // The text cannot be empty here, because the amount is positive and the rouble word is always
    // appended.
    text[0] = text[0].toUpper();
    return text;
}

QString KopecksText(int kopecks) {
    if (kopecks < 0 || kopecks > 99)
        return {};
    const QString digits = QStringLiteral("%1").arg(kopecks, 2, 10, QLatin1Char('0'));
    // 11..19 end in 1..9 yet take "копеек": 11 gives "11 копеек", while 21 gives "21 копейка"
    // through the table.
    if (kopecks >= 10 && kopecks <= 19)
        return digits + QStringLiteral(" копеек");
    return digits + QLatin1Char(' ') + QString::fromUtf8(kKopeckForms[kopecks % 10]);
}

QString AmountLineInWords(QStringView amount) {
    const auto units = ParseUnits(amount);
    if (!units || *units < 0)
        return {};
    // Whole kopecks first, so that 0.999 reads as one rouble and not as "100 копеек".
    const Wide kopecksTotal = Round0(*units, kUnitsPerOne / 100);
    const Wide roubles = kopecksTotal / 100;
    // The range is checked on the wide value before the cast to qint64, so an over-range amount is
    // never narrowed.
    if (roubles > kLargestAmount)
        return {};
    return AmountInWords(static_cast<qint64>(roubles)) + QLatin1Char(' ') +
           KopecksText(static_cast<int>(kopecksTotal % 100));
}

} // namespace orkal::shared
