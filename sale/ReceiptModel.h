#pragma once

#include "sale/ReceiptHooks.h"
#include "sale/SalesScreenState.h"
#include "shared/Money.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace orkal::sale {

// Columns of the positions grid.
enum GridColumn {
    kColStatus = 0,
    kColId = 1,
    kColKind = 2,
    kColNumber = 3,
    kColName = 4,
    kColPrice = 5,
    kColQuantity = 6,
    kColSum = 7,
    kColDiscount = 8,
    kColObjectKind = 9,
    kColCountry = 10,
    kColDeclaration = 11,
    kGridColumns = 12
};

// Slots of a position row of the side table.
enum SideSlot {
    kSlotBasePrice = 0,
    kSlotDiscountKind = 1,
    kSlotDiscountValue = 2,
    kSlotMarkType = 5,
    kSlotBarcode = 7,
    kSlotUnit = 8,
    kSlotTax = 9,
    kSlotFractional = 10,
    kSideSlots = 11
};
// Slots of the receipt row (side row 0).
enum ReceiptSlot { kSlotReceiptDiscountKind = 0, kSlotReceiptDiscountValue = 1 };

enum GridLayoutCode { kLayoutPlain = 5, kLayoutDiscount = 6, kLayoutLegalReturn = 7 };

using GridRow = std::array<QString, kGridColumns>;
using SideRow = std::array<QString, kSideSlots>;

QStringList GoodsGridHeaders();

// The quantity as the grid shows it: whole for piece goods and for whole quantities of anything but
// weight goods, three decimals otherwise.
QString QuantityDisplayText(const QString& kind, shared::Units quantity);

// Receipt-wide state that goes with the open receipt and is cleared with it. The operation type,
// payment-method sign and taxation system belong to the sales-screen state.
struct ReceiptState {
    bool legalEntity = false; // "Продажа юрлицу (ИП)"
    QString buyerName, buyerInn;
    QString contact, contactTag;     // phone or e-mail for the electronic receipt
    QString returnFpd, returnFpdTag; // fiscal sign of the document being returned
};

// What a view of the receipt hears about. The grid row numbers are those of the model (row 0 is
// the header, positions from 1).
class ReceiptListener {
public:
    virtual ~ReceiptListener() = default;
    virtual void RowsAboutToBeInserted(int first, int last) { (void)first, (void)last; }
    virtual void RowsInserted() {}
    virtual void RowsAboutToBeRemoved(int first, int last) { (void)first, (void)last; }
    virtual void RowsRemoved() {}
    virtual void CellsChanged(int firstRow, int lastRow) { (void)firstRow, (void)lastRow; }
    virtual void CurrentRowChanged(int row) { (void)row; }
    // Layout code, totals, discount buttons.
    virtual void StateChanged() {}
};

// A position as the adding paths hand it over.
struct NewPosition {
    QString goodId; // empty for a free price
    QString kind;   // "P", "W" or empty for a free price
    QString name;
    QString price; // base unit price
    QString quantity = "1";
    QString objectKind; // payment-object kind
    QString country;
    QString declaration;
    QString markType = "0";
    QString barcode;
    QString unit = "0";
    QString tax;
    QString fractional = "0";
};

// The open receipt: the positions grid, its side table and the receipt-wide state.
class ReceiptModel : private SalesScreenStateListener {
public:
    static constexpr const char* kRefusedDiscount = "Недопустимый размер скидки.     ";
    static constexpr const char* kHugePercentCaption = "Недопустимый размер скидки";
    static constexpr const char* kHugePercent = "Вы задали очень большой   \n\rпроцент скидки";
    static constexpr const char* kBadDataCaption = "Ошибка программы";
    static constexpr const char* kBadData = "Недопустимый формат данных. Перезапустите приложение.   \n\r"
                                            "Если ошибка повторится, обратитесь к разработчику.";
    static constexpr int kRefused = 'D';

    // The receipt reads the operation type and payment-method sign of the screen's state and
    // lays itself out again when the operation type changes.
    explicit ReceiptModel(SalesScreenState& screen);
    ~ReceiptModel() override;
    ReceiptModel(const ReceiptModel&) = delete;
    ReceiptModel& operator=(const ReceiptModel&) = delete;

    const SalesScreenState& Screen() const { return m_screen; }

