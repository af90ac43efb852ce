/*
 * Runs a scanned marking code through the checks that decide whether its unit may join the
 * receipt, filling one ScannedUnit as it goes. FromDialog runs the length gate, Format (which
 * resets the unit, formats the code and cuts out GTIN, serial and MRP), the GTIN comparison, the
 * duplicate check, AskQuantity, PriceUnit and Check, stopping at the first failure. FromEntryLine
 * runs the same steps without the gate and the GTIN comparison. The receipt, the marked units and
 * the state are held as const references; the screen shows the messages and runs the online and
 * register checks. MarkedUnitRowOf turns an accepted unit into its list row.
 */
#include "sale/MarkCodeScan.h"

#include "marking/FormatMarkCode.h"
#include "marking/MarkCodeParts.h"
#include "marking/MarkTypes.h"
#include "shared/Money.h"

namespace orkal::sale {

using shared::FormatFixed;
using shared::Units;
using shared::UnitsOrZero;

namespace {

constexpr int kTobacco = 4;
constexpr int kShoes = 5;
constexpr int kKilogram = 11;
constexpr int kLitre = 41;
constexpr int kSale = 1;

// Types 12 and 16 share a refusal text, a GTIN-label rule, a mismatch wording and a length gate.
bool IsPhotoType(int markType) {
    return markType == 12 || markType == 16;
}

// A name in a question: cut to `keep` characters and "..." once it has `from` characters.
QString CutName(const QString& name, int from, int keep) {
    // From 51, keep 47: a 51-character name becomes 47 characters plus "...", 50 in all; a
    // 50-character name stays whole.
    return name.size() >= from ? name.left(keep) + "..." : name;
}

// Lets GTINs padded differently compare equal: "04601234567890" and "4601234567890" both become
// "4601234567890". An all-zero text becomes empty.
QString WithoutLeadingZeros(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char('0'))
        ++i;
    return text.mid(i);
}

// The good's barcode on the dialog says which GTIN its codes must carry, unless it is a stand-in.
bool GtinLabelNamesAGood(int markType, const QString& label) {
    // For these types only the letters 'x' are stripped, so a label made of nothing but 'x' of any
    // length names no good.
    if (IsPhotoType(markType))
        return !QString(label).remove(QLatin1Char('x')).isEmpty();
    // Any other type names no good only when the label is empty or exactly kNoGtin.
    return !label.isEmpty() && label != QLatin1String(MarkCodeScan::kNoGtin);
}

QString DialogPriceRefusal(const QString& price, int row, const QString& rowPrice) {
    return "Наличие в чеке нескольких единиц одного вида товара\r\nпо разным ценам НЕ допускается.\r\n"
           "Добавляемая единица: цена " +
           price + " руб.\r\nПозиция в чеке (строка " + QString::number(row) + "): цена за ед. " + rowPrice +
           " руб.";
}

QString EntryLinePriceRefusal(const QString& price, int row, const QString& rowPrice) {
    return " Наличие в чеке нескольких единиц одного товара     \r\n по разным ценам НЕ допускается.     "
           "\r\n\r\n Добавляемая единица: цена " +
           price + " руб.  \r\n Позиция в чеке (строка " + QString::number(row) + "): цена за ед. " +
           rowPrice + " руб. ";
}

} // namespace

MarkCodeScan::MarkCodeScan(const ReceiptModel& receipt, const MarkedUnits& units,
                           const SalesScreenState& state, MarkEntryScreen& screen)
    : m_receipt(receipt), m_units(units), m_state(state), m_screen(screen) {}

// Three answers: nullopt when the type has no rule (FromDialog shows kUnsupported), false when the
// scan is too short (ignored silently), true to go on. Tobacco passes at exactly 29 or from 40 up,
// so 35 fails; types 19, 20 and 23 to 50 pass at any length.
std::optional<bool> MarkCodeScan::PassesLengthGate(int markType, int length) {
    switch (markType) {
    case kTobacco:
        return length == 29 || length >= 40;
    case kShoes:
        return length >= 127;
    case 9:
    case 10:
    case 11:
        return length > 82;
    case 12:
    case 16:
        return length > 28;
    case 13:
    case 15:
        return length > 29;
    case 17:
        return length > 30;
    default:
        if (markType == 19 || markType == 20 || (markType >= 23 && markType <= 50))
            return true;
        return std::nullopt;
    }
}

QString MarkCodeScan::FormatRefusal(int markType) {
    if (markType == kTobacco)
        return "Считанный штрихкод не соответствует формату\r\nдля типа маркировки 'табачные изделия'.";
    if (markType == kShoes)
        return "Считанный штрихкод не соответствует требованиям\r\nк маркировке обувных товаров.";
    if (IsPhotoType(markType))
        return "Считанный штрихкод не соответствует\r\nформату для типа маркировки\r\n'" +
               QString::fromUtf8(marking::MarkTypeDisplayName(markType)) + "'.";
    return "Считанный штриховой код не соответствует формату\r\nдля типа маркировки " +
           QString::fromUtf8(marking::MarkTypeFormatErrorName(markType));
}

