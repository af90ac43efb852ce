/*
 * Parses and checks the good editor's form and turns it into the fields that are stored.
 * CheckGoodForm stops at the first failing check, in this order: the id, each non-blank barcode
 * (its length and any other owner, via the caller's lookup), the unit, the price, the kind of a
 * marked good, the name, and finally the pack count. A missing pack count asks instead of
 * refusing. StoredGood and StoredBarcodes apply the same parsers to build what is written, falling
 * back to defaults where a value does not parse. The remaining helpers build the group and delete
 * texts and read and write the weight-prefix list.
 */
#include "admin/GoodEditRules.h"

#include "db/CodeTables.h"
#include "platform/CodePage1251.h"

#include <QRegularExpression>
#include <QStringList>
#include <limits>

namespace orkal::admin {

namespace {

bool AllDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString WithoutLeadingZeros(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u'0')
        ++i;
    return text.mid(i);
}

} // namespace

// At most 10 digits, then range-checked in 64 bits: "007" gives 7, while "0" and "2147483648" give
// nullopt.
std::optional<int> ParseGoodId(const QString& text) {
    const QString t = text.trimmed();
    if (!AllDigits(t) || t.size() > 10)
        return std::nullopt;
    const qint64 value = t.toLongLong();
    if (value <= 0 || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

std::optional<QString> ParsePrice(const QString& text) {
    // Digits, then optionally a point and up to two decimals; ".5" fails because a digit must come
    // before the point.
    static const QRegularExpression kPrice("^([0-9]+)(?:\\.([0-9]{0,2}))?$");
    QString t = text.trimmed();
    // A comma is read as the decimal point, so "12,5" is taken as "12.5".
    t.replace(u',', u'.');
    const auto m = kPrice.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    // E.g. "0012.5" gives whole "12" and cents "50", stored "12.50"; "000" gives "0.00"; "12."
    // gives "12.00".
    QString whole = WithoutLeadingZeros(m.captured(1));
    if (whole.isEmpty())
        whole = "0";
    const QString cents = (m.captured(2) + "00").left(2);
    const QString stored = whole + "." + cents;
    // The width is checked on the normalised text, so leading zeros typed by the user do not count
    // against it.
    if (stored.size() > kPriceWidth)
        return std::nullopt;
    return stored;
}

QString CleanBarcodeCell(const QString& cell) {
    QString out;
    out.reserve(cell.size());
    for (QChar c : cell)
        if (c != u' ' && c != u'\n' && c != u'\r' && c != u'\t')
            out += c;
    return out;
}

bool IsBlankBarcode(const QString& cell) {
    // A cell that is empty, blank or only zeros after cleaning is no barcode; both the check and
    // StoredBarcodes skip it.
    return WithoutLeadingZeros(CleanBarcodeCell(cell)).isEmpty();
}

std::optional<int> ParsePackCount(const QString& text) {
    // Not trimmed, unlike the id: " 6" fails, as does anything longer than kPackCountDigits.
    if (!AllDigits(text) || text.size() > kPackCountDigits)
        return std::nullopt;
    return text.toInt();
}

bool PackCountVisible(std::optional<int> unit, std::optional<int> markType, bool fractional) {
    // Needs all of: a known unit equal to 0, a known mark type above 0, and a fractional good; a
    // missing unit or mark type hides the field.
    return unit && markType && *unit == 0 && *markType > 0 && fractional;
}

bool IsFractionalFlag(const QString& stored) {
    const QString t = stored.trimmed().toLower();
    // Case is ignored after trimming, so "Да", "ДА" and "1" all count.
    return t == "да" || t == "1";
}

std::optional<QString> StoredCountryCode(const QString& code) {
    const QString t = code.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // E.g. "40" is stored as "040"; a blank code is stored as no country.
    return db::PadLeft(t, 3);
}

QString CountryFieldText(const QString& code, const QString& name) {
    // No trimming here: the code must already be three digits, not "000", and have a name, or the
    // field shows nothing.
    if (code.size() != 3 || !AllDigits(code) || code.toInt() == 0 || name.isEmpty())
        return {};
    return db::CountryDisplayText(code, name);
}

bool NameMatchesFilter(const QString& name, const QString& filterText) {
    const QString filter = filterText.trimmed().toUpper();
    // A case-insensitive substring match; a blank filter matches every name.
    return filter.isEmpty() || name.toUpper().contains(filter);
}

GoodCheck CheckGoodForm(const GoodForm& form, const BarcodeOwnerLookup& owners) {
    const auto id = ParseGoodId(form.idText);
    if (!id)
        return {GoodCheck::Refused, text::kBadId};

    // The row number goes back with a refusal so the caller can point at the offending cell.
    for (int row = 0; row < int(form.barcodes.size()); ++row) {
        if (IsBlankBarcode(form.barcodes[row]))
            continue;
        const QString cell = CleanBarcodeCell(form.barcodes[row]);
        // The width is measured on the cleaned cell, after blanks and line breaks are removed.
        if (cell.size() > kBarcodeWidth)
            return {GoodCheck::Refused, text::kBarcodeTooLong + QString("\r\n  ") + cell + "    ", row};
        // owners is given the cleaned code and this good's id; any owner it returns refuses the
        // form, naming that good's code and name.
        if (const auto owner = owners(cell, *id))
            return {GoodCheck::Refused,
                    " Штрих-код " + cell + " уже назначен другому товару:     " + "\r\n" + "  код " +
                        QString::number(owner->id) + "    " + owner->name + "    ",
                    row};
    }

    if (!form.unit)
        return {GoodCheck::Refused, text::kNoUnit};
    if (!db::IsValidUnit(*form.unit))
        return {GoodCheck::Refused, text::kBadUnit};

    if (!ParsePrice(form.price))
        return {GoodCheck::Refused, text::kBadPrice};

    // Only a marked good with a kind set to something other than 1 or 2 is refused; an unset kind
    // passes.
    if (form.markType && *form.markType > 0 && form.kind && *form.kind != 1 && *form.kind != 2)
        return {GoodCheck::Refused, text::kBadMarkedKind};

    if (form.name.size() > kGoodNameWidth)
        return {GoodCheck::Refused, text::kNameTooLong};
    // A name with a character that has no place in code page 1251 is refused.
    if (!platform::ToCp1251(form.name))
        return {GoodCheck::Refused, text::kNameBadCharacters};

    if (PackCountVisible(form.unit, form.markType, form.fractional)) {
        // A blank pack count asks the user; any other text that does not parse refuses.
        if (form.packCount.isEmpty())
            return {GoodCheck::AskPackCount, text::kAskPackCount};
        if (!ParsePackCount(form.packCount))
            return {GoodCheck::Refused, text::kBadPackCount};
    }
    return {};
}

db::GoodFields StoredGood(const GoodForm& form) {
    db::GoodFields g;
    // Falls back to id 0 and an empty price when the form does not parse, so it expects a form
    // that passed CheckGoodForm.
    g.id = ParseGoodId(form.idText).value_or(0);
    g.name = form.name;
    g.price = ParsePrice(form.price).value_or(QString());
    g.weightFlag = form.fractional ? "да" : "нет";
    const auto kinds = db::PaymentKinds();
    // Kinds 1 to 4 index PaymentKinds from zero; any other or unset kind stores "Т".
    g.kind = form.kind && *form.kind >= 1 && *form.kind <= 4 ? QString::fromUtf8(kinds[*form.kind - 1].code)
                                                             : QString("Т");
    g.unit = form.unit.value_or(0);
    g.unitText = form.unitText;
    // An unset VAT is stored as "6".
    g.vat = QString::number(form.vat.value_or(6));
    g.parentGroup = form.parentGroup;
    g.countryCode = StoredCountryCode(form.countryCode);
    g.markType = form.markType.value_or(0);
    // The pack count is stored only when the field is visible; otherwise GoodFields keeps its
    // default.
    if (PackCountVisible(form.unit, form.markType, form.fractional))
        g.packCount = ParsePackCount(form.packCount);
    return g;
}

std::vector<QString> StoredBarcodes(const GoodForm& form) {
    std::vector<QString> codes;
    for (const QString& cell : form.barcodes)
        if (!IsBlankBarcode(cell))
            codes.push_back(CleanBarcodeCell(cell));
    return codes;
}

QString DeleteGoodQuestion(const QString& name) {
    return "Удалить позицию  \n\r\"" + name + "\" ?        ";
}

std::vector<int> ParseWeightPrefixes(const QString& text) {
    QString t = text;
    // Blanks and commas become separators and empty parts are dropped: "20 21,,22" gives 20, 21,
    // 22, while a part that is not a number, such as "2x", becomes 0 and is kept.
    t.replace(u' ', u';').replace(u',', u';');
    std::vector<int> prefixes;
    for (const QString& part : t.split(u';', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int value = part.toInt(&ok);
        prefixes.push_back(ok ? value : 0);
    }
    return prefixes;
}

QString WeightPrefixesText(const std::vector<int>& prefixes) {
    QStringList parts;
    for (int p : prefixes)
        parts << QString::number(p);
    // Always written back with ";", so reading then writing normalises the separators.
    return parts.join(";");
}

QString DeleteGroupQuestion(const QString& name) {
    return "Вы желаете удалить группу '" + name + "' ?    ";
}

QString GroupNotEmptyText(const QString& name) {
    return "Группа '" + name + "' не может быть удалена,      " + "\n\r" +
           "т.к. содержит вложения (группы, товары). ";
}

QString GroupInsideText(const QString& chosen, const QString& group) {
    return "Недопустимое действие :     \r\n  Группа '" + chosen + "' является дочерней в группе '" + group +
           "'     ";
}

QString GroupWideExplanation(const QString& group) {
    return "Указанные параметры будут применены ко всем товарам в группе '" + group + "'" +
           " (включая подгруппы). ";
}

QString GroupWideQuestion(const QString& group, const GroupWideChoice& choice) {
    QString text = "Для всех товаров в группе '" + group + "' (включая подгруппы)      " + "\r\n" +
                   "будут установлены следующие параметры: " + "\r\n\r\n";
    // A parameter whose text is empty gets no line, so only the chosen ones appear in the
    // question.
    const auto line = [&](const char* caption, const QString& value) {
        if (!value.isEmpty())
            text += QString(caption) + value + "     " + "\r\n";
    };
    line(" Признак предмета расчета:   ", choice.kindText);
    line(" Тип маркировки:   ", choice.markTypeText);
    line(" Ставка НДС:   ", choice.vatText);
    line(" Мера количества:   ", choice.unitText);
    return text + "\r\n" + "Продолжить?";
}

} // namespace orkal::admin
