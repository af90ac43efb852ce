#include "db/CodeTables.h"

#include <QStringList>

namespace orkal::db {

namespace {

// Row order matters: PaymentKindText indexes this array by number - 1, so the row with number n
// must sit at position n - 1.
const PaymentKind kPaymentKinds[] = {
    {1, "Т", "товар, кроме подакцизного", "товар"},
    {2, "АТ", "подакцизный товар", "подакц.товар"},
    {3, "Р", "работа", "работа"},
    {4, "У", "услуга", "услуга"},
    {5, "СА", "", ""},
    {6, "ВА", "", ""},
    {7, "СЛ", "", ""},
    {8, "ВЛ", "", ""},
    {9, "РИД", "", ""},
    {10, "П", "", ""},
    {11, "АВ", "", ""},
    {12, "В", "", ""},
    {13, "ИПР", "", ""},
};

const VatRate kVatRates[] = {
    {1, "НДС 20%", "20%"},       {2, "НДС 10%", "10%"},  {3, "НДС 20/120", "20/120"},
    {4, "НДС 10/110", "10/110"}, {5, "НДС 0%", "0%"},    {6, "НДС не облаг.", ""},
    {7, "НДС 5%", "5%"},         {8, "НДС 7%", "7%"},    {9, "НДС 5/105", "5/105"},
    {10, "НДС 7/107", "7/107"},  {11, "НДС 22%", "22%"}, {12, "НДС 22/122", "22/122"},
};

// Numbers are sparse (0, 10..12, 20..22, ..., 255), so lookups search by number rather than by
// index.
const Unit kUnits[] = {
    {0, "шт", "ШТ"},        {10, "г", "Г"},         {11, "кг", "КГ"},       {12, "т", "Т"},
    {20, "см", "СМ"},       {21, "дм", "ДМ"},       {22, "м", "М"},         {30, "кв.см", "КВСМ"},
    {31, "кв.дм", "КВДМ"},  {32, "кв.м", "КВМ"},    {40, "мл", "МЛ"},       {41, "л", "Л"},
    {42, "куб.м", "КУБМ"},  {50, "кВт*ч", "КВТ*Ч"}, {51, "Гкал", "ГКАЛ"},   {70, "сутки", "СУТКИ"},
    {71, "час", "ЧАС"},     {72, "мин", "МИН"},     {73, "с", "С"},         {80, "Кбайт", "КБАЙТ"},
    {81, "Мбайт", "МБАЙТ"}, {82, "Гбайт", "ГБАЙТ"}, {83, "Тбайт", "ТБАЙТ"}, {255, "иные", "ИНЫЕ"},
};

struct ImportSpelling {
    const char* text;
    const char* code;
};

// Latin, Cyrillic and mixed spellings, compared exactly.
const ImportSpelling kPaymentKindSpellings[] = {
    {"t", "Т"},       {"т", "Т"},    {"товар", "Т"}, {"1", "Т"},       {"at", "АТ"}, {"ат", "АТ"},
    {"аt", "АТ"},     {"aт", "АТ"},  {"2", "АТ"},    {"подакц", "АТ"}, {"р", "Р"},   {"p", "Р"},
    {"работа", "Р"},  {"work", "Р"}, {"3", "Р"},     {"y", "У"},       {"у", "У"},   {"услуга", "У"},
    {"service", "У"}, {"4", "У"},    {"", "Т"},
};

// Linear scan; nullptr when the number has no row, which each caller turns into its own fallback.
const VatRate* FindVat(int number) {
    for (const VatRate& v : kVatRates)
        if (v.number == number)
            return &v;
    return nullptr;
}

const Unit* FindUnit(int number) {
    for (const Unit& u : kUnits)
        if (u.number == number)
            return &u;
    return nullptr;
}

} // namespace

std::span<const PaymentKind> PaymentKinds() {
    return kPaymentKinds;
}
std::span<const VatRate> VatRates() {
    return kVatRates;
}
std::span<const Unit> Units() {
    return kUnits;
}

// Exact comparison with each row's code, e.g. "Р" gives 3; a code without a row falls through to
// 1.
int PaymentKindNumber(const QString& code) {
    for (const PaymentKind& k : kPaymentKinds)
        if (code == QString::fromUtf8(k.code))
            return k.number == 12 ? 1 : k.number; // "В" is sent as a plain good
    return 1;
}

// Only rows 2, 3 and 4 have their own short text here; every other code, "Т" included, gets
// "товар".
QString PaymentKindText(const QString& code) {
    for (int number : {2, 3, 4})
        if (code == QString::fromUtf8(kPaymentKinds[number - 1].code))
            return QString::fromUtf8(kPaymentKinds[number - 1].shortText);
    return QStringLiteral("товар");
}

// Matches the whole text exactly and case-sensitively against the spellings in order, so only the
// lower-case forms listed match: "услуга" gives "У" while "Услуга" finds nothing.
QString PaymentKindFromImport(const QString& text) {
    for (const ImportSpelling& s : kPaymentKindSpellings)
        if (text == QString::fromUtf8(s.text))
            return QString::fromUtf8(s.code);
    return {};
}

QString VatRateText(int number) {
    const VatRate* v = FindVat(number);
    return v ? QString::fromUtf8(v->fileText) : QString();
}

QString VatRateListText(int number) {
    const VatRate* v = FindVat(number);
    return v ? QString::fromUtf8(v->listText) : QString();
}

// Trims and parses, e.g. " 2 " gives 2; the number is not checked against the table, so "99" gives
// 99, for which VatRateText returns an empty text.
int VatNumberFromStored(const QString& stored) {
    bool ok = false;
    const int number = stored.trimmed().toInt(&ok);
    return ok ? number : 6;
}

QString UnitText(int number) {
    const Unit* u = FindUnit(number);
    return u ? QString::fromUtf8(u->shortText) : QStringLiteral("???");
}

QString UnitListText(int number) {
    return number == 255 ? QStringLiteral("иное") : UnitText(number);
}

bool IsValidUnit(int number) {
    return FindUnit(number) != nullptr;
}

QString ValidUnitNumbersSql() {
    QStringList numbers;
    for (const Unit& u : kUnits)
        numbers << QString::number(u.number);
    return numbers.join(',');
}

// Exact comparison with the upper-case spelling, e.g. "КГ" gives 11, while a lower-case "кг" finds
// nothing.
std::optional<int> UnitFromImport(const QString& upperSpelling) {
    for (const Unit& u : kUnits)
        if (upperSpelling == QString::fromUtf8(u.importSpelling))
            return u.number;
    return std::nullopt;
}

// Checks the whole text for "1" or "0" and otherwise only its lower-cased first letter: "Штучный"
// and "1" give "нет", "вес" and "0" give "да", and anything else gives an empty flag.
QString WeightFlagFromImport(const QString& text) {
    const QString first = text.left(1).toLower();
    QString flag;
    if (text == "1" || text.isEmpty() || first == QStringLiteral("ш"))
        flag = QStringLiteral("нет");
    if (text == "0" || first == QStringLiteral("в"))
        flag = QStringLiteral("да");
    return flag;
}

QString WeightFlagExportText(bool weighed) {
    return weighed ? QStringLiteral("весовой") : QStringLiteral("штучный");
}

QString CountryDisplayText(const QString& code, const QString& name) {
    return "(" + code + ") " + name;
}

// Pads with '0' up to the length and leaves a longer text whole, e.g. ("42", 5) gives "00042" and
// ("123456", 5) stays "123456".
QString PadLeft(const QString& text, int length) {
    return text.size() >= length ? text : QString(length - text.size(), QChar('0')) + text;
}

} // namespace orkal::db
