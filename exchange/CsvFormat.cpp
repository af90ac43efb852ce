#include "exchange/CsvFormat.h"

#include "db/CodeTables.h"
#include "exchange/FieldText.h"
#include "marking/MarkTypes.h"
#include "platform/CodePage1251.h"
#include "shared/Money.h"

#include <QIODevice>
#include <algorithm>

namespace orkal::exchange {
namespace {

using detail::ParseInt;
using detail::TrimControl;

// Short lines are padded with empty fields up to this count, so ParseGood can index fields[0] to
// fields[9] without a size check.
constexpr int kMinFields = 11;
// SplitDelimited ends a bare field at a blank, so blanks are swapped for this mark before
// splitting. This keeps "Молоко 3,2%" as one field; each field then turns the mark back into a
// blank or drops it.
const QChar kBlankMark(0x00A4); // "¤": blanks are hidden behind it while the line is split

QString Remove(QString text, QChar c) {
    return text.remove(c);
}

QString MarkToBlank(QString text) {
    return text.replace(kBlankMark, u' ');
}

// Type 0 and the listed ranges pass; for example 14, 18 and 21 get the field 8 error.
bool MarkTypeAccepted(int type) {
    return type == 0 || type == 4 || type == 5 || (type >= 9 && type <= 13) || (type >= 15 && type <= 17) ||
           type == 19 || type == 20 || (type >= 23 && type <= 50);
}

QString Field1Error(qint64 n) {
    return QStringLiteral(
               "Некорректный формат данных в файле:        \r\nСтрока %1, поле 1 - 'ID товара'.     ")
        .arg(n);
}
QString Field4Error(qint64 n) {
    return QStringLiteral(
               "Некорректный формат данных в файле:        \r\nСтрока %1,поле 4 - 'Цена товара'.     ")
        .arg(n);
}
QString Field5Error(qint64 n) {
    return QStringLiteral(
               " Некорректное значение данных в файле:     \r\n Строка %1, поле 5 - 'Признак предмета "
               "расчета'.     ")
        .arg(n);
}
QString Field6Error(qint64 n) {
    return QStringLiteral(
               " Некорректные данные в файле:     \r\n Не могу распознать признак 'весовой/штучный'.    "
               "\r\n Строка %1, поле 6")
        .arg(n);
}
QString Field7Error(qint64 n) {
    return QStringLiteral(
               " Некорректные данные в файле:     \r\n Строка %1, поле 7 - 'Мера количества'.     ")
        .arg(n);
}
QString Field8Error(qint64 n) {
    return QStringLiteral(
               " Некорректные данные в файле:    \r\n Не могу определить тип маркировки в строке %1\r\n"
               " Поле 8 - 'Тип маркировки'     ")
        .arg(n);
}
QString Field9Error(qint64 n) {
    return QStringLiteral(" Некорректные данные в файле:   \r\n Строка %1, поле 9 - 'Ставка НДС'.     \r\n"
                          " Не могу распознать значение.")
        .arg(n);
}

// Carries the line number as well, so callers can report where reading failed.
ExchangeItem Error(qint64 line, QString text) {
    ExchangeItem item;
    item.kind = ItemKind::Error;
    item.line = line;
    item.text = std::move(text);
    return item;
}

// A unit given by its number or its spelling; empty when neither is known.
std::optional<int> UnitOfField(QString text) {
    text.remove(kBlankMark);
    // An empty unit field is read as unit 0, which passes only if IsValidUnit(0) holds.
    if (text.isEmpty())
        text = QStringLiteral("0");
    // A number that is not a valid unit fails here and is not looked up as a spelling.
    if (const std::optional<int> number = ParseInt(text))
        return db::IsValidUnit(*number) ? number : std::nullopt;
    // The spelling is looked up with its dots removed and in upper case, so "кг." is looked up as
    // "КГ".
    return db::UnitFromImport(text.remove(u'.').toUpper());
}

// The record of one line, or the error of its first failing field.
ExchangeItem ParseGood(const QString& line, qint64 n) {
    // Trimming comes before the blank swap, so outer blanks never reach the fields. A control
    // character outside quotes still ends a field.
    QStringList fields = detail::SplitDelimited(TrimControl(line).replace(u' ', kBlankMark), u';');
    while (fields.size() < kMinFields)
        fields << QString();

    GoodRecord good;
    // Fields are checked in the order 1, 4, 5, 6, 7, 8, 9, and the first failure is the one
    // reported. Field 1 must be a positive integer, so "0", "-5" and "12a" all fail.
    const std::optional<int> id = ParseInt(TrimControl(MarkToBlank(fields[0])));
    if (!id || *id <= 0)
        return Error(n, Field1Error(n));
    good.id = *id;

    // All blanks go and a comma becomes a dot, so "1 250,5" is parsed as "1250.5". A negative
    // price fails.
    QString priceText = TrimControl(MarkToBlank(fields[3]));
    priceText.remove(u' ');
    const std::optional<shared::Units> price = shared::ParseUnits(priceText.replace(u',', u'.'));
    if (!price || *price < 0)
        return Error(n, Field4Error(n));
    good.price = shared::FormatFixed(*price, 2);

    // The name has no check: its quotes are removed and it is cut to 80 characters.
    good.name = Remove(TrimControl(MarkToBlank(fields[2])), u'"').left(80);

    // Blanks are removed here, not restored, and only the first six lower-case characters are
    // looked up. An unknown kind gives the field 5 error.
    const QString kind =
        db::PaymentKindFromImport(TrimControl(Remove(fields[4], kBlankMark)).toLower().left(6));
    if (kind.isEmpty())
        return Error(n, Field5Error(n));
    good.paymentKind = kind;

    const QString weight = db::WeightFlagFromImport(TrimControl(MarkToBlank(fields[5])).toLower());
    if (weight != QStringLiteral("да") && weight != QStringLiteral("нет"))
        return Error(n, Field6Error(n));
    good.weightFlag = weight;

    const std::optional<int> unit = UnitOfField(fields[6]);
    if (!unit)
        return Error(n, Field7Error(n));
    good.unit = unit;
    good.unitText = db::UnitText(*unit);

    // Blanks and dots are removed, and the first four lower-case characters are passed as UTF-8.
    QString markText = TrimControl(Remove(fields[7], kBlankMark));
    markText.remove(u' ').remove(u'.');
    const int markType = marking::MarkTypeFromImportField(markText.toLower().left(4).toStdString());
    if (!MarkTypeAccepted(markType))
        return Error(n, Field8Error(n));
    good.markType = markType;

    QString vatText = TrimControl(Remove(fields[8], kBlankMark));
    // "НДС" is dropped in any case, so "НДС 20%" becomes the rate "20%".
    vatText.remove(QStringLiteral("НДС"), Qt::CaseInsensitive);
    const std::optional<int> vat = ParseInt(VatNumberFromImport(vatText));
    // The "-1" of an unknown rate parses as -1 and fails this 1 to 12 range check.
    if (!vat || *vat < 1 || *vat > 12)
        return Error(n, Field9Error(n));
    good.vat = QString::number(*vat);

    // The pack count gives no error: it is kept only for a marked good whose weight flag is "да"
    // and that has a value from 1 to 999999. Otherwise it is left unset.
    const std::optional<int> pack = ParseInt(TrimControl(Remove(fields[9], kBlankMark)));
    if (markType != 0 && weight == QStringLiteral("да") && pack && *pack >= 1 && *pack <= 999999)
        good.packCount = pack;

    // Barcodes lose their blanks and are split at commas. Empty pieces are skipped, and the codes
    // are not checked otherwise.
    for (const QString& barcode : detail::SplitDelimited(Remove(fields[1], kBlankMark), u','))
        if (!barcode.isEmpty())
            good.barcodes.push_back(barcode);

    ExchangeItem item;
    item.kind = ItemKind::Good;
    item.line = n;
    item.good = std::move(good);
    return item;
}

// Control characters become blanks and quotes are doubled, so A "B" is written as "A ""B""".
QString Quoted(const QString& text) {
    QString escaped = detail::WithoutControl(text);
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

} // namespace

// Maps a rate text to its position in the 12-entry table, counted from 1. For example "20%" gives
// "1", "10/110" gives "4" and "0%" gives "5". Empty text, or text starting with "не" in any case,
// gives "6".
QString VatNumberFromImport(const QString& text) {
    const QString trimmed = TrimControl(text);
    if (trimmed.isEmpty() || trimmed.left(2).toUpper() == QStringLiteral("НЕ"))
        return QStringLiteral("6");
    if (trimmed.contains(u'%') || trimmed.contains(u'/')) {
        QString rate = trimmed;
        rate.remove(u'%').remove(u' ');
        static const char* const kRates[] = {"20", "10", "20/120", "10/110", "0",  "",
                                             "5",  "7",  "5/105",  "7/107",  "22", "22/122"};
        for (int i = 0; i < 12; ++i)
            if (rate.compare(QLatin1String(kRates[i]), Qt::CaseInsensitive) == 0)
                return QString::number(i + 1);
        return QStringLiteral("-1");
    }
    // Without "%" or "/", the text is taken as the rate number itself. A plain "20" stays "20" and
    // then fails the range check in ParseGood.
    QString number = trimmed;
    number.remove(u' ');
    const std::optional<int> value = ParseInt(TrimControl(number));
    return value ? QString::number(*value) : QStringLiteral("-1");
}

CsvReader::CsvReader(QIODevice& device, qsizetype maxLineBytes) : m_source(device, maxLineBytes) {}

std::optional<ExchangeItem> CsvReader::Next() {
    while (!m_done) {
        std::optional<LineSource::Line> line = m_source.Next();
        if (!line) {
            m_done = true;
            break;
        }
        // A read error ends reading, so every later call returns nothing.
        if (line->readError) {
            m_done = true;
            return Error(line->number, detail::ReadErrorMessage(line->number));
        }
        // A line that is too long gives an Error, but reading goes on with the next call.
        if (line->tooLong)
            return Error(line->number, detail::LineTooLongMessage(line->number));
        if (TrimControl(Remove(line->text, u';')).isEmpty())
            continue;
        if (line->number == 1) {
            const QStringList fields =
                detail::SplitDelimited(TrimControl(line->text).replace(u' ', kBlankMark), u';');
            if (!fields.isEmpty() && fields[0].toLower().contains(QStringLiteral("код")))
                continue;
        }
        return ParseGood(line->text, line->number);
    }
    return std::nullopt;
}

// Error items are collected along with goods; the caller decides whether to stop at the first one.
std::vector<ExchangeItem> ReadCsv(QIODevice& device) {
    std::vector<ExchangeItem> items;
    CsvReader reader(device);
    while (std::optional<ExchangeItem> item = reader.Next())
        items.push_back(std::move(*item));
    return items;
}

// Passed through ToCp1251Lossy like the data lines.
QByteArray CsvHeaderLines() {
    return platform::ToCp1251Lossy(
        QStringLiteral("\"Код\";\"Штрихкод\";\"Название\";\"Цена\";\"ППР\";\"шт/вес\";\"Ед.изм.\";\"Тип "
                       "маркировки\";\"НДС\";\"Кол-во в упак.\"\r\n\r\n"));
}

// Blank barcodes are dropped and the rest are sorted by QString ordering before being joined with
// commas.
QByteArray CsvLine(const GoodRecord& good, bool numbersToText) {
    std::vector<QString> barcodes;
    for (const QString& barcode : good.barcodes)
        if (!barcode.trimmed().isEmpty())
            barcodes.push_back(barcode);
    std::sort(barcodes.begin(), barcodes.end());
    QStringList joined(barcodes.begin(), barcodes.end());

    const QString kind = good.paymentKind.value_or(QString());
    const bool weighed = good.weightFlag.value_or(QString()).toLower() == QStringLiteral("да");
    const int vat = db::VatNumberFromStored(good.vat.value_or(QString()));
    QString unit = QStringLiteral("???");
    if (good.unit && db::IsValidUnit(*good.unit))
        unit = numbersToText ? db::UnitText(*good.unit) : QString::number(*good.unit);
    QString mark;
    // A good without a mark type leaves field 8 empty.
    if (good.markType)
        mark = numbersToText
                   ? QString::fromUtf8(marking::MarkTypeExportName(*good.markType).data(),
                                       qsizetype(marking::MarkTypeExportName(*good.markType).size()))
                   : QString::number(*good.markType);
    QString pack;
    if (good.packCount && *good.packCount >= 1 && *good.packCount <= 999999)
        pack = QString::number(*good.packCount);

    // As numbers, the weight flag is "0" for a weighed good and "1" for any other.
    const QStringList fields = {
        QString::number(good.id),
        joined.join(u','),
        QString(good.name).remove(u'"'),
        good.price.value_or(QString()).replace(u',', u'.'),
        numbersToText ? db::PaymentKindText(kind) : QString::number(db::PaymentKindNumber(kind)),
        numbersToText ? db::WeightFlagExportText(weighed) : QString(weighed ? "0" : "1"),
        unit,
        mark,
        numbersToText ? db::VatRateText(vat) : QString::number(vat),
        pack,
    };
    QStringList quoted;
    for (const QString& field : fields)
        quoted << Quoted(field);
    return platform::ToCp1251Lossy(quoted.join(u';') + QStringLiteral("\r\n"));
}

bool WriteCsv(QIODevice& device, std::span<const GoodRecord> goods, CsvWriteOptions options) {
    // A short write counts as a failure. Writing stops there, and bytes already written stay on
    // the device.
    auto put = [&](const QByteArray& bytes) { return device.write(bytes) == bytes.size(); };
    if (options.header && !put(CsvHeaderLines()))
        return false;
    for (const GoodRecord& good : goods)
        if (!put(CsvLine(good, options.numbersToText)))
            return false;
    return true;
}

} // namespace orkal::exchange
