/*
 * Puts catalogue goods into the receipt from a typed code, a chosen good, a scanned barcode or a
 * weight label, and adds free-price rows. Each catalogue path resets m_current and runs under
 * Guarded, so a database exception becomes an error message. Admit then checks the payment method,
 * unit, mark type and price and fills m_current. Complete asks for a prescription and a mark code
 * when needed, and WritePosition adds to the good's existing row or writes a new one. Finish
 * clears the partial sale after each of these paths, and weight labels write through WriteWeight
 * instead of Complete.
 */
#include "sale/GoodsAdding.h"

#include "db/CodeTables.h"
#include "sale/ReceiptEditing.h"
#include "shared/DigitText.h"
#include "shared/EanCheckDigit.h"

#include <algorithm>
#include <exception>

namespace orkal::sale {

using db::CatalogueRecord;
using shared::FormatFixed;
using shared::kUnitsPerOne;
using shared::Units;
using shared::UnitsOrZero;

namespace {

// Unit codes compared with CatalogueRecord::unit, and mark types compared with markType.
constexpr int kKilogram = 11;
constexpr int kLitre = 41;
constexpr int kTobacco = 4;
constexpr int kMedicine = 28;
// Enough to tell none, one and several goods apart.
constexpr int kFirstLook = 2;

// Empty text does not count as all digits.
bool AllDigits(const QString& text) {
    return !text.isEmpty() && shared::OnlyDigits(text);
}

// The mark types a position can be written for.
bool IsSellableMarkType(int type) {
    // Mark type 0 is not in the list; callers test it separately before calling.
    return type == kTobacco || type == 5 || (type >= 9 && type <= 13) || (type >= 15 && type <= 17) ||
           type == 19 || type == 20 || (type >= 23 && type <= 50);
}

// -1, no unit, becomes an empty slot rather than "-1".
QString UnitSlot(int unit) {
    return unit < 0 ? QString() : QString::number(unit);
}

// What every new row of a catalogue good takes from its record.
NewPosition PositionOf(const CatalogueRecord& good) {
    // Price, kind, quantity and mark type are left for the caller to set.
    NewPosition p;
    p.goodId = QString::number(good.id);
    p.name = good.name;
    p.objectKind = good.paymentKind;
    p.country = good.country;
    p.unit = UnitSlot(good.unit);
    p.tax = good.tax.trimmed();
    return p;
}

// The barcode shown in the "nothing found" warning.
QString ShownCode(const QString& code) {
    // More than 24 characters become the first 22 plus "...", so at most 25 are shown.
    return code.size() > 24 ? code.left(22) + "..." : code;
}

} // namespace

GoodsAdding::GoodsAdding(ReceiptModel& receipt, const SalesScreenState& state, db::GoodsCatalogue& catalogue,
                         AddingScreen& screen, MarkedGoodEntry& marked)
    : m_receipt(receipt), m_state(state), m_catalogue(catalogue), m_screen(screen), m_marked(marked) {}

// Names over 50 characters become the first 47 plus "...".
QString GoodsAdding::ShortName(const QString& name) {
    return name.size() > 50 ? name.left(47) + "..." : name;
}

// The four texts differ only by how the good was found; code appears only in the Code text.
QString GoodsAdding::UnitMessageText(UnitMessage kind, const CatalogueRecord& good,
                                     const QString& code) const {
    const QString name = ShortName(good.name);
    switch (kind) {
    case UnitMessage::Code:
        return " У найденного по коду " + code + " товара:     \r\n < " + name +
               " >     \r\n некорректное значение реквизита 'мера количества'.   \r\n\r\n"
               " Товар не может быть добавлен в чек.     ";
    case UnitMessage::Barcode:
        return " У найденного товара     \r\n < " + name +
               " >     \r\n некорректное значение реквизита 'мера количества'.     \r\n\r\n"
               " Товар не может быть добавлен в чек. ";
    case UnitMessage::Name:
        return " У выбранного Вами товара :     \r\n  < " + name +
               " >     \r\n некорректное значение реквизита 'мера количества'     \r\n (единицы "
               "измерения)\r\n\r\n"
               " Товар не может быть добавлен в чек.     ";
    case UnitMessage::List:
        return " У выбранного Вами товара     \r\n  < " + name +
               " >     \r\n некорректное значение реквизита 'мера количества'.     \r\n\r\n"
               " Товар не может быть добавлен в чек. ";
    }
    // Returned only for a value outside the listed cases.
    return {};
}

void GoodsAdding::ResetCurrent() {
    m_current = CurrentGood{};
}

// Catches only std::exception. The path's own result is returned as it is, and a throw reports
// kDatabaseFailure with the message and counts as not added.
template <class Path> bool GoodsAdding::Guarded(Path&& path) {
    try {
        return path();
    } catch (const std::exception& e) {
        m_screen.ShowError(kDatabaseFailure + QString::fromStdString(e.what()));
        return false;
    }
}

bool GoodsAdding::Admit(const CatalogueRecord& good, UnitMessage kind, const QString& code) {
    // Prepayment and advance clear markType, so such goods are added as unmarked and skip the unit
    // and mark checks. Only full payment checks the unit, and any other sign refuses the good.
    switch (m_state.PaymentMethodSign()) {
    case kPrepaymentFull:
    case kPrepaymentPart:
    case kAdvance:
        m_current.markType = 0;
        break;
    case kFullPayment:
        if (!db::IsValidUnit(good.unit)) {
            m_screen.ShowError(UnitMessageText(kind, good, code));
            return false;
        }
        // What refuses a marked good is decided before the register is asked about its code: a
        // code accepted for a unit that never enters the receipt would stay accepted.
        if (good.markType != 0 && !IsSellableMarkType(good.markType)) {
            m_screen.ShowError(kUnknownMarkType);
            return false;
        }
        // A marked good other than tobacco is sold only with unit 0, kilogram or litre.
        if (good.markType != 0 && good.markType != kTobacco && good.unit != 0 && good.unit != kKilogram &&
            good.unit != kLitre) {
            m_screen.ShowError(kMarkedUnitNotSold);
            return false;
        }
        m_current.markType = good.markType;
        break;
    default:
        m_screen.ShowError(ReceiptEditing::kUnknownSign);
        return false;
    }
    // A tobacco unit takes its price from its code; every other good needs one in the catalogue.
    if (m_current.markType != kTobacco && UnitsOrZero(good.price.trimmed()) <= 0) {
        m_screen.ShowError(kNoPrice);
        return false;
    }
    // Filled only after every check has passed, so a refused good leaves these fields as
    // ResetCurrent set them.
    m_current.unit = good.unit;
    m_current.cataloguePrice = good.price;
    m_current.fractional = good.fractional;
    return true;
}

bool GoodsAdding::AskMarkCode(const CatalogueRecord& good) {
    const std::vector<QString> barcodes = m_catalogue.BarcodesOf(good.id);
    // The GTIN is known only when the good has exactly one barcode; with none or several, kNoGtin
    // goes to the marked entry.
    const QString gtin = barcodes.size() == 1 ? barcodes.front().trimmed() : QString(kNoGtin);
    return m_marked.RequestMarkCode(good, gtin, m_current);
}

// Only a medicine, mark type 28, asks; a cancelled dialog refuses the good.
bool GoodsAdding::AskRecipe() {
    if (m_current.markType != kMedicine)
        return true;
    const std::optional<QString> requisite = m_screen.AskRecipe();
    if (!requisite)
        return false;
    m_current.industryRequisite = *requisite;
    return true;
}

// Unmarked goods, and paths that already took the scanned code or the chosen good's code
// (askMarkCode false), go straight to WritePosition.
bool GoodsAdding::Complete(const CatalogueRecord& good, bool askMarkCode) {
    // The prescription comes before the code: a cashier who gives it up leaves no code accepted.
    if (m_current.markType != 0 && askMarkCode && (!AskRecipe() || !AskMarkCode(good)))
        return false;
    return WritePosition(good);
}

bool GoodsAdding::WritePosition(const CatalogueRecord& good) {
    const int mark = m_current.markType;
    const bool byAmount = m_current.unit == kKilogram || m_current.unit == kLitre;
    const PartialSale& part = m_current.partialSale;
    // Everything that refuses the good is decided before the receipt is touched (its mark type
    // and unit already at admission, before its code went to the register).
    if (mark == kTobacco && part.numerator < 0) {
        m_screen.ShowError(kBadPartialSale);
        return false;
    }
    // The pieces added: the partial numerator when a partial sale is set, otherwise one. Example:
    // numerator 3 gives 3 * kUnitsPerOne.
    const Units added = part.IsSet() ? Units(part.numerator) * kUnitsPerOne : kUnitsPerOne;
    const QString id = QString::number(good.id);
    // Only a row above 0 is merged into; otherwise a new row is written.
    int row = m_receipt.FindPositionRow(id);
    if (row > 0) {
        const Units quantity = UnitsOrZero(m_receipt.Cell(row, kColQuantity));
        QString text;
        if (mark == 0) {
            m_receipt.SetSide(row, kSlotBarcode, m_current.foundByBarcode);
            // One more unit, shown with 3 decimals when fractional and none otherwise. The barcode
            // slot is overwritten with this scan's code, even when it is empty.
            text = FormatFixed(quantity + kUnitsPerOne, m_current.fractional ? 3 : 0);
        } else if (byAmount) {
            // By kilogram or litre the entered amount is added, always with 3 decimals.
            text = FormatFixed(quantity + UnitsOrZero(m_current.enteredAmount), 3);
        } else if (m_receipt.Cell(row, kColKind).trimmed() == "P") {
            // A piece row drops its fraction before adding: 2.500 plus one piece gives 3.
            text = FormatFixed(quantity / kUnitsPerOne * kUnitsPerOne + added, 0);
        } else {
            text = FormatFixed(quantity + added, 3);
        }
        m_receipt.SetCell(row, kColQuantity, text);
        m_receipt.SetCurrentRow(row);
        m_receipt.RecalculateReceipt(); // a new row is recalculated as it is added
    } else {
        NewPosition p = PositionOf(good);
        p.markType = QString::number(mark);
        p.barcode = m_current.foundByBarcode;
        p.unit = UnitSlot(m_current.unit);
        // A price fixed by the marked entry wins over the catalogue price.
        const QString unitPrice =
            m_current.markedUnitPrice.isEmpty() ? good.price : m_current.markedUnitPrice;
        if (mark == 0) {
            p.price = good.price;
            p.kind = m_current.fractional ? "W" : "P";
            p.quantity = m_current.fractional ? "1.000" : "1";
        } else if (mark == kTobacco) {
            // A tobacco price always comes from unitPrice, reformatted to 2 decimals; an
            // unreadable price becomes 0.00.
            p.price = FormatFixed(UnitsOrZero(unitPrice), 2);
            p.kind = "P";
            p.quantity = FormatFixed(added, 0);
        } else if (byAmount) {
            p.price = good.price;
            p.kind = "W";
            p.quantity = FormatFixed(UnitsOrZero(m_current.enteredAmount), 3);
        } else {
            // A partial sale of a pack uses unitPrice; a whole pack keeps the catalogue price text
            // as it is.
            p.price = part.IsSet() ? FormatFixed(UnitsOrZero(unitPrice), 2) : good.price;
            p.kind = "P";
            p.quantity = FormatFixed(added, 0);
        }
        // fractional follows the row kind, not the catalogue flag.
        p.fractional = p.kind == "W" ? "1" : "0";
        if (mark == kTobacco) {
            // A tobacco position cancels the discount on the whole receipt.
            m_receipt.SetReceiptDiscount("N", QString());
            m_receipt.SetPositionDiscountEnabled(true);
        }
        row = m_receipt.AddPosition(p);
    }
    // The barcode is spent once it is written, so a later write of the same good does not reuse
    // it.
    m_current.foundByBarcode.clear();
    // The marked entry is told the row, whether it was found or new.
    if (mark != 0)
        m_marked.UnitWritten(good, m_current, row);
    m_receipt.ApplyGridLayout();
    m_screen.RestoreMarkingStatus();
    return true;
}

// Only the partial sale is cleared; the rest of m_current stays until the next ResetCurrent.
void GoodsAdding::Finish() {
    m_current.partialSale = PartialSale{};
}

// An empty entry returns false in both fields. A non-digit entry shows an error and sets the
// second field.
AddOutcome GoodsAdding::AddByCode(const QString& entry) {
    if (entry.isEmpty())
        return {false, false};
    if (!AllDigits(entry)) {
        m_screen.ShowError(kCodeNotWhole);
        return {false, true};
    }
    ResetCurrent();
    const bool added = Guarded([&] {
        // A code too long for any good finds none.
        bool fits = false;
        // toLongLong fails past the qint64 range, and such a code queries nothing and reports not
        // found.
        const qint64 code = entry.toLongLong(&fits);
        const std::vector<CatalogueRecord> goods =
            fits ? m_catalogue.GoodsById(code) : std::vector<CatalogueRecord>();
        if (goods.empty()) {
            m_screen.ShowError("Товар по коду " + entry + " не найден !      ");
            return false;
        }
        if (goods.size() > 1) {
            m_screen.ShowError(kSeveralById);
            return false;
        }
        // Exactly one good must match the code.
        return Admit(goods.front(), UnitMessage::Code, entry) && Complete(goods.front(), true);
    });
    Finish();
    return {added, false};
}

bool GoodsAdding::AddChosenGood(const CatalogueRecord& good) {
    ResetCurrent();
    const bool added = Guarded([&] { return Admit(good, UnitMessage::Name, {}) && Complete(good, true); });
    Finish();
    return added;
}

AddOutcome GoodsAdding::AddByBarcode(const QString& given) {
    const QString source = given.trimmed();
    // Four characters or fewer are ignored without a message, with the second field set.
    if (source.size() <= 4)
        return {false, true};
    ResetCurrent();
    const bool added = Guarded([&] {
        bool number = false;
        // The first two characters, read as a number, decide whether this is a weight label; a
        // non-number prefix is tested as 0.
        const int prefix = source.left(2).toInt(&number);
        if (m_catalogue.IsWeightPrefix(number ? prefix : 0))
            return AddByWeightBarcode(source);

        QString code;
        db::BarcodeMatch match = db::BarcodeMatch::Exact;
        // Under 18 characters the whole code is the barcode, and exactly 29 is a tobacco pack
        // whose first 14 are its GTIN. Other long codes need "01" at the start and "21" at
        // position 16, and then the 14 characters after "01" are the GTIN. Any other long code
        // leaves code empty and finds nothing.
        if (source.size() < 18) {
            code = source;
        } else if (source.size() == 29) {
            code = source.left(14); // a tobacco pack: its GTIN
            m_current.scannedCode = code;
        } else if (source.startsWith("01") && source.mid(16, 2) == "21") {
            code = source.mid(2, 14); // a GS1 DataMatrix of a marked good
            match = db::BarcodeMatch::MarkedExact;
        }
        std::vector<CatalogueRecord> goods;
        if (!code.isEmpty()) {
            goods = m_catalogue.SomeGoodsByBarcode(code, match, kFirstLook);
            // Only short codes are retried as a prefix match.
            if (goods.empty() && source.size() < 18) {
                match = db::BarcodeMatch::Prefix;
                goods = m_catalogue.SomeGoodsByBarcode(code, match, kFirstLook);
            }
        }
        if (goods.empty()) {
            // A short unknown code may be a cashier card; if TryCashierCard takes it, no warning
            // is shown.
            if (source.size() < 15 && m_screen.TryCashierCard(source))
                return false;
            m_screen.ShowWarning(" По штрихкоду '" + ShownCode(source) + "' ничего не найдено.     ");
            return false;
        }
        if (goods.size() == 1) {
            const CatalogueRecord& good = goods.front();
            // scannedCode takes the good's own barcode, replacing the GTIN set for a 29-character
            // code.
            m_current.scannedCode = good.barcode;
            if (!Admit(good, UnitMessage::Barcode, source))
                return false;
            if (m_current.markType == 0) {
                m_current.foundByBarcode = good.barcode;
                return Complete(good, false);
            }
            // With one marked match, the scanned source is the mark code. On refusal the marking
            // status is restored here, because WritePosition, which restores it otherwise, is not
            // reached.
            if (!AskRecipe() || !m_marked.TakeScannedCode(good, source, m_current)) {
                m_screen.RestoreMarkingStatus();
                return false;
            }
            return Complete(good, false);
        }
        // With several matches the choice dialog pages through every good with the same code and
        // match kind.
        const GoodsPages pages = [this, code, match](int skip, int count) {
            return m_catalogue.GoodsByBarcode(code, match, skip, count);
        };
        // Runs for the candidate the cashier picks: it resets m_current and takes the prescription
        // and mark code, so Complete is then called with false.
        const GoodsChoiceCheck check = [this](const CatalogueRecord& good) {
            ResetCurrent();
            return Admit(good, UnitMessage::List, {}) &&
                   (m_current.markType == 0 || (AskRecipe() && AskMarkCode(good)));
        };
        const std::optional<CatalogueRecord> chosen =
            m_screen.ChooseGood(GoodsChoiceMode::Barcode, pages, check);
        if (!chosen)
            return false;
        m_current.foundByBarcode = chosen->barcode;
        return Complete(*chosen, false);
    });
    Finish();
    return {added, false};
}

bool GoodsAdding::AddByWeightBarcode(const QString& source) {
    // Label layout: two prefix characters, five item digits and five gram digits. A short gram
    // part is padded with zeros on the right: "25123451" gives item "12345" and grams "10000".
    const QString item = source.mid(2, 5);
    const QString grams = (source.mid(7, 5) + "00000").left(5);
    // The EAN check digit is verified only for an all-digit label of exactly 13 characters.
    const bool labelReadable =
        AllDigits(item) && AllDigits(grams) &&
        (!AllDigits(source) || source.size() != 13 || shared::HasValidEanCheckDigit(source));
    // A label that fails its check digit or weighs nothing finds no good rather than a wrong row.
    if (!labelReadable || grams.toInt() == 0) {
        m_screen.ShowError(kWeightNotFound);
        return false;
    }
    // Grams become Units of a kilogram: 1500 grams gives 1.5 * kUnitsPerOne.
    const Units weight = Units(grams.toInt()) * kUnitsPerOne / 1000;
    // A short item part searches a range: item "123" looks from 12300 to 12399.
    const int lower = (item + "00000").left(5).toInt();
    const int upper = (item + "99999").left(5).toInt();
    const std::vector<CatalogueRecord> goods = m_catalogue.WeightGoods(lower, upper);
    if (goods.empty()) {
        m_screen.ShowError(kWeightNotFound);
        return false;
    }
    // Weight goods only pass Admit; no mark code or prescription is asked for.
    const GoodsChoiceCheck check = [this](const CatalogueRecord& good) {
        return Admit(good, UnitMessage::Barcode, {});
    };
    if (goods.size() == 1)
        return check(goods.front()) && WriteWeight(goods.front(), weight);
    // Pages over the list already fetched, clamping skip and count to its end.
    const GoodsPages pages = [goods](int skip, int count) {
        const auto first = goods.begin() + std::min<qsizetype>(skip, goods.size());
        const auto last = first + std::min<qsizetype>(count, goods.end() - first);
        return std::vector<CatalogueRecord>(first, last);
    };
    const std::optional<CatalogueRecord> chosen = m_screen.ChooseGood(GoodsChoiceMode::Weight, pages, check);
    return chosen && WriteWeight(*chosen, weight);
}

// Adds the weight to the good's existing row, or writes a new weighed row carrying the good's own
// mark type; the marked entry is not told of either.
bool GoodsAdding::WriteWeight(const CatalogueRecord& good, Units weight) {
    const QString id = QString::number(good.id);
    const int row = m_receipt.FindPositionRow(id);
    if (row > 0) {
        m_receipt.SetCell(row, kColQuantity,
                          FormatFixed(UnitsOrZero(m_receipt.Cell(row, kColQuantity)) + weight, 3));
        m_receipt.SetCurrentRow(row);
        m_receipt.RecalculateReceipt();
    } else {
        NewPosition p = PositionOf(good);
        p.price = good.price;
        p.kind = "W";
        p.quantity = FormatFixed(weight, 3);
        p.markType = QString::number(good.markType);
        p.fractional = "1";
        m_receipt.AddPosition(p);
    }
    m_receipt.ApplyGridLayout();
    return true;
}

AddOutcome GoodsAdding::AddFreePrice(const QString& entry) {
    // Only a parsable, positive price is accepted; otherwise the second field is set and nothing
    // is written.
    const std::optional<Units> price = shared::ParseUnits(entry);
    if (!price || *price <= 0)
        return {false, true};
    ResetCurrent();
    // The row has no good id, so FreePriceName can name it later.
    NewPosition p;
    p.price = FormatFixed(*price, 2);
    p.quantity = "1";
    p.markType = "0";
    // Under tax system 1 only rates 1 to 12 are stored; any other answer leaves the tax empty.
    if (m_state.TaxSystem() == 1) {
        // Without a rate here the fiscal receipt asks again.
        const int rate = m_screen.AskVatRate();
        if (rate >= 1 && rate <= 12)
            p.tax = QString::number(rate);
    }
    m_receipt.AddPosition(p);
    m_receipt.ApplyGridLayout();
    return {true, false};
}

// Returns nothing when a row of this good at this price already exists; otherwise the text quotes
// the price in the row FindPositionRow finds.
std::optional<QString> GoodsAdding::OnePriceRefusal(const QString& goodId, const QString& price) const {
    if (m_receipt.FindPositionRowAtPrice(goodId, price) != -1)
        return std::nullopt;
    const int row = m_receipt.FindPositionRow(goodId);
    return " Наличие в чеке нескольких единиц одного товара     \r\n по разным ценам НЕ допускается.     "
           "\r\n\r\n"
           " Добавляемая единица: цена " +
           price + " руб.  \r\n Позиция в чеке (строка " + QString::number(row) + "): цена за ед. " +
           m_receipt.Cell(row, kColPrice) + " руб. ";
}

} // namespace orkal::sale
