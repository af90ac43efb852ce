#pragma once

#include "db/GoodsCatalogue.h"
#include "sale/CurrentGood.h"
#include "sale/MarkedUnits.h"
#include "sale/ReceiptModel.h"
#include "sale/SalesScreenState.h"

#include <QString>
#include <optional>

namespace orkal::sale {

// What a scanned marking code gave for the unit being added, from the scan to its acceptance.
struct ScannedUnit {
    QString gtin; // as cut out of the code
    QString serial;
    QString formattedCode; // with its group separators
    QString escapedCode;
    int packUnits = 0;      // 1 a tobacco pack, 10 a block
    QString weightFromCode; // kilograms or litres, three decimals; or what the cashier entered
    QString mrp;            // tobacco: the maximum retail price in the code
    PartialSale partialSale;
    QString unitPrice; // two decimals
    int plannedStatus = 0;
    int checkResultRaw = 0;
    QString permissive; // the online check's requisite
};

// Where a unit's code came from: the scan dialog, or straight into the sales screen's entry line.
enum class ScanSource { Dialog, EntryLine };

// What the online check of the permissive mode decided about a unit.
enum class OnlineStep {
    GoOn,    // the unit may go on to the register check
    DropScan // refused or not checked: the scan is dropped (the dialog waits for another)
};

// What the unit's sequence asks of the cashier and of the checks behind it.
class MarkEntryScreen {
public:
    virtual ~MarkEntryScreen() = default;
    virtual void ShowError(const QString& text) = 0;
    virtual void ShowWarning(const QString& text) = 0;
    // A question; true only for Yes. `withCancel`: Yes/No/Cancel with Cancel preselected, else
    // Yes/No with No preselected.
    virtual bool AskToGoOn(const QString& text, bool withCancel) = 0;
    // The weight or the volume sold (three decimals); nothing when not entered.
    virtual std::optional<QString> AskAmount(const QString& caption) = 0;
    // The part of the pack sold: a cleared part for the whole pack; nothing when cancelled.
    virtual std::optional<PartialSale> AskPartOfPack(const db::CatalogueRecord& good) = 0;
    virtual OnlineStep CheckOnline(const db::CatalogueRecord& good, ScannedUnit& unit, ScanSource source) = 0;
    // The code's check in the register; true when the driver accepted it, with the planned status
    // and the check result put into the unit.
    virtual bool CheckInRegister(const db::CatalogueRecord& good, ScannedUnit& unit) = 0;
    virtual void RestoreMarkingStatus() = 0;
};

// The sequence a scanned marking code goes through before its unit may join the receipt: the
// length gate, formatting, GTIN and serial, the comparison with the good, the duplicate check,
// the amount or part of the pack, the unit price, the online and the register checks. The scan
// dialog runs it for each scan; the entry line runs its own variant for a code scanned into it.
class MarkCodeScan {
public:
    enum class Outcome {
        Ignored,     // the scan is too short for its mark type: wait silently for the next
        Refused,     // a message was shown: wait for the next scan
        Unsupported, // the good's mark type has no scan rule
        Accepted,    // every step passed: Unit() holds the unit
    };

    static constexpr const char* kNoGtin = "xxxxxxxxxxxxxx";
    static constexpr const char* kUnsupported =
        "Неподдерживаемый тип маркировки.\r\nСообщите о проблеме разработчику программы.";
    static constexpr const char* kDuplicate = "Товар с таким серийным номером в чеке уже есть!";
    // Refused before the register is asked about the code: a unit of 0.00 cannot be sold.
    static constexpr const char* kNoUnitPrice =
        "Цена единицы товара не определена (0.00):\r\nпо коду маркировки не удалось прочитать"
        " максимальную розничную цену.\r\nЕдиница товара не может быть продана.";
    static constexpr const char* kZeroPartPrice =
        "Цена части упаковки меньше 0.01:\r\nединица товара не может быть продана.";
    static constexpr const char* kEntryLineDuplicate =
        " Товар с таким серийным номером в чеке уже есть!     ";
    static constexpr const char* kTobaccoDiscount =
        "При добавлении в чек товара с типом маркировки 'табачные изделия'\r\n"
        "назначенная скидка НА ЧЕК будет отменена.";
    static constexpr const char* kEntryLineTobaccoDiscount =
        " При добавлении в чек товара с типом маркировки 'табачные изделия'     \r\n"
        " назначенная скидка НА ЧЕК будет отменена.     ";
    static constexpr const char* kWeightCaption = "Введите вес";
    static constexpr const char* kVolumeCaption = "Продаваемый объем";

    MarkCodeScan(const ReceiptModel& receipt, const MarkedUnits& units, const SalesScreenState& state,
                 MarkEntryScreen& screen);

    // The scan dialog's handler: `gtinLabel` is the good's only barcode or kNoGtin.
    Outcome FromDialog(const db::CatalogueRecord& good, const QString& gtinLabel, const QString& scan);
    // A code scanned into the entry line: nothing when it is not a code of the good's mark type
    // (the scan dialog then asks for one); otherwise whether the unit was accepted.
    std::optional<bool> FromEntryLine(const db::CatalogueRecord& good, const QString& source);

    const ScannedUnit& Unit() const { return m_unit; }

    // Whether a scan of this length may be a code of the mark type; nothing for a mark type the
    // dialog cannot take.
    static std::optional<bool> PassesLengthGate(int markType, int length);
    // The error shown when a scan is not a code of its mark type.
    static QString FormatRefusal(int markType);
    // The question shown when the code's GTIN is not the good's.
    static QString GtinMismatchQuestion(int markType, const QString& goodName);

private:
    enum class Path { Dialog, EntryLine };
    // Formats `scan` into m_unit; false when it is not a code of the type.
    bool Format(int markType, const QString& scan);
    bool CutParts(int markType);
    bool IsDuplicate() const;
    bool AskQuantity(const db::CatalogueRecord& good);
    bool PriceUnit(const db::CatalogueRecord& good, Path path);
    bool Check(const db::CatalogueRecord& good, Path path);

    const ReceiptModel& m_receipt;
    const MarkedUnits& m_units;
    const SalesScreenState& m_state;
    MarkEntryScreen& m_screen;
    ScannedUnit m_unit;
};

// The unit as the receipt's list of marked units keeps it.
MarkedUnitRow MarkedUnitRowOf(const db::CatalogueRecord& good, const ScannedUnit& unit, int unitCode);

} // namespace orkal::sale
