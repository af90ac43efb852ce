/*
 * Turns the sales screen's receipt model into the fiscal positions sent to the register.
 * SettleReceipt is the entry point. It skips documents that are not kind 3 or whose total is about
 * zero, then runs CheckReceipt's validations and confirmations, then BuildFiscalPositions. There,
 * Builder chooses the prepayment, advance or full-payment layout from the payment method sign.
 * Errors and cancels travel as a Stop exception caught at the entry points, where empty text means
 * the cashier cancelled. FiscalMarkedUnits copies the live marked-unit rows into the form Builder
 * matches by good ID.
 */
#include "register/FiscalPositions.h"

#include "db/CodeTables.h"
#include "marking/MarkTypes.h"
#include "sale/MarkedUnits.h"
#include "sale/OperationCodes.h"
#include "sale/ReceiptModel.h"
#include "shared/Money.h"

namespace orkal::kkt {

namespace {

using sale::ReceiptModel;

// Appended to errors that mean the program's state is inconsistent rather than the cashier's
// input.
constexpr const char* kRestartAndReport =
    "\r\n\r\n Перезапустите программу и продолжите работу.     "
    "\r\n\r\n Сообщите о возникшей проблеме разработчику программы.     ";
// The item kind every prepayment and advance position carries.
constexpr const char* kPrepaymentKind = "10";
constexpr int kFirstMarkType = 4;
constexpr int kLastMarkType = 50;
constexpr int kWeighed = 11;
constexpr int kByVolume = 41;

// Thrown inside the builder to stop at the first error; never leaves this file.
struct Stop {
    QString text; // empty when the cashier cancelled
};

// Example: " 12 " gives 12; "1.5", "" and "abc" give nullopt.
std::optional<int> WholeNumber(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

class Builder {
public:
    Builder(const ReceiptModel& receipt, const FiscalBuildInputs& in) : m_receipt(receipt), m_in(in) {}

    // The positions are moved out, so each Builder is used for one Build only.
    FiscalPositions Build() {
        switch (m_in.paymentMethodSign) {
        case sale::kPrepaymentFull:
        case sale::kPrepaymentPart:
            BuildPrepayments();
            break;
        case sale::kAdvance:
            BuildAdvance();
            break;
        default:
            BuildFullPayment();
            break;
        }
        return std::move(m_positions);
    }

private:
    // Asks the VAT prompt; a cancel stops.
    QString AskVat(const QString& caption) {
        // A missing callback counts as a cancel, and so does any rate outside 1..12. A returned
        // code is therefore always 1..12.
        const std::optional<int> rate = m_in.askVatRate ? m_in.askVatRate(caption) : std::nullopt;
        if (!rate || *rate < 1 || *rate > 12)
            throw Stop{};
        return QString::number(*rate);
    }

    // The row's own rate counts when `rowRate` is given (full payment); prepayments and the
    // advance are always asked where VAT applies.
    QString VatCode(const std::optional<QString>& rowRate, const QString& caption) {
        // Maps the taxation system to a VAT code. System 1 always uses the rate, and 16 and 32
        // always give "6". Systems 2 and 4 follow usnWithNds: 0 gives "6", 1 uses the rate, and
        // any other value is an error. System 8 and unknown systems stop the build.
        switch (m_in.taxSystem) {
        case 1:
            return VatAsked(rowRate, caption);
        case 2:
        case 4:
            if (m_in.usnWithNds == 0)
                return "6";
            if (m_in.usnWithNds == 1)
                return VatAsked(rowRate, caption);
            throw Stop{"Сбой в работе программы:   \r\nНекорректное значение опции   \r\n"
                       "'Работа по УСН облагается НДС'. "};
        case 16:
        case 32:
            return "6";
        case 8:
            throw Stop{
                " При работе программы возникла ошибка:     \r\n 'указана некорректная СНО - ЕНВД'.     "
                "\r\n\r\n Укажите требуемую СНО и продолжите работу.     "};
        default:
            throw Stop{QString(" При работе программы произошла ошибка:     \r\n 'неизвестная система "
                               "налогообложения'.     ") +
                       kRestartAndReport};
        }
    }

    // A row rate of " 3" is used as "3". A rate of "0", "13" or non-numeric text falls through to
    // the prompt with the row's caption.
    QString VatAsked(const std::optional<QString>& rowRate, const QString& caption) {
        if (rowRate) {
            const std::optional<int> rate = WholeNumber(*rowRate);
            if (rate && *rate >= 1 && *rate <= 12)
                return QString::number(*rate);
        }
        return AskVat(caption);
    }

    static QString RowCaption(int row) {
        return "Укажите ставку НДС для товара в строке " + QString::number(row);
    }

    // The row's sum in kopecks; `error` when it is not a number.
    shared::Wide RowSumCents(int row, const QString& error) const {
        // A sum that cannot be parsed stops the build with the caller's row-specific message.
        // Otherwise the sum is converted to kopecks.
        const auto sum = shared::ParseUnits(m_receipt.Cell(row, sale::kColSum));
        if (!sum)
            throw Stop{error};
        return shared::UnitsToCents(*sum);
    }

    void BuildPrepayments() {
        // Rows are taken from 1, so row 0 of the model is never read as a position.
        for (int row = 1; row < m_receipt.RowCount(); ++row) {
            if (!m_receipt.IsActive(row))
                continue;
            const shared::Wide sum = RowSumCents(
                row, " При работе программы возникла ошибка:     \r\n 'некорректная сумма в позиции " +
                         QString::number(row) + "'. " + kRestartAndReport);
            // A row with a zero or negative sum, such as a fully discounted one, adds no position.
            if (sum <= 0)
                continue;
            // The row's sum becomes the price at quantity 1, so price times quantity is the amount
            // prepaid.
            FiscalPosition p = Prepayment(shared::FormatCents(sum));
            p.goodId = m_receipt.Cell(row, sale::kColId).trimmed();
            p.name = m_receipt.Cell(row, sale::kColName).trimmed();
            // nullopt ignores the row's own rate, so the cashier is asked for each row wherever
            // VAT applies.
            p.vatCode = VatCode(std::nullopt, RowCaption(row));
            m_positions.push_back(std::move(p));
        }
    }

    static FiscalPosition Prepayment(const QString& amount) {
        FiscalPosition p;
        p.kind = kPrepaymentKind;
        // Price and base price are both the amount, the unit is pieces, and no pack count is
        // carried.
        p.basePrice = p.price = amount;
        p.quantity = "1";
        p.unitCode = "0";
        p.packUnits.clear();
        return p;
    }

    void BuildAdvance() {
        const sale::ReceiptState& buyer = m_receipt.State();
        // A legal-entity buyer must have a name. An empty INN needs the cashier's confirmation; a
        // given one must be 10 or 12 characters.
        if (buyer.legalEntity) {
            if (buyer.buyerName.trimmed().isEmpty())
                throw Stop{" Не указано название покупателя.     "};
            const QString inn = buyer.buyerInn.trimmed();
            if (inn.isEmpty()) {
                if (!m_in.askYesNo ||
                    !m_in.askYesNo(" Не указан ИНН покупателя.      \r\n\r\n Всё равно продолжить?     "))
                    throw Stop{};
            } else if (inn.size() != 10 && inn.size() != 12) {
                throw Stop{" Некорректный ИНН покупателя.     "};
            }
        }
        // One nameless position carries the whole receipt total.
        FiscalPosition p = Prepayment(m_receipt.ReceiptTotal());
        p.vatCode = VatCode(std::nullopt, "Укажите ставку НДС");
        m_positions.push_back(std::move(p));
    }

    void BuildFullPayment() {
        for (int row = 1; row < m_receipt.RowCount(); ++row) {
            if (!m_receipt.IsActive(row))
                continue;
            const shared::Wide sum = RowSumCents(
                row, " При работе программы произошел сбой:     \r\n 'некорректная сумма в строке " +
                         QString::number(row) + "'.    " + kRestartAndReport);
            if (sum <= 0)
                continue;
            // An empty or unreadable mark type counts as 0, so the row goes out as an ordinary
            // good.
            const int markType = WholeNumber(m_receipt.Side(row, sale::kSlotMarkType)).value_or(0);
            if (markType == 0)
                AddUnmarked(row);
            else
                AddMarked(row, markType);
        }
    }

    // The row's country, the domestic one included: the books and a legal entity's receipt keep it.
    QString Country(int row) const { return m_receipt.Cell(row, sale::kColCountry).trimmed(); }

    void AddUnmarked(int row) {
        FiscalPosition p;
        p.goodId = m_receipt.Cell(row, sale::kColId).trimmed();
        p.name = m_receipt.Cell(row, sale::kColName).trimmed();
        if (p.name.isEmpty())
            throw Stop{" Отсутствует название товара в строке " + QString::number(row) + "     "};
        const QString kind = m_receipt.Cell(row, sale::kColObjectKind).trimmed();
        const std::optional<int> kindNumber = WholeNumber(kind);
        // The kind column holds either a number or a name; a name is turned into its number by
        // PaymentKindNumber.
        p.kind = QString::number(kindNumber ? *kindNumber : db::PaymentKindNumber(kind));
        const std::optional<int> id = WholeNumber(p.goodId);
        p.price = m_receipt.Cell(row, sale::kColPrice).trimmed();
        // The base price comes from the row's side data only for a good with a nonzero numeric ID.
        // Otherwise it repeats the price.
        p.basePrice = id && *id != 0 ? m_receipt.Side(row, sale::kSlotBasePrice).trimmed() : p.price;
        p.quantity = m_receipt.Cell(row, sale::kColQuantity).trimmed();
        p.country = Country(row);
        p.declaration = m_receipt.Cell(row, sale::kColDeclaration).trimmed();
        p.gtin = m_receipt.Side(row, sale::kSlotBarcode).trimmed();
        p.vatCode = VatCode(m_receipt.Side(row, sale::kSlotTax), RowCaption(row));
        const std::optional<int> unit = WholeNumber(m_receipt.Side(row, sale::kSlotUnit));
        // A unit that is missing, non-numeric or rejected by IsValidUnit stops the build and names
        // the position.
        if (!unit || !db::IsValidUnit(*unit))
            throw Stop{
                " Не указано или указано некорректное значение     \r\n реквизита 'мера количества' для "
                "позиции:     \r\n < " +
                p.name + " > (строка " + QString::number(row) + ")     "};
        p.unitCode = QString::number(*unit);
        m_positions.push_back(std::move(p));
    }

    // Names of 51 characters or more become the first 47 plus "...", 50 in all, to keep the
    // message short.
    static QString ShortName(const QString& name) { return name.size() >= 51 ? name.left(47) + "..." : name; }

    // Emits one position per marked unit whose good ID equals the row's. A row with three scanned
    // codes gives three positions, and a row with no matching unit gives none.
    void AddMarked(int row, int markType) {
        if (markType < kFirstMarkType || markType > kLastMarkType)
            throw Stop{" В работе программы произошел сбой:   \n\r неизвестный тип маркировки.     "};
        const QString goodId = m_receipt.Cell(row, sale::kColId).trimmed();
        if (!WholeNumber(goodId))
            throw Stop{" В работе программы произошел сбой:     \r\n 'некорректный ID товара в строке " +
                       QString::number(row) + "'.     " + kRestartAndReport};
        const QString name = m_receipt.Cell(row, sale::kColName).trimmed();
        const QString kindText = m_receipt.Cell(row, sale::kColObjectKind).trimmed();
        QString kind;
        // Only two kinds are accepted for marked goods, as a letter code or as its number;
        // anything else leaves `kind` empty.
        if (kindText == QStringLiteral("Т") || kindText == QLatin1String("33"))
            kind = "33";
        else if (kindText == QStringLiteral("АТ") || kindText == QLatin1String("31"))
            kind = "31";
        for (const MarkedUnit& unit : m_in.markedUnits) {
            if (unit.goodId.trimmed() != goodId)
                continue;
            // The kind is checked only once a matching unit exists, so a row without units never
            // raises this error.
            if (kind.isEmpty())
                throw Stop{
                    " Некорректный признак предмета расчета    \r\n для маркированного товара в строке " +
                    QString::number(row) + ":     \r\n < " + ShortName(name) +
                    " >     \r\n\r\n Тип маркировки: '" +
                    QString::fromUtf8(marking::MarkTypeDisplayName(markType)) +
                    "'     \r\n Допустимые значения: 'Товар', 'Подакцизный товар'.     \r\n\r\n Укажите "
                    "в карточке товара корректное значение     \r\n реквизита 'признак предмета "
                    "расчета'.     "};
            FiscalPosition p;
            p.goodId = goodId;
            p.name = name;
            p.kind = kind;
            p.basePrice = m_receipt.Side(row, sale::kSlotBasePrice).trimmed();
            p.country = Country(row);
            p.markType = QString::number(markType);
            p.gtin = unit.gtin;
            p.serial = unit.serial;
            p.packUnits = unit.packUnits;
            p.markCode = unit.markCode;
            p.vatCode = VatCode(m_receipt.Side(row, sale::kSlotTax), RowCaption(row));
            p.price = m_receipt.Cell(row, sale::kColPrice).trimmed();
            // Weighed or by-volume units send their measured amount and unit. A part of a pack
            // sends the numerator as the quantity plus an "n/d" part. Anything else is one piece.
            if (unit.measure == kWeighed || unit.measure == kByVolume) {
                p.quantity = unit.measuredQuantity.trimmed();
                p.unitCode = QString::number(unit.measure);
            } else if (unit.numerator != 0) {
                p.quantity = QString::number(unit.numerator);
                p.unitCode = "0";
                p.part = QString::number(unit.numerator) + "/" + QString::number(unit.denominator);
            } else {
                p.quantity = "1";
                p.unitCode = "0";
            }
            p.plannedStatus = unit.plannedStatus;
            // With both values present the second goes first: second "B" and first "A" give "B&A".
            p.industryAttribute = unit.permissiveSecond.isEmpty()
                                      ? unit.permissiveFirst
                                      : unit.permissiveSecond + "&" + unit.permissiveFirst;
            m_positions.push_back(std::move(p));
        }
    }

    const ReceiptModel& m_receipt;
    const FiscalBuildInputs& m_in;
    FiscalPositions m_positions;
};

// Types 1..4 map to the four names in order; any other value gives an empty name.
QString OperationName(int type) {
    static const char* const kNames[] = {"ПРИХОД", "ВОЗВРАТ ПРИХОДА", "РАСХОД", "ВОЗВРАТ РАСХОДА"};
    return type >= 1 && type <= 4 ? QString(kNames[type - 1]) : QString();
}

// Signs 1..4 map to the four names in order; any other value gives an empty name.
QString SignName(int sign) {
    static const char* const kNames[] = {"ПРЕДОПЛАТА 100%", "ПРЕДОПЛАТА", "АВАНС", "ПОЛНЫЙ РАСЧЕТ"};
    return sign >= 1 && sign <= 4 ? QString(kNames[sign - 1]) : QString();
}

bool AllowedUnit(const QString& text) {
    const std::optional<int> unit = WholeNumber(text);
    return unit && db::IsValidUnit(*unit);
}

// The checks of "РАСЧЕТ" before any position is built.
void CheckReceipt(const ReceiptModel& receipt, const FiscalBuildInputs& in) {
    const int operation = in.operationType;
    const int sign = in.paymentMethodSign;
    if (operation < 1 || operation > 4)
        throw Stop{
            " При работе программы произошел сбой:     \r\n 'некорректный признак расчета'.     \r\n\r\n "
            "Перезапустите программу и продолжите работу.     \r\n\r\n Сообщите о возникшей проблеме "
            "разработчику.     "};
    if (sign < 1 || sign > 4)
        throw Stop{
            " При работе программы возникла ошибка:     \r\n 'неизвестный признак способа расчета'.     " +
            QString(kRestartAndReport)};
    // Expense operations allow only full payment. Every other sign is refused with both names in
    // the message.
    const bool expense = operation == sale::kExpense || operation == sale::kExpenseReturn;
    if (expense && sign != sale::kFullPayment)
        throw Stop{" Признак способа расчета ''" + SignName(sign) +
                   "'' не поддерживается     \r\n для признака "
                   "расчета ''" +
                   OperationName(operation) + "''.     "};

    // Tax system 8 gets its own message before the general check of whether a code exists.
    if (in.taxSystem == 8)
        throw Stop{" При работе программы возникла ошибка:     \r\n 'некорректное значение СНО - ЕНВД'.     "
                   "\r\n\r\n "
                   "Укажите требуемую СНО и продолжите работу.     \r\n\r\n Сообщите о возникшей проблеме "
                   "разработчику программы.     "};
    if (!TaxSystemCode(in.taxSystem))
        throw Stop{" Не указана или некорректное значение СНО.    "};
    const QString label = in.taxSystemLabel.trimmed();
    // The label shown on screen must equal one of the two TaxSystemName forms of the chosen
    // system. A mismatch means the two disagree.
    if (label != sale::TaxSystemName(in.taxSystem, false) && label != sale::TaxSystemName(in.taxSystem, true))
        throw Stop{
            " При работе программы возникла ошибка:     \r\n 'некорректное значение системы налогообложения "
            "(СНО)'.     \r\n\r\n Укажите требуемую СНО и продолжите работу.     \r\n\r\n Сообщите о "
            "возникшей проблеме разработчику программы.     "};

    // This loop looks at every row, inactive ones included, so any marked row refuses an expense
    // receipt.
    for (int row = 1; row < receipt.RowCount(); ++row) {
        if (expense && WholeNumber(receipt.Side(row, sale::kSlotMarkType)).value_or(0) > 0)
            throw Stop{" Признак расчета '" + OperationName(operation) +
                       "' для кассовых чеков,     \r\n содержащих маркированный товар,     \r\n   НЕ "
                       "ПОДДЕРЖИВАЕТСЯ!"};
    }
    for (int row = 1; row < receipt.RowCount(); ++row) {
        if (!receipt.IsActive(row))
            continue;
        // The advance has one nameless position, so row names are not required for it.
        if (sign != sale::kAdvance && receipt.Cell(row, sale::kColName).trimmed().isEmpty())
            throw Stop{" Позиция " + QString::number(row) +
                       ":\r\n Отсутствует наименование товара/услуги.    "};
    }
    if (sign == sale::kFullPayment) {
        for (int row = 1; row < receipt.RowCount(); ++row) {
            // Only full payment reads each row's unit, and only rows with a positive sum, which
            // are the rows that become positions.
            if (receipt.IsActive(row) && shared::UnitsOrZero(receipt.Cell(row, sale::kColSum)) > 0 &&
                !AllowedUnit(receipt.Side(row, sale::kSlotUnit)))
                throw Stop{" Позиция " + QString::number(row) +
                           ":\r\n некорректное значение реквизита 'мера количества'.     "};
        }
    }

    QString question;
    if (sign == sale::kPrepaymentFull || sign == sale::kPrepaymentPart)
        question =
            " Установлен признак способа расчета ''" + SignName(sign) +
            "''.     \r\n\r\n Этот признак будет указан для всех позиций в кассовом чеке.     \r\n\r\n "
            "Продолжить? ";
    else if (sign == sale::kAdvance)
        question =
            " Установлен признак способа расчета ''" + SignName(sign) +
            "''.     \r\n\r\n Кассовый чек будет содержать только одну позицию без наименования     \r\n "
            "на сумму " +
            receipt.ReceiptTotal() + "\r\n\r\n Продолжить? ";
    // A missing callback or a "no" answer cancels the receipt. Signs without a question pass
    // straight on.
    if (!question.isEmpty() && !(in.askYesNo && in.askYesNo(question)))
        throw Stop{};
}

} // namespace

// Operation types 1..4 become check types 0..3.
std::optional<int> CheckTypeCode(int operationType) {
    if (operationType < 1 || operationType > 4)
        return std::nullopt;
    return operationType - 1;
}

// Systems 1, 2, 4, 16 and 32 have codes 0, 1, 2, 4 and 5. Anything else, 8 included, has none.
std::optional<int> TaxSystemCode(int taxSystem) {
    switch (taxSystem) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 16:
        return 4;
    case 32:
        return 5;
    default:
        return std::nullopt;
    }
}

FiscalBuild BuildFiscalPositions(const sale::ReceiptModel& receipt, const FiscalBuildInputs& in) {
    FiscalBuild result;
    try {
        result.positions = Builder(receipt, in).Build();
    } catch (const Stop& stop) {
        // A partial list is never returned next to an error.
        result.positions.clear();
        result.error = stop.text;
        // cancelled is true exactly when the Stop carried no text.
        result.cancelled = stop.text.isEmpty();
    }
    return result;
}

FiscalBuild SettleReceipt(const sale::ReceiptModel& receipt, const FiscalBuildInputs& in) {
    FiscalBuild result;
    // A total within a kopeck of zero is no receipt at all.
    if (in.documentKind != 3 ||
        shared::UnitsOrZero(receipt.ReceiptTotal()) <= 9 * shared::kUnitsPerOne / 1000) {
        result.nothingToDo = true;
        return result;
    }
    try {
        CheckReceipt(receipt, in);
    } catch (const Stop& stop) {
        result.error = stop.text;
        result.cancelled = stop.text.isEmpty();
        return result;
    }
    // BuildFiscalPositions catches its own Stop, so prompts raised while building come back as a
    // result too.
    return BuildFiscalPositions(receipt, in);
}

std::vector<MarkedUnit> FiscalMarkedUnits(const sale::MarkedUnits& units) {
    std::vector<MarkedUnit> out;
    for (const sale::MarkedUnitRow& r : units.Live()) {
        MarkedUnit u;
        u.goodId = r.goodId;
        u.gtin = r.gtin;
        u.serial = r.serial;
        // An empty pack count becomes "0" so that later readers always find a number.
        u.packUnits = r.packUnits.isEmpty() ? QString("0") : r.packUnits;
        u.markCode = r.markCode;
        // toInt gives 0 for unreadable text, which leaves the unit neither weighed, by volume nor
        // a part.
        u.measure = r.unit.toInt();
        u.measuredQuantity = r.measured;
        u.numerator = r.numerator.toInt();
        u.denominator = r.denominator.toInt();
        u.plannedStatus = r.plannedStatus;
        u.permissiveFirst = r.permissive;
        u.permissiveSecond = r.prescription; // goes first in the requisite when there is one
        out.push_back(std::move(u));
    }
    return out;
}

} // namespace orkal::kkt
