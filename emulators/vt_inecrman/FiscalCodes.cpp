/*
 * Maps fiscal data format codes to the names printed on receipts and checks which measure-unit and
 * product-type codes are accepted. It also computes the VAT contained in a sum. Each name lookup
 * returns an empty string for a code it does not know, so callers can print the result without
 * checking it.
 */
#include "emulators/vt_inecrman/FiscalCodes.h"

#include <map>

namespace orkal::driversim {

const char* CheckTypeName(int checkType) {
    static const char* kNames[] = {"ПРИХОД", "ВОЗВРАТ ПРИХОДА", "РАСХОД", "ВОЗВРАТ РАСХОДА"};
    // Bounds are checked before indexing, so -1 or 4 give "" instead of reading outside the array.
    return checkType >= 0 && checkType < 4 ? kNames[checkType] : "";
}

const char* TaxSystemName(int taxSystem) {
    switch (taxSystem) {
    case 0:
        return "ОСН";
    case 1:
        return "УСН ДОХОД";
    case 2:
        return "УСН ДОХОД-РАСХОД";
    case 4:
        return "ЕСХН";
    case 5:
        return "ПСН";
    // Code 3 has no case and falls through to the empty default.
    default:
        return "";
    }
}

int TaxSystemTag(int taxSystem) {
    // One bit per system: 0 gives 1, 2 gives 4 and 5 gives 32.
    return 1 << taxSystem;
}

const char* UnitName(int code) {
    // Code 255 is listed with an empty name, so it is accepted as known but prints nothing.
    static const std::map<int, const char*> kNames{
        {0, "шт"},     {10, "г"},     {11, "кг"},    {12, "т"},     {20, "см"},    {21, "дм"},
        {22, "м"},     {30, "кв.см"}, {31, "кв.дм"}, {32, "кв.м"},  {40, "мл"},    {41, "л"},
        {42, "куб.м"}, {50, "кВт·ч"}, {51, "Гкал"},  {70, "сутки"}, {71, "час"},   {72, "мин"},
        {73, "с"},     {80, "Кбайт"}, {81, "Мбайт"}, {82, "Гбайт"}, {83, "Тбайт"}, {255, ""}};
    const auto it = kNames.find(code);
    return it == kNames.end() ? "" : it->second;
}

const char* PaymentFormName(int code) {
    static const char* kNames[] = {"",
                                   "ПРЕДОПЛАТА 100%",
                                   "ПРЕДОПЛАТА",
                                   "АВАНС",
                                   "ПОЛНЫЙ РАСЧЕТ",
                                   "ЧАСТИЧНЫЙ РАСЧЕТ И КРЕДИТ",
                                   "ПЕРЕДАЧА В КРЕДИТ",
                                   "ОПЛАТА КРЕДИТА"};
    // Index 0 is only a placeholder; codes outside 1..7, including 0, give "".
    return code >= 1 && code <= 7 ? kNames[code] : "";
}

const char* ProductTypeName(int code) {
    // Codes 28 and 29 are absent and give "", and IsValidProductType rejects them too.
    static const std::map<int, const char*> kNames{{1, "ТОВАР"},
                                                   {2, "ПОДАКЦИЗНЫЙ ТОВАР"},
                                                   {3, "РАБОТА"},
                                                   {4, "УСЛУГА"},
                                                   {5, "СТАВКА АЗАРТНОЙ ИГРЫ"},
                                                   {6, "ВЫИГРЫШ АИ"},
                                                   {7, "ЛОТЕРЕЙНЫЙ БИЛЕТ"},
                                                   {8, "ВЫИГРЫШ ЛОТЕРЕИ"},
                                                   {9, "ПРЕДОСТАВЛЕНИЕ РИД"},
                                                   {10, "ПЛАТЕЖ"},
                                                   {11, "АГЕНТСКОЕ ВОЗНАГРАЖДЕНИЕ"},
                                                   {12, "ВЫПЛАТА"},
                                                   {13, "ИНОЙ ПРЕДМЕТ РАСЧЕТА"},
                                                   {14, "ИМУЩЕСТВЕННОЕ ПРАВО"},
                                                   {15, "ВНЕРЕАЛИЗАЦИОННЫЙ ДОХОД"},
                                                   {16, "ИНЫЕ ПЛАТЕЖИ И ВЗНОСЫ"},
                                                   {17, "ТОРГОВЫЙ СБОР"},
                                                   {18, "ТУРИСТИЧЕСКИЙ НАЛОГ"},
                                                   {19, "ЗАЛОГ"},
                                                   {20, "РАСХОД"},
                                                   {21, "ВЗНОСЫ НА ОПС ИП"},
                                                   {22, "ВЗНОСЫ НА ОПС"},
                                                   {23, "ВЗНОСЫ НА ОМС ИП"},
                                                   {24, "ВЗНОСЫ НА ОМС"},
                                                   {25, "ВЗНОСЫ НА ОСС"},
                                                   {26, "ПЛАТЕЖ КАЗИНО"},
                                                   {27, "ВЫДАЧА ДС"},
                                                   {30, "АТНМ"},
                                                   {31, "АТМ"},
                                                   {32, "ТНМ"},
                                                   {33, "ТМ"}};
    const auto it = kNames.find(code);
    return it == kNames.end() ? "" : it->second;
}

// Bits 1 and 2 pair as checked and good for one check; bits 4 and 8 do the same for the other.
std::string MarkSign(int raw) {
    const bool fnChecked = raw & 1;
    const bool fnGood = raw & 2;
    const bool onlineChecked = raw & 4;
    const bool onlineGood = raw & 8;
    // A check that was made and failed wins. Raw 1 or 5 gives [М-], raw 3 gives [М+] and raw 0
    // gives [М].
    if ((fnChecked && !fnGood) || (onlineChecked && !onlineGood)) {
        return "[М-]";
    }
    return (fnChecked || onlineChecked) ? "[М+]" : "[М]";
}

std::int64_t VatAmount(std::int64_t sum, int taxCode) {
    int rate = 0;
    // Codes 1 and 3 share the 20% rate, 2 and 4 share 10%, 7 and 9 share 5%, 8 and 10 share 7%,
    // and 11 and 12 share 22%. Both codes of a pair compute the VAT contained in sum. Codes 5, 6
    // and any other code return 0.
    switch (taxCode) {
    case 1:
    case 3:
        rate = 20;
        break;
    case 2:
    case 4:
        rate = 10;
        break;
    case 7:
    case 9:
        rate = 5;
        break;
    case 8:
    case 10:
        rate = 7;
        break;
    case 11:
    case 12:
        rate = 22;
        break;
    default:
        return 0;
    }
    // Half up, on whole kopecks.
    return (sum * rate * 2 + (100 + rate)) / (2 * (100 + rate));
}

const char* VatName(int taxCode) {
    // Indexed by code, so the order of names must match codes 0..12; index 0 is a placeholder.
    static const char* kNames[] = {"",          "НДС 20%", "НДС 10%",   "НДС 20/120", "НДС 10/110",
                                   "НДС 0%",    "БЕЗ НДС", "НДС 5%",    "НДС 7%",     "НДС 5/105",
                                   "НДС 7/107", "НДС 22%", "НДС 22/122"};
    return taxCode >= 1 && taxCode <= 12 ? kNames[taxCode] : "";
}

bool IsValidMeasureUnit(std::int64_t code) {
    // The same set as the keys of UnitName's table, so adding a unit means changing both.
    switch (code) {
    case 0:
    case 10:
    case 11:
    case 12:
    case 20:
    case 21:
    case 22:
    case 30:
    case 31:
    case 32:
    case 40:
    case 41:
    case 42:
    case 50:
    case 51:
    case 70:
    case 71:
    case 72:
    case 73:
    case 80:
    case 81:
    case 82:
    case 83:
    case 255:
        return true;
    default:
        return false;
    }
}

bool IsValidProductType(std::int64_t code) {
    // Matches ProductTypeName's keys: 1..27 and 30..33.
    return (code >= 1 && code <= 27) || (code >= 30 && code <= 33);
}

} // namespace orkal::driversim
