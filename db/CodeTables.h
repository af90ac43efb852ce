#pragma once

#include <QString>
#include <optional>
#include <span>

namespace orkal::db {

// Payment-object kinds: the position in the table (1-based) is the number sent to the register.
struct PaymentKind {
    int number;
    const char* code;       // stored in GOOD_TYPE
    const char* editorText; // offered in the goods editor; empty for kinds that cannot be chosen
    const char* shortText;
};
std::span<const PaymentKind> PaymentKinds();

int PaymentKindNumber(const QString& code);         // 1..13; unknown codes (and "В") give 1
QString PaymentKindText(const QString& code);       // short text; "товар" unless "АТ", "Р", "У"
QString PaymentKindFromImport(const QString& text); // stored code, or empty when not recognised

struct VatRate {
    int number;
    const char* listText; // "НДС 20%"
    const char* fileText; // "20%"; empty for 6 (not subject to VAT)
};
std::span<const VatRate> VatRates();

QString VatRateText(int number);     // file and printout text; empty outside 1..12 and for 6
QString VatRateListText(int number); // list text; empty outside 1..12
// A stored GOOD_NALOG as a number; empty or not a number counts as 6.
int VatNumberFromStored(const QString& stored);

struct Unit {
    int number;
    const char* shortText;
    const char* importSpelling; // upper case, as the goods import recognises it
};
std::span<const Unit> Units();

QString UnitText(int number);     // short text, "???" for a number not in the table
QString UnitListText(int number); // as pick lists show it (255 is "иное")
bool IsValidUnit(int number);
// "0,10,11,...,255": the unit numbers for the IN list of the goods-list statements, which print
// GOOD_EDIZM only for a valid unit.
QString ValidUnitNumbersSql();
std::optional<int> UnitFromImport(const QString& upperSpelling);

QString WeightFlagFromImport(const QString& text); // "да", "нет" or empty
QString WeightFlagExportText(bool weighed);        // "весовой" / "штучный"

inline constexpr const char* kDomesticCountryCode = "643";
QString CountryDisplayText(const QString& code, const QString& name); // "(643) РОССИЯ"

// The text with "0" added in front until it has the length.
QString PadLeft(const QString& text, int length);

} // namespace orkal::db