QString MarkCodeScan::GtinMismatchQuestion(int markType, const QString& goodName) {
    if (markType == kShoes)
        return "Для добавляемого в чек товара GTIN из БД и GTIN из DataMatrix\r\nНЕ СОВПАДАЮТ!!!\r\n"
               "В чек будет добавлен товар\r\n*" +
               goodName + "*\r\nПродолжить?";
    QString name;
    QString fromCode;
    if (markType == kTobacco) {
        name = CutName(goodName, 51, 47);
        fromCode = "и GTIN, выделенный из штрихкода маркировки,";
    } else {
        name = CutName(goodName, 46, 42);
        fromCode = IsPhotoType(markType) ? "и GTIN, выделенный из считанного ШК."
                                         : "и GTIN, выделенный из ШК маркировки DataMatrix,";
    }
    return "GTIN добавляемого в чек товара:\r\n<" + name + ">\r\n" + fromCode +
           "\r\nНЕ СОВПАДАЮТ!!!\r\nВсё равно продолжить?";
}

bool MarkCodeScan::Format(int markType, const QString& scan) {
    // The unit is cleared on every scan so that nothing from an earlier refused scan reaches the
    // next one.
    m_unit = ScannedUnit{};
    // GS1 layout: application identifier 01 at offset 0, its 14-digit GTIN, then identifier 21 at
    // offset 2 + 14 = 16.
    if (markType == kShoes &&
        (scan.mid(0, 2) != QLatin1String("01") || scan.mid(16, 2) != QLatin1String("21")))
        return false;
    const marking::MarkFormatValues f = marking::FormatScannedMarkCode(scan.toStdString(), markType);
    // Any nonzero failure flag refuses the scan before any field of the unit is filled.
    if (f.MarkFormatFailed != 0)
        return false;
    m_unit.formattedCode = QString::fromStdString(f.FormattedMarkCode);
    m_unit.escapedCode = QString::fromStdString(f.EscapedMarkCode);
    m_unit.packUnits = f.PackUnitsInCode;
    m_unit.weightFromCode = QString::fromStdString(f.WeightFromCode);
    return CutParts(markType);
}

// Fills GTIN, serial and MRP from the formatted code; these feed the duplicate check, the GTIN
// comparison and the tobacco price.
bool MarkCodeScan::CutParts(int markType) {
    const std::optional<marking::MarkCodeParts> parts =
        marking::CutMarkCode(markType, m_unit.formattedCode.toStdString());
    if (!parts)
        return false;
    m_unit.gtin = QString::fromStdString(parts->ScannedGTIN);
    m_unit.serial = QString::fromStdString(parts->ScannedSerial);
    m_unit.mrp = QString::fromStdString(parts->MRPFromCode);
    return true;
}

bool MarkCodeScan::IsDuplicate() const {
    return m_units.FindUnit(m_unit.gtin, m_unit.serial).has_value();
}

bool MarkCodeScan::AskQuantity(const db::CatalogueRecord& good) {
    // A weight or volume is asked only when the code carried none; a cancelled question refuses
    // the unit.
    if ((good.unit == kKilogram || good.unit == kLitre) && m_unit.weightFromCode.isEmpty()) {
        const std::optional<QString> amount =
            m_screen.AskAmount(good.unit == kKilogram ? kWeightCaption : kVolumeCaption);
        if (!amount)
            return false;
        m_unit.weightFromCode = *amount;
    } else if (good.unit == 0 && good.fractional) {
        const std::optional<PartialSale> part = m_screen.AskPartOfPack(good);
        if (!part)
            return false;
        m_unit.partialSale = *part;
    }
    return true;
}