    void SetListener(ReceiptListener* listener) { m_listener = listener ? listener : &m_silent; }
    void SetHooks(ReceiptHooks* hooks) { m_hooks = hooks ? hooks : &m_noHooks; }
    ReceiptHooks& Hooks() const { return *m_hooks; }
    void SetNoticeSink(NoticeSink sink) { m_notify = std::move(sink); }
    void Notify(NoticeKind kind, const QString& caption, const QString& text) const;

    // Grid, row 0 being the header.
    int RowCount() const { return int(m_grid.size()); }
    // Outside the grid a cell reads as empty.
    const QString& Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    bool IsActive(int row) const;
    bool HasPositions() const;
    int ActiveCount() const;

    // Side table, row 0 being the receipt row.
    int SideRowCount() const { return int(m_side.size()); }
    const QString& Side(int row, int slot) const;
    void SetSide(int row, int slot, const QString& text);

    int CurrentRow() const { return m_currentRow; }
    void SetCurrentRow(int row);

    ReceiptState& State() { return m_state; }
    const ReceiptState& State() const { return m_state; }

    // Discount kinds, trimmed, "N" when empty.
    QString ReceiptDiscountKind() const;
    void SetReceiptDiscount(const QString& kind, const QString& value);
    QString PositionDiscountKind(int row) const;
    void SetPositionDiscount(int row, const QString& kind, const QString& value);

    int LayoutCode() const { return m_layoutCode; }
    bool PositionDiscountEnabled() const { return m_positionDiscountEnabled; }
    bool ReceiptDiscountEnabled() const { return m_receiptDiscountEnabled; }
    void SetPositionDiscountEnabled(bool enabled);
    // Both discount commands at once, as an operation type allows them.
    void SetDiscountCommands(bool positionEnabled, bool receiptEnabled);
    // lblChekItogo and lblDiscount
    const QString& TotalCaption() const { return m_totalCaption; }
    const QString& DiscountCaption() const { return m_discountCaption; }

    // The receipt's operations.
    int FindFreeRow();
    int FindPositionRow(const QString& goodId) const;
    int FindPositionRowAtPrice(const QString& goodId, const QString& price) const;
    // Returns kRefused when a stored sum discount did not fit its sum: it was dropped with one
    // warning and the receipt recalculated without it.
    int RecalculateReceipt();
    QString ReceiptTotal() const;
    QString ReceiptDiscountTotal() const;
    QString ReceiptFullSum() const;
    shared::Wide ReceiptFullSumCents() const;
    // round(base price × quantity) of an active row, and its sum over the receipt: what a sum
    // discount is measured against.
    shared::Wide FullSumCents(int row) const;
    shared::Wide RoundedFullSumCents() const;
    void NumberPositions();
    QString DiscountedPrice(int sideRow, const QString& percent);
    void RemovePosition(int row);
    void RemoveSideRow(int row, int rowCountBefore);
    void ClearReceipt();
    void DiscountReset();
    void ApplyGridLayout();

    // Writes a position into the next free row and recalculates; returns its row.
    int AddPosition(const NewPosition& position);

private:
    void SalesScreenStateChanged(StateField field) override;
    void EnsureSideRows(int count);
    void ResetToEmpty();
    enum class RowResult { Done, Skipped, Refused };
    RowResult RecalculateOwnDiscount(int row);
    RowResult RecalculateReceiptPercent(int row, const QString& percent);
    void WriteLine(int row, shared::Wide priceCents, shared::Wide sumCents, const QString& discount);
    void WriteUndiscounted(int row, shared::Units base, shared::Units quantity);
    void RewriteQuantity(int row, shared::Units quantity);
    // A marked row of several weighed or measured units sums them one by one, as the register will.
    void SumMeasuredUnitsAsTheRegisterDoes();
    void SetTotals();
    // Σ of a money column over the active rows, an unreadable cell counting as 0.
    shared::Wide ColumnTotalCents(int column) const;

    SalesScreenState& m_screen;
    std::vector<GridRow> m_grid;
    std::vector<SideRow> m_side;
    ReceiptState m_state;
    int m_currentRow = 1;
    int m_layoutCode = kLayoutPlain;
    bool m_positionDiscountEnabled = true;
    bool m_receiptDiscountEnabled = true;
    QString m_totalCaption = "0.00 ";
    QString m_discountCaption = "0.00";

    ReceiptListener m_silent;
    ReceiptHooks m_noHooks;
    ReceiptListener* m_listener = &m_silent;
    ReceiptHooks* m_hooks = &m_noHooks;
    NoticeSink m_notify;
};

} // namespace orkal::sale
