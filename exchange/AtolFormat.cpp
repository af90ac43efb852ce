/*
 * Reads and writes goods lists in the ATOL exchange text format. AtolReader works as a small state
 * machine: first the signature line "##@@&&", then the status line "#", then a body of "$$$"
 * command lines, each switching how the following lines are read. It hands back one ExchangeItem
 * at a time: a good or group, a barcode, a command, or an error. Errors in the header, end of
 * input or a read error stop the reader, while bad body records are reported and reading goes on.
 * The writer produces the header and one 66-field CP1251 line per GoodRecord in the forms the
 * reader accepts.
 */
#include "exchange/AtolFormat.h"

#include "db/CodeTables.h"
#include "exchange/FieldText.h"
#include "platform/CodePage1251.h"
#include "shared/Money.h"

#include <QIODevice>

namespace orkal::exchange {
namespace {

using detail::ParseInt;
using detail::TrimControl;

// Field 66, the unit position, is the highest field written, so each written line has exactly this
// many fields.
constexpr int kWrittenFields = 66;
constexpr int kNameLength = 80;
constexpr int kBarcodeLength = 40;
// A semicolon inside a name would split the field, so the writer stores it as this mark and the
// reader turns it back.
const QChar kSemicolonMark(0x00A4); // "¤" stands for ";" inside a name

const QString kNotAtol = QStringLiteral("Выбранный Вами файл не соответствует формату ''АТОЛ''.     ");
const QString kEmpty = QStringLiteral("Выбранный Вами файл не соответствует формату ''АТОЛ'' (пустой).     ");
const QString kLoaded = QStringLiteral("Выбранный Вами файл имеет статус ''ЗАГРУЖЕН''.     ");

// Unlike the other messages, this one counts goods already read rather than file lines; the third
// good with a bad ID reports position 3 wherever it sits.
QString IdError(int position) {
    return QStringLiteral("Ошибка загрузки базы товаров:       \r\nнедопустимый формат поля 'ID товара'. "
                          "Позиция %1     ")
        .arg(position);
}
QString GoodOrGroupError(qint64 n) {
    return QStringLiteral(
               " Некорректное значение поля 17 (признак 'Товар/Группа')     \r\n в строке %1.\r\n\r\n"
               " Загрузка данных невозможна.\r\n\r\n Допустимые значения: \r\n"
               "    '1' или пустое поле - Товар\r\n    '0' - Группа")
        .arg(n);
}
QString ParentError(qint64 n) {
    return QStringLiteral(
               " Некорректное значение поля 16 ('Код родительской группы')     \r\n в строке %1.\r\n\r\n"
               " Загрузка данных невозможна.\r\n\r\n Допустимые значения: пустое поле или целое число.")
        .arg(n);
}
QString PriceError(qint64 n) {
    return QStringLiteral(" Некорректное значение поля 5 ('Цена')     \r\n в строке %1.\r\n\r\n"
                          " Загрузка данных невозможна.  \r\n\r\n"
                          " Допустимые значения: число. Разделитель руб/коп - точка или запятая.     ")
        .arg(n);
}
QString FlagsError(qint64 n) {
    return QStringLiteral(
               " Некорректное значение поля 8 ('Флаги...') в строке %1\r\n\r\n Загрузка данных невозможна.")
        .arg(n);
}
QString KindError(qint64 n) {
    return QStringLiteral(
               " Некорректное значение в поле 13 ('Признак предмета расчета')     \r\n в строке %1.\r\n\r\n"
               " Загрузка данных невозможна. \r\n\r\n Допустимые значения для ПО Orkal: \r\n"
               "     '1' - Товар, кроме подакцизного \r\n     '2' - Подакцизный товар \r\n"
               "     '3' - Работа \r\n     '4' - Услуга ")
        .arg(n);
}
QString VatError(qint64 n) {
    return QStringLiteral(" Некорректное значение поля 23 ('Ставка НДС') в строке %1.     \r\n\r\n"
                          " Загрузка данных невозможна. \r\n\r\n"
                          " Допустимые значения: пустое поле ('НДС не облагается')  \r\n"
                          "   или целое число в диапазоне 1..6 (в соответствии с ФФД). ")
        .arg(n);
}
QString MarkTypeError(qint64 n) {
    return QStringLiteral(" Некорректное значение поля 55 ('Тип маркировки') в строке %1.     \r\n\r\n"
                          " Загрузка данных невозможна. \r\n\r\n Допустимые значения: \r\n"
                          "  - пустое поле или '0' - товар без маркировки \r\n"
                          "  - соответствующее число для поддерживаемого программой Orkal типа маркировки "
                          "(по описанию формата АТОЛ)")
        .arg(n);
}

ExchangeItem Error(qint64 line, QString text) {
    ExchangeItem item;
    item.kind = ItemKind::Error;
    item.line = line;
    item.text = std::move(text);
    return item;
}

ExchangeItem Command(qint64 line, AtolCommand command, const QString& text, bool repeated) {
    ExchangeItem item;
    item.kind = ItemKind::Command;
    item.line = line;
    item.command = command;
    item.text = text;
    item.repeated = repeated;
    return item;
}

// Fields of a record line: ";" and control characters separate, nothing is quoted.
QStringList RecordFields(const QString& line) {
    QStringList fields;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == u';' || line[i].unicode() < u' ') {
            fields << TrimControl(line.mid(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

// Accepted marking types are 0 (none), 4, 5 and 9 through 50.
bool MarkTypeAccepted(int type) {
    return type == 0 || type == 4 || type == 5 || (type >= 9 && type <= 50);
}

std::optional<ExchangeItem> GoodsRecord(const QString& line, qint64 n, int goodsRead) {
    const QStringList fields = RecordFields(line);
    // Field numbers are 1-based, and a field past the end of the line reads as empty. Each call
    // returns a copy, so the replace calls below do not change fields.
    auto field = [&](int number) { return number <= fields.size() ? fields[number - 1] : QString(); };

    GoodRecord good;
    const std::optional<int> id = ParseInt(field(1));
    if (!id)
        return Error(n, IdError(goodsRead + 1));
    good.id = *id;
    good.name = field(3).replace(kSemicolonMark, u';').left(kNameLength);

    // "1" or empty means a good, "0" a group; any other text rejects the line.
    const QString kindOfRecord = field(17);
    if (kindOfRecord != QStringLiteral("0") && kindOfRecord != QStringLiteral("1") && !kindOfRecord.isEmpty())
        return Error(n, GoodOrGroupError(n));
    good.isGood = kindOfRecord != QStringLiteral("0");

    const QString parent = field(16);
    const std::optional<int> parentId = ParseInt(parent);
    if (!parent.isEmpty() && !parentId)
        return Error(n, ParentError(n));
    // An empty parent field gives group 0.
    good.parentGroup = parentId.value_or(0);

    ExchangeItem item;
    item.kind = ItemKind::Good;
    item.line = n;
    // A group needs only ID, name, kind and parent; price, flags and the other checks below apply
    // to goods alone.
    if (!good.isGood) {
        item.good = std::move(good);
        return item;
    }

    // A comma is accepted as the decimal separator, so "12,50" parses, and the price is kept with
    // two decimals.
    const std::optional<shared::Units> price = shared::ParseUnits(field(5).replace(u',', u'.'));
    if (!price)
        return Error(n, PriceError(n));
    good.price = shared::FormatFixed(*price, 2);

    // Only the first comma-separated flag counts. Empty or "1" marks the good as weighed ("да"),
    // "0" as not weighed ("нет"), and anything else rejects the line.
    const QString firstFlag = TrimControl(field(8).section(u',', 0, 0));
    if (firstFlag.isEmpty() || firstFlag == QStringLiteral("1"))
        good.weightFlag = QStringLiteral("да");
    else if (firstFlag == QStringLiteral("0"))
        good.weightFlag = QStringLiteral("нет");
    else
        return Error(n, FlagsError(n));

    // Field 13 values 1..4 index this table, so 2 gives "АТ"; the writer's table has a fifth kind
    // that this reader refuses.
    static const char* const kKinds[] = {"Т", "АТ", "Р", "У"};
    const std::optional<int> kind = ParseInt(field(13));
    if (!kind || *kind < 1 || *kind > 4)
        return Error(n, KindError(n));
    good.paymentKind = QString::fromUtf8(kKinds[*kind - 1]);

    const QString unitField = field(66);
    // An empty field is read as position 0, the first entry of db::Units(). A non-number or
    // out-of-range position leaves the unit empty without an error.
    const std::optional<int> position = unitField.isEmpty() ? std::optional<int>(0) : ParseInt(unitField);
    good.unit = position ? UnitOfAtolPosition(*position) : std::nullopt;
    good.unitText = good.unit ? db::UnitText(*good.unit) : QString(QLatin1String(""));

    const QString vatField = field(23);
    // An empty field defaults to 6; a number in 1..12 is accepted.
    const std::optional<int> vat = vatField.isEmpty() ? std::optional<int>(6) : ParseInt(vatField);
    if (!vat || *vat < 1 || *vat > 12)
        return Error(n, VatError(n));
    good.vat = QString::number(*vat);

    // A missing or out-of-range country is dropped without an error; a valid one is left-padded to
    // three digits, so 4 becomes "004".
    const std::optional<int> country = ParseInt(field(61));
    if (country && *country >= 1 && *country <= 999)
        good.countryCode = db::PadLeft(QString::number(*country), 3);

    const QString markField = field(55);
    const std::optional<int> markType = markField.isEmpty() ? std::optional<int>(0) : ParseInt(markField);
    if (!markType || !MarkTypeAccepted(*markType))
        return Error(n, MarkTypeError(n));
    good.markType = markType;

    // Barcodes are comma-separated, with apostrophes removed and empty pieces skipped:
    // "'4600',,'123'" gives 4600 and 123.
    for (QString barcode : field(2).split(u',')) {
        barcode = TrimControl(barcode.remove(u'\''));
        if (!barcode.isEmpty())
            good.barcodes.push_back(barcode);
    }
    item.good = std::move(good);
    return item;
}

// Unlike RecordFields, this split uses ";" and space and does not trim each piece first. A line
// without a barcode or with a non-numeric code gives no item, and Next then moves on to the
// following line.
std::optional<ExchangeItem> BarcodeLine(const QString& line, qint64 n) {
    QStringList fields;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == u';' || line[i] == u' ') {
            fields << line.mid(start, i - start);
            start = i + 1;
        }
    }
    const QString barcode = TrimControl(fields.value(0)).left(kBarcodeLength);
    const std::optional<int> code = ParseInt(TrimControl(fields.value(1)));
    if (barcode.isEmpty() || !code)
        return std::nullopt;
    ExchangeItem item;
    item.kind = ItemKind::Barcode;
    item.line = n;
    item.barcode = {barcode, *code};
    return item;
}

QString Text(const std::optional<QString>& value) {
    return value.value_or(QString());
}

} // namespace

// A unit's ATOL position is its index in db::Units(); AtolPositionOfUnit below is the reverse and
// returns the first index whose number matches.
std::optional<int> UnitOfAtolPosition(int position) {
    const auto units = db::Units();
    if (position < 0 || position >= static_cast<int>(units.size()))
        return std::nullopt;
    return units[position].number;
}

std::optional<int> AtolPositionOfUnit(int unit) {
    const auto units = db::Units();
    for (std::size_t i = 0; i < units.size(); ++i)
        if (units[i].number == unit)
            return static_cast<int>(i);
    return std::nullopt;
}

AtolCommand AtolCommandOf(const QString& line) {
    static const struct {
        const char* name;
        AtolCommand command;
    } kCommands[] = {
        {"$$$ADDQUANTITY", AtolCommand::AddQuantity},
        {"$$$REPLACEQUANTITY", AtolCommand::ReplaceQuantity},
        {"$$$REPLACEQUANTITYWITHOUTSALE", AtolCommand::ReplaceQuantityWithoutSale},
        {"$$$ADDBARCODES", AtolCommand::AddBarcodes},
        {"$$$DELETEALLWARES", AtolCommand::DeleteAllWares},
        {"$$$DELETEALLBARCODES", AtolCommand::DeleteAllBarcodes},
    };
    // Compared after trimming and upper-casing, so "$$$addquantity" is recognised; any other "$$$"
    // text is Other.
    const QString upper = TrimControl(line).toUpper();
    for (const auto& c : kCommands)
        if (upper == QLatin1String(c.name))
            return c.command;
    return AtolCommand::Other;
}

AtolReader::AtolReader(QIODevice& device, qsizetype maxLineBytes) : m_source(device, maxLineBytes) {}

// The loop runs until a line yields an item or the stage becomes Done; once Done, every later call
// returns nothing at once.
std::optional<ExchangeItem> AtolReader::Next() {
    while (m_stage != Stage::Done) {
        const std::optional<LineSource::Line> line = m_source.Next();
        if (!line) {
            // End of input while still at the signature means an empty file, and at the status
            // means a file that is not ATOL; in the body it is the normal end.
            const Stage stage = m_stage;
            m_stage = Stage::Done;
            if (stage == Stage::Signature)
                return Error(m_source.LinesRead(), kEmpty);
            if (stage == Stage::Status)
                return Error(m_source.LinesRead(), kNotAtol);
            break;
        }
        if (line->readError) {
            m_stage = Stage::Done;
            return Error(line->number, detail::ReadErrorMessage(line->number));
        }
        // A line too long for the source ends the read as not ATOL while in the header. In the
        // body it is skipped in Ignore mode and reported otherwise, and reading goes on.
        if (line->tooLong) {
            if (m_stage != Stage::Body) {
                m_stage = Stage::Done;
                return Error(line->number, kNotAtol);
            }
            if (m_mode == Mode::Ignore)
                continue;
            return Error(line->number, detail::LineTooLongMessage(line->number));
        }
        const QString trimmed = TrimControl(line->text);
        // Blank lines and "//" comments are skipped in every stage, the header included.
        if (trimmed.isEmpty() || trimmed.startsWith(QStringLiteral("//")))
            continue;
        switch (m_stage) {
        case Stage::Signature:
            if (trimmed != QStringLiteral("##@@&&")) {
                m_stage = Stage::Done;
                return Error(line->number, kNotAtol);
            }
            m_stage = Stage::Status;
            break;
        case Stage::Status:
            if (trimmed != QStringLiteral("#")) {
                m_stage = Stage::Done;
                // A status line of "@" means the file was already loaded and gets its own message.
                return Error(line->number, trimmed == QStringLiteral("@") ? kLoaded : kNotAtol);
            }
            m_stage = Stage::Body;
            break;
        case Stage::Body:
            if (std::optional<ExchangeItem> item = Body(*line, trimmed))
                return item;
            break;
        case Stage::Done:
            break;
        }
    }
    return std::nullopt;
}

std::optional<ExchangeItem> AtolReader::Body(const LineSource::Line& line, const QString& trimmed) {
    // A command line sets the mode for every following line until the next "$$$" line and is
    // itself reported as a Command item.
    if (trimmed.startsWith(QStringLiteral("$$$"))) {
        m_command = AtolCommandOf(trimmed);
        switch (m_command) {
        case AtolCommand::AddQuantity:
        case AtolCommand::ReplaceQuantity:
        case AtolCommand::ReplaceQuantityWithoutSale:
            m_mode = Mode::Goods;
            break;
        case AtolCommand::AddBarcodes:
            m_mode = Mode::Barcodes;
            break;
        case AtolCommand::DeleteAllWares:
            m_mode = Mode::DeleteWares;
            break;
        case AtolCommand::DeleteAllBarcodes:
            m_mode = Mode::DeleteBarcodes;
            break;
        case AtolCommand::Other:
            m_mode = Mode::Ignore;
            break;
        }
        return Command(line.number, m_command, trimmed, false);
    }
    switch (m_mode) {
    case Mode::Goods: {
        std::optional<ExchangeItem> item = GoodsRecord(trimmed, line.number, m_goodsRead);
        // Only good and group items advance the count that IdError uses; errors do not.
        if (item && item->kind == ItemKind::Good)
            ++m_goodsRead;
        return item;
    }
    case Mode::Barcodes:
        return BarcodeLine(trimmed, line.number);
    case Mode::DeleteWares:
    case Mode::DeleteBarcodes:
        // In the delete modes every following non-blank line is passed on as a repeat of the
        // current command.
        return Command(line.number, m_command, trimmed, true);
    case Mode::Ignore:
        break;
    }
    return std::nullopt;
}

std::vector<ExchangeItem> ReadAtol(QIODevice& device) {
    std::vector<ExchangeItem> items;
    AtolReader reader(device);
    while (std::optional<ExchangeItem> item = reader.Next())
        items.push_back(std::move(*item));
    return items;
}

QByteArray AtolHeaderLines() {
    // After the signature and status lines comes an empty line, then $$$ADDQUANTITY, so the
    // records WriteAtol puts next are read back in Goods mode.
    return QByteArrayLiteral("##@@&&\r\n#\r\n\r\n$$$ADDQUANTITY\r\n");
}

QByteArray AtolLine(const GoodRecord& good) {
    // All 66 fields start empty, and fields not set below stay empty.
    QStringList fields(kWrittenFields);
    auto set = [&](int number, const QString& text) { fields[number - 1] = text; };

    set(1, QString::number(good.id));
    QStringList barcodes;
    for (const QString& barcode : good.barcodes)
        if (!barcode.isEmpty())
            barcodes << barcode;
    set(2, barcodes.join(u','));
    set(3, QString(good.name).replace(u';', kSemicolonMark));
    const QString price = Text(good.price).trimmed();
    set(5, price.isEmpty() ? QStringLiteral("0") : price);
    // Lower-cased, so "Да" or "1" gives 1; anything else, including no value, gives 0.
    const QString weight = Text(good.weightFlag).toLower();
    set(8, weight == QStringLiteral("да") || weight == QStringLiteral("1") ? QStringLiteral("1")
                                                                           : QStringLiteral("0"));
    static const char* const kKinds[] = {"Т", "АТ", "Р", "У", "СПР"};
    // A payment kind not in the table is written as 1.
    QString kind = QStringLiteral("1");
    for (int i = 0; i < 5; ++i)
        if (Text(good.paymentKind) == QString::fromUtf8(kKinds[i]))
            kind = QString::number(i + 1);
    set(13, kind);
    set(14, QStringLiteral("1"));
    set(16, good.parentGroup ? QString::number(*good.parentGroup) : QString());
    set(17, good.isGood ? QStringLiteral("1") : QStringLiteral("0"));
    const std::optional<int> vat = ParseInt(Text(good.vat).trimmed());
    set(23, vat && *vat >= 1 && *vat <= 12 ? QString::number(*vat) : QStringLiteral("6"));
    set(55, QString::number(good.markType.value_or(0)));
    set(61, Text(good.countryCode));
    // A unit not found in db::Units() leaves field 66 empty, which the reader takes as position 0.
    const std::optional<int> position = good.unit ? AtolPositionOfUnit(*good.unit) : std::nullopt;
    set(66, position ? QString::number(*position) : QString());

    QString line;
    for (const QString& field : fields)
        line += detail::WithoutControl(field) + u';';
    line += QStringLiteral("\r\n");
    return platform::ToCp1251Lossy(line);
}

bool WriteAtol(QIODevice& device, std::span<const GoodRecord> records) {
    // A write counts only when every byte went out. The first short write stops with false,
    // leaving whatever was already written on the device.
    auto put = [&](const QByteArray& bytes) { return device.write(bytes) == bytes.size(); };
    if (!put(AtolHeaderLines()))
        return false;
    for (const GoodRecord& record : records)
        if (!put(AtolLine(record)))
            return false;
    return true;
}

} // namespace orkal::exchange