bool MarkCodeScan::PriceUnit(const db::CatalogueRecord& good, Path path) {
    // Tobacco is priced from the MRP in the code, other goods from the catalogue price; an
    // unreadable value counts as zero.
    const Units retail = UnitsOrZero(good.markType == kTobacco ? m_unit.mrp : good.price);
    const PartialSale& part = m_unit.partialSale;
    // With a part of the pack set, the price is worked out with Round0 from the part's
    // denominator, otherwise converted to cents.
    const Units cents = part.IsSet() ? Units(shared::Round0(retail, Units(part.denominator) * 10'000))
                                     : Units(shared::UnitsToCents(retail));
    m_unit.unitPrice = FormatFixed(cents * 10'000, 2);
    // The price is formatted before this test so the unit carries it even when refused; zero or
    // less shows kNoUnitPrice for tobacco, kZeroPartPrice otherwise.
    if (cents <= 0) {
        m_screen.ShowError(good.markType == kTobacco ? kNoUnitPrice : kZeroPartPrice);
        return false;
    }

    const QString id = QString::number(good.id);
    // When this lookup returns -1 the unit is refused, and the message quotes the row
    // FindPositionRow gives and that row's price.
    if (m_receipt.FindPositionRowAtPrice(id, m_unit.unitPrice) == -1) {
        const int row = m_receipt.FindPositionRow(id);
        const QString rowPrice = m_receipt.Cell(row, kColPrice);
        m_screen.ShowError(path == Path::Dialog ? DialogPriceRefusal(m_unit.unitPrice, row, rowPrice)
                                                : EntryLinePriceRefusal(m_unit.unitPrice, row, rowPrice));
        return false;
    }
    const QString discount = m_receipt.ReceiptDiscountKind().trimmed();
    // Only warns, never refuses: tobacco, FindPositionRow returning 0, and a receipt discount kind
    // that is neither blank nor "N".
    if (good.markType == kTobacco && m_receipt.FindPositionRow(id) == 0 && !discount.isEmpty() &&
        discount != QLatin1String("N"))
        m_screen.ShowWarning(path == Path::Dialog ? kTobaccoDiscount : kEntryLineTobaccoDiscount);
    return true;
}

bool MarkCodeScan::Check(const db::CatalogueRecord& good, Path path) {
    // The online check runs only for a sale with the API enabled and the mark type in the online
    // list; DropScan stops before the register is asked.
    if (m_state.OperationType() == kSale && m_state.ApiOptions().enabled &&
        m_state.OnlineCheckTypes().Contains(good.markType) &&
        m_screen.CheckOnline(good, m_unit,
                             path == Path::Dialog ? ScanSource::Dialog : ScanSource::EntryLine) ==
            OnlineStep::DropScan)
        return false;
    return m_screen.CheckInRegister(good, m_unit);
}

MarkCodeScan::Outcome MarkCodeScan::FromDialog(const db::CatalogueRecord& good, const QString& gtinLabel,
                                               const QString& scan) {
    const int type = good.markType;
    const std::optional<bool> gate = PassesLengthGate(type, int(scan.size()));
    if (!gate) {
        m_screen.ShowError(kUnsupported);
        return Outcome::Unsupported;
    }
    if (!*gate)
        return Outcome::Ignored;
    if (!Format(type, scan)) {
        m_screen.ShowError(FormatRefusal(type));
        return Outcome::Refused;
    }
    // The question is skipped when the label names no good or the GTINs match ignoring case and
    // leading zeros; a No refuses. Shoes get Yes/No, other types Yes/No/Cancel.
    if (GtinLabelNamesAGood(type, gtinLabel) &&
        WithoutLeadingZeros(m_unit.gtin).compare(WithoutLeadingZeros(gtinLabel), Qt::CaseInsensitive) != 0 &&
        !m_screen.AskToGoOn(GtinMismatchQuestion(type, good.name), type != kShoes))
        return Outcome::Refused;
    if (IsDuplicate()) {
        m_screen.ShowError(kDuplicate);
        return Outcome::Refused;
    }
    if (!AskQuantity(good) || !PriceUnit(good, Path::Dialog) || !Check(good, Path::Dialog))
        return Outcome::Refused;
    return Outcome::Accepted;
}

std::optional<bool> MarkCodeScan::FromEntryLine(const db::CatalogueRecord& good, const QString& source) {
    // Unlike the dialog, a failed format shows nothing and returns nullopt, so the caller can fall
    // back to the scan dialog.
    if (!Format(good.markType, source))
        return std::nullopt;
    if (IsDuplicate()) {
        m_screen.ShowError(kEntryLineDuplicate);
        return false;
    }
    // Short-circuits in order: a cancelled amount skips pricing, and a refused price skips both
    // online and register checks.
    return AskQuantity(good) && PriceUnit(good, Path::EntryLine) && Check(good, Path::EntryLine);
}

MarkedUnitRow MarkedUnitRowOf(const db::CatalogueRecord& good, const ScannedUnit& unit, int unitCode) {
    MarkedUnitRow row;
    row.goodId = QString::number(good.id);
    row.gtin = unit.gtin;
    row.serial = unit.serial;
    row.markCode = unit.formattedCode;
    row.plannedStatus = QString::number(unit.plannedStatus);
    row.checkResult = QString::number(unit.checkResultRaw);
    // Numerator and denominator stay at their defaults for a whole pack.
    if (unit.partialSale.IsSet()) {
        row.numerator = QString::number(unit.partialSale.numerator);
        row.denominator = QString::number(unit.partialSale.denominator);
    }
    row.packUnits = QString::number(unit.packUnits);
    row.unit = QString::number(unitCode);
    // Only kilogram and litre units carry a measured amount, written with three decimals.
    if (unitCode == kKilogram || unitCode == kLitre)
        row.measured = FormatFixed(UnitsOrZero(unit.weightFromCode), 3);
    row.permissive = unit.permissive;
    return row;
}

} // namespace orkal::sale
