/*
 * Keeps the open receipt as two parallel string tables: a grid whose row 0 holds the headers and
 * whose rows from 1 are positions, and a side table whose row 0 holds the receipt discount and
 * whose row r holds base price, discount, mark type and other data of grid row r. Adding,
 * removing, clearing and resetting discounts all end in RecalculateReceipt. It rewrites the price,
 * sum and discount cells from base price and quantity by the receipt discount kind ("S" sum, "P"
 * percent, otherwise each position's own), then re-sums measured marked units, numbers the
 * positions, refreshes the totals and picks the grid layout. Views hear of changes through the
 * listener, marked-goods work goes to the hooks and messages to the notice sink; until they are
 * set, each of them does nothing.
 */
#include "sale/ReceiptModel.h"

namespace orkal::sale {

using shared::FormatCents;
using shared::Units;
using shared::UnitsOrZero;
using shared::Wide;

namespace {

// Static storage, so the reference that Cell and Side return for an out-of-range cell stays valid.
const QString kEmpty;

// Trims the kind and returns "N" when nothing is left; the original string is returned when
// trimming removed nothing, so " P " gives "P" and "P" comes back as it was.
QString KindOrNone(const QString& text) {
    const QStringView kind = QStringView(text).trimmed();
    if (kind.isEmpty())
        return QStringLiteral("N");
    return kind.size() == text.size() ? text : kind.toString();
}

// Mark types whose units leave the receipt with their position.
bool ReleasesUnits(int markType) {
    // The caller divides the stored mark type by kUnitsPerOne to get this integer; types 8 and 14,
    // for example, keep their units.
    return markType == 4 || markType == 5 || markType == 7 || (markType >= 9 && markType <= 13) ||
           (markType >= 15 && markType <= 50);
}

} // namespace

QStringList GoodsGridHeaders() {
    // Order follows GridColumn; the kind and number columns have empty headers.
    return {"Статус",
            "ID",
            "",
            "",
            "Наименование",
            "Цена",
            "Кол.",
            "Сумма",
            "Скидка",
            "Признак предмета расчета",
            "Страна",
            "№ тамож. деклар."};
}

// Piece goods always show no decimals, even for a fractional quantity; exactly 2 of an unmarked
// kind shows no decimals, while 2 of a "W" good shows three.
QString QuantityDisplayText(const QString& kind, Units quantity) {
    const bool whole = quantity % shared::kUnitsPerOne == 0;
    if (kind == QLatin1String("P") || (kind != QLatin1String("W") && whole))
        return shared::FormatFixed(quantity, 0);
    return shared::FormatFixed(quantity, 3);
}

ReceiptModel::ReceiptModel(SalesScreenState& screen) : m_screen(screen) {
    // Fills the grid before registering, and the destructor unregisters, so the screen state never
    // calls a model that is not built or is already gone.
    ResetToEmpty();
    m_screen.AddListener(this);
}

ReceiptModel::~ReceiptModel() {
    m_screen.RemoveListener(this);
}

void ReceiptModel::SalesScreenStateChanged(StateField field) {
    // Only the operation type matters here, because ApplyGridLayout reads it to choose the
    // legal-return layout.
    if (field == StateField::OperationType)
        ApplyGridLayout();
}

void ReceiptModel::ResetToEmpty() {
    // A header row plus one blank position row, so row 1 always exists; the side table starts with
    // the receipt row only.
    m_grid.assign(2, GridRow{});
    const QStringList headers = GoodsGridHeaders();
    for (int c = 0; c < kGridColumns; ++c)
        m_grid[0][size_t(c)] = headers[c];
    m_side.assign(1, SideRow{});
    m_side[0][kSlotReceiptDiscountKind] = "N";
    m_side[0][kSlotReceiptDiscountValue] = "0";
    m_currentRow = 1;
}

void ReceiptModel::Notify(NoticeKind kind, const QString& caption, const QString& text) const {
    if (m_notify)
        m_notify(kind, caption, text);
}

const QString& ReceiptModel::Cell(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0 || column >= kGridColumns)
        return kEmpty;
    return m_grid[size_t(row)][size_t(column)];
}

void ReceiptModel::SetCell(int row, int column, const QString& text) {
    // Row 0 is refused, so the headers cannot be overwritten; unlike Cell, which still reads it.
    if (row <= 0 || row >= RowCount() || column < 0 || column >= kGridColumns)
        return;
    m_grid[size_t(row)][size_t(column)] = text;
    m_listener->CellsChanged(row, row);
}

bool ReceiptModel::IsActive(int row) const {
    if (row < 1 || row >= RowCount())
        return false;
    const QString& status = m_grid[size_t(row)][kColStatus];
    // A single-character status skips the trimming; otherwise spaces around "A" are allowed.
    if (status.size() == 1)
        return status[0] == u'A';
    return QStringView(status).trimmed() == u"A";
}

bool ReceiptModel::HasPositions() const {
    for (int r = 1; r < RowCount(); ++r)
        if (IsActive(r))
            return true;
    return false;
}

int ReceiptModel::ActiveCount() const {
    int n = 0;
    for (int r = 1; r < RowCount(); ++r)
        n += IsActive(r) ? 1 : 0;
    return n;
}

const QString& ReceiptModel::Side(int row, int slot) const {
    if (row < 0 || row >= SideRowCount() || slot < 0 || slot >= kSideSlots)
        return kEmpty;
    return m_side[size_t(row)][size_t(slot)];
}

void ReceiptModel::SetSide(int row, int slot, const QString& text) {
    // Unlike SetCell, this grows the side table to reach the row instead of ignoring it.
    if (row < 0 || slot < 0 || slot >= kSideSlots)
        return;
    EnsureSideRows(row + 1);
    m_side[size_t(row)][size_t(slot)] = text;
}

void ReceiptModel::EnsureSideRows(int count) {
    if (SideRowCount() < count)
        m_side.resize(size_t(count));
}

void ReceiptModel::SetCurrentRow(int row) {
    // The header row, rows past the end and the row already current are ignored, so the listener
    // hears only real changes.
    if (row < 1 || row >= RowCount() || row == m_currentRow)
        return;
    m_currentRow = row;
    m_listener->CurrentRowChanged(row);
}

QString ReceiptModel::ReceiptDiscountKind() const {
    return KindOrNone(Side(0, kSlotReceiptDiscountKind));
}

void ReceiptModel::SetReceiptDiscount(const QString& kind, const QString& value) {
    SetSide(0, kSlotReceiptDiscountKind, kind);
    SetSide(0, kSlotReceiptDiscountValue, value);
}

QString ReceiptModel::PositionDiscountKind(int row) const {
    return KindOrNone(Side(row, kSlotDiscountKind));
}

void ReceiptModel::SetPositionDiscount(int row, const QString& kind, const QString& value) {
    SetSide(row, kSlotDiscountKind, kind);
    SetSide(row, kSlotDiscountValue, value);
}

void ReceiptModel::SetPositionDiscountEnabled(bool enabled) {
    m_positionDiscountEnabled = enabled;
    m_listener->StateChanged();
}

void ReceiptModel::SetDiscountCommands(bool positionEnabled, bool receiptEnabled) {
    m_positionDiscountEnabled = positionEnabled;
    m_receiptDiscountEnabled = receiptEnabled;
    m_listener->StateChanged();
}

int ReceiptModel::FindFreeRow() {
    // The first row whose status is empty or "E" is reused, such as the row 1 blanked when the
    // last position went. Only an appended row is made current here, and its insertion is
    // announced around the emplace.
    for (int r = 1; r < RowCount(); ++r) {
        const QStringView status = QStringView(m_grid[size_t(r)][kColStatus]).trimmed();
        if (status.isEmpty() || status == u"E")
            return r;
    }
    const int row = RowCount();
    m_listener->RowsAboutToBeInserted(row, row);
    m_grid.emplace_back();
    m_listener->RowsInserted();
    SetCurrentRow(row);
    return row;
}

int ReceiptModel::FindPositionRow(const QString& goodId) const {
    // Ids compare without case and only among active rows; 0 means none, since row 0 is never a
    // position.
    for (int r = 1; r < RowCount(); ++r)
        if (IsActive(r) && m_grid[size_t(r)][kColId].compare(goodId, Qt::CaseInsensitive) == 0)
            return r;
    return 0;
}

int ReceiptModel::FindPositionRowAtPrice(const QString& goodId, const QString& price) const {
    // Gives 0 for an id that is not a positive number or has no active row. It gives -1 when the
    // first matching row's base price differs from the price by more than a thousandth of one, so
    // a 0.001 difference still matches and 0.002 does not.
    const auto id = shared::ParseUnits(goodId);
    if (!id || *id == 0)
        return 0;
    const int row = FindPositionRow(goodId);
    if (row == 0)
        return 0;
    QString base = Side(row, kSlotBasePrice).trimmed();
    const Units difference = UnitsOrZero(base) - UnitsOrZero(price);
    return (difference < 0 ? -difference : difference) <= shared::kUnitsPerOne / 1000 ? row : -1;
}

QString ReceiptModel::DiscountedPrice(int sideRow, const QString& percent) {
    QString base = Side(sideRow, kSlotBasePrice);
    // The stored base price is trimmed and given a point instead of a comma, and written back so
    // that later parsing reads it.
    if (QStringView(base).trimmed().size() != base.size() || base.contains(QLatin1Char(','))) {
        base = base.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
        SetSide(sideRow, kSlotBasePrice, base);
    }
    const Units p = UnitsOrZero(percent);
    // At or over 100 percent the base is returned undiscounted, after a warning.
    if (p >= 100 * shared::kUnitsPerOne) {
        Notify(NoticeKind::Warning, kHugePercentCaption, kHugePercent);
        return base;
    }
    const auto b = shared::ParseUnits(base);
    // Returning the unreadable base makes RecalculateReceiptPercent fail to parse it and skip the
    // row.
    if (!b) {
        Notify(NoticeKind::Error, kBadDataCaption, kBadData);
        return base;
    }
    return FormatCents(shared::PercentOffCents(*b, p));
}

void ReceiptModel::WriteLine(int row, Wide priceCents, Wide sumCents, const QString& discount) {
    // No listener call here; RecalculateReceipt announces all rows once at its end.
    GridRow& r = m_grid[size_t(row)];
    r[kColPrice] = FormatCents(priceCents);
    r[kColSum] = FormatCents(sumCents);
    r[kColDiscount] = discount;
}

void ReceiptModel::RewriteQuantity(int row, Units quantity) {
    GridRow& r = m_grid[size_t(row)];
    r[kColQuantity] = QuantityDisplayText(r[kColKind].trimmed(), quantity);
}

ReceiptModel::RowResult ReceiptModel::RecalculateOwnDiscount(int row) {
    const QString kind = PositionDiscountKind(row);
    const Units q = UnitsOrZero(m_grid[size_t(row)][kColQuantity]);
    // A fixed amount for this position, tested against round(base × quantity) of this row alone.
    if (kind == QLatin1String("S")) {
        const Units b = UnitsOrZero(Side(row, kSlotBasePrice));
        const Wide s = shared::RoundedProductCents(b, q);
        const Units d = UnitsOrZero(Side(row, kSlotDiscountValue));
        if (!shared::SumDiscountRefused(s, d)) {
            const auto line = shared::PositionSumDiscount(s, q, d, b);
            WriteLine(row, line.priceCents, line.sumCents, FormatCents(line.discountCents));
            return RowResult::Done;
        }
        // A fixed amount that no longer fits its sum goes, so the row and the totals stay true.
        SetPositionDiscount(row, "N", "");
        WriteUndiscounted(row, b, q);
        return RowResult::Refused;
    }
    if (kind == QLatin1String("P"))
        return RecalculateReceiptPercent(row, Side(row, kSlotDiscountValue));
    // "N" and anything unknown: the undiscounted price.
    WriteUndiscounted(row, UnitsOrZero(Side(row, kSlotBasePrice)), q);
    return RowResult::Done;
}

void ReceiptModel::WriteUndiscounted(int row, Units base, Units quantity) {
    WriteLine(row, shared::UnitsToCents(base), shared::RoundedProductCents(base, quantity), QString());
    RewriteQuantity(row, quantity);
}

ReceiptModel::RowResult ReceiptModel::RecalculateReceiptPercent(int row, const QString& percent) {
    // An empty base becomes "0", so DiscountedPrice parses it instead of showing the data error.
    if (QStringView(Side(row, kSlotBasePrice)).trimmed().isEmpty())
        SetSide(row, kSlotBasePrice, QStringLiteral("0"));
    const QString priceText = DiscountedPrice(row, percent);
    const auto price = shared::ParseUnits(priceText);
    if (!price)
        return RowResult::Skipped; // the error box was shown; the row stays as it was
    const Units q = UnitsOrZero(m_grid[size_t(row)][kColQuantity]);
    const Wide full = shared::RoundedProductCents(UnitsOrZero(Side(row, kSlotBasePrice)), q);
    const Wide sum = shared::RoundedProductCents(*price, q);
    if (sum > full) {
        // The percent price rounded up past a base price with a third decimal.
        const auto line = shared::LineAtPrice(shared::UnitsToCents(*price), q, full);
        WriteLine(row, line.priceCents, line.sumCents, FormatCents(line.discountCents));
    } else {
        // With a price of 9.50 from a base of 10.00 and quantity 3: full 30.00, sum 28.50,
        // discount cell 1.50.
        WriteLine(row, shared::UnitsToCents(*price), sum, FormatCents(full - sum));
    }
    RewriteQuantity(row, q);
    return RowResult::Done;
}

int ReceiptModel::RecalculateReceipt() {
    // Only the receipt row exists when no position was ever written. The receipt discount then
    // resets and both discount commands follow the operation type, enabled only for kIncome.
    if (SideRowCount() <= 1) {
        SetReceiptDiscount("N", "0");
        m_positionDiscountEnabled = m_receiptDiscountEnabled = m_screen.OperationType() == kIncome;
    }
    QString receiptKind = ReceiptDiscountKind();
    const int rows = RowCount();
    bool refused = false;
    if (receiptKind == QLatin1String("S")) {
        // A receipt sum discount is measured against the rounded full sums and spread over the
        // active rows.
        const Wide total = RoundedFullSumCents();
        const Units d = UnitsOrZero(Side(0, kSlotReceiptDiscountValue));
        if (shared::SumDiscountRefused(total, d)) {
            // Dropped as when a position goes: the positions' own discounts count again.
            SetReceiptDiscount("N", "");
            m_positionDiscountEnabled = true;
            // Turning the kind into "N" sends control to the positions' own discounts below.
            receiptKind = QStringLiteral("N");
            refused = true;
        } else {
            for (int r = 1; r < rows; ++r) {
                if (!IsActive(r))
                    continue;
                const Units b = UnitsOrZero(Side(r, kSlotBasePrice));
                const Units q = UnitsOrZero(m_grid[size_t(r)][kColQuantity]);
                const auto line =
                    shared::SpreadReceiptSumDiscount(shared::RoundedProductCents(b, q), q, total, d, b);
                WriteLine(r, line.priceCents, line.sumCents, FormatCents(line.discountCents));
            }
        }
    }
    if (receiptKind == QLatin1String("P")) {
        QString percent = Side(0, kSlotReceiptDiscountValue).trimmed();
        // An empty percent counts as zero, which still writes a price and an empty-valued discount
        // for every row.
        if (percent.isEmpty())
            percent = QStringLiteral("0");
        for (int r = 1; r < rows; ++r)
            if (IsActive(r))
                RecalculateReceiptPercent(r, percent);
    } else if (receiptKind != QLatin1String("S")) {
        for (int r = 1; r < rows; ++r)
            if (IsActive(r) && RecalculateOwnDiscount(r) == RowResult::Refused)
                refused = true;
    }
    // Once, however many discounts were dropped.
    if (refused)
        Notify(NoticeKind::Warning, {}, kRefusedDiscount);
    // Measured sums read the price cells just written; numbering and totals follow them, and the
    // layout comes last because it reads the discount cells.
    SumMeasuredUnitsAsTheRegisterDoes();
    NumberPositions();
    SetTotals();
    m_listener->CellsChanged(1, rows - 1);
    ApplyGridLayout();
    // kRefused is the character code 'D'.
    return refused ? kRefused : 0;
}

void ReceiptModel::SumMeasuredUnitsAsTheRegisterDoes() {
    for (int r = 1; r < RowCount(); ++r) {
        if (!IsActive(r) || UnitsOrZero(Side(r, kSlotMarkType)) == 0)
            continue;
        // The fiscal receipt sends one position per weighed unit at the row's price, and the
        // register rounds each: the row's sum is the sum of those, to the kopeck.
        const std::vector<QString> parts = m_hooks->MeasuredQuantities(m_grid[size_t(r)][kColId].trimmed());
        // With fewer than two parts the row's single rounded sum already matches. For price 99.99
        // and parts 0.333 and 0.334 the parts give 33.30 + 33.40 = 66.70, where 99.99 × 0.667
        // would round to 66.69.
        if (parts.size() < 2)
            continue;
        const Units price = UnitsOrZero(m_grid[size_t(r)][kColPrice]);
        Wide sum = 0;
        for (const QString& part : parts)
            sum += shared::RoundedProductCents(price, UnitsOrZero(part));
        GridRow& row = m_grid[size_t(r)];
        row[kColSum] = FormatCents(sum);
        // Only a row that already shows a discount gets it rewritten, as its full sum less the new
        // sum.
        if (!row[kColDiscount].trimmed().isEmpty())
            row[kColDiscount] = FormatCents(FullSumCents(r) - sum);
    }
}

void ReceiptModel::SetTotals() {
    // The total keeps a trailing space, as in the initial "0.00 ".
    m_totalCaption = ReceiptTotal() + QLatin1Char(' ');
    m_discountCaption = ReceiptDiscountTotal();
}

Wide ReceiptModel::ColumnTotalCents(int column) const {
    Wide cents = 0;
    for (int r = 1; r < RowCount(); ++r)
        if (IsActive(r))
            cents += shared::UnitsToCents(UnitsOrZero(m_grid[size_t(r)][size_t(column)]));
    return cents;
}

QString ReceiptModel::ReceiptTotal() const {
    return FormatCents(ColumnTotalCents(kColSum));
}

QString ReceiptModel::ReceiptDiscountTotal() const {
    return FormatCents(ColumnTotalCents(kColDiscount));
}

Wide ReceiptModel::FullSumCents(int row) const {
    // Inactive rows count zero, so RoundedFullSumCents can run over every row.
    if (!IsActive(row))
        return 0;
    return shared::RoundedProductCents(UnitsOrZero(Side(row, kSlotBasePrice)),
                                       UnitsOrZero(m_grid[size_t(row)][kColQuantity]));
}

Wide ReceiptModel::RoundedFullSumCents() const {
    Wide total = 0;
    for (int r = 1; r < RowCount(); ++r)
        total += FullSumCents(r);
    return total;
}

Wide ReceiptModel::ReceiptFullSumCents() const {
    // Σ b × q without rounding per position, in 10^-12, then to the cent.
    Wide exact = 0;
    // The divisor that takes the 10^-12 sum to cents; it shrinks a hundredfold once the sum turns
    // coarse.
    Wide step = 10'000'000'000LL;
    bool coarse = false; // past 128 bits: sum in 10^-10 instead, far below a cent
    for (int r = 1; r < RowCount(); ++r) {
        if (!IsActive(r))
            continue;
        const Units b = UnitsOrZero(Side(r, kSlotBasePrice)),
                    q = UnitsOrZero(m_grid[size_t(r)][kColQuantity]);
        Wide term = 0;
        // term first holds b × q and then exact + b × q, so with no overflow it becomes the new
        // sum. On the first overflow the sum so far is reduced to the coarser scale, and every
        // later term is added in that scale.
        if (!coarse && (__builtin_mul_overflow(b, q, &term) || __builtin_add_overflow(exact, term, &term))) {
            coarse = true;
            exact = shared::Round0(exact, 100);
            step /= 100;
        }
        if (coarse)
            exact += shared::Round0Product({b, q}, {100});
        else
            exact = term;
    }
    const Wide a = exact < 0 ? -exact : exact;
    // Rounds to the nearest cent with halves away from zero: a remainder r rounds up when 2r ≥
    // step, for example r = 5×10^9 with step 10^10.
    Wide cents = a / step + (a % step >= step - a % step ? 1 : 0);
    return exact < 0 ? -cents : cents;
}

QString ReceiptModel::ReceiptFullSum() const {
    return FormatCents(ReceiptFullSumCents());
}

void ReceiptModel::NumberPositions() {
    // Active rows get 1, 2, 3… with no gaps for blank or reused rows; other rows lose their
    // number.
    int number = 0;
    for (int r = 1; r < RowCount(); ++r) {
        QString& cell = m_grid[size_t(r)][kColNumber];
        if (IsActive(r))
            cell = QString::number(++number);
        else
            cell.clear();
    }
}

void ReceiptModel::RemovePosition(int row) {
    if (!IsActive(row))
        return;
    // A receipt sum discount was spread against the old total, so it goes and position discounts
    // become available again.
    if (ReceiptDiscountKind() == QLatin1String("S")) {
        SetReceiptDiscount("N", "");
        m_positionDiscountEnabled = true;
    }
    // Units are released while the row still holds the id that identifies them.
    if (ReleasesUnits(int(UnitsOrZero(Side(row, kSlotMarkType)) / shared::kUnitsPerOne)))
        m_hooks->ReleaseMarkedUnits(m_grid[size_t(row)][kColId]);
    const int before = RowCount();
    // The last position is blanked rather than erased so row 1 stays; its empty status lets
    // FindFreeRow reuse it.
    if (row == 1 && before == 2) {
        m_grid[1] = GridRow{};
        m_listener->CellsChanged(1, 1);
    } else {
        m_listener->RowsAboutToBeRemoved(row, row);
        m_grid.erase(m_grid.begin() + row);
        m_listener->RowsRemoved();
        // Moves the current row back when it now points past the end.
        if (m_currentRow >= RowCount())
            SetCurrentRow(RowCount() - 1);
    }
    // The grid count from before the removal tells RemoveSideRow whether the last row went.
    RemoveSideRow(row, before);
    RecalculateReceipt();
    m_hooks->PositionRemoved();
}

void ReceiptModel::RemoveSideRow(int row, int rowCountBefore) {
    if (SideRowCount() <= 1 || row < 1)
        return;
    // Removing the last grid row, or blanking the only one, drops the last side row; otherwise the
    // side row of that index goes so side rows stay aligned with grid rows. The receipt row 0 is
    // never removed.
    if (rowCountBefore == row + 1) {
        m_side.pop_back();
    } else if (row < SideRowCount()) {
        m_side.erase(m_side.begin() + row);
    }
}

void ReceiptModel::ClearReceipt() {
    const int rows = RowCount();
    if (rows > 2) {
        m_listener->RowsAboutToBeRemoved(2, rows - 1);
        m_grid.resize(2);
        m_listener->RowsRemoved();
    }
    // Row 1 is not announced here; RecalculateReceipt's CellsChanged covers it.
    m_grid[1] = GridRow{};
    m_side.assign(1, SideRow{});
    SetReceiptDiscount("N", "0");
    m_positionDiscountEnabled = true;
    m_layoutCode = kLayoutPlain;
    // Set directly and announced, since SetCurrentRow would ignore an unchanged row 1.
    m_currentRow = 1;
    m_listener->CurrentRowChanged(1);
    m_state.legalEntity = false;
    m_hooks->ReceiptCleared();
    m_state.contact.clear();
    m_state.contactTag.clear();
    m_state.returnFpd.clear();
    m_state.returnFpdTag.clear();
    m_state.buyerName.clear();
    m_state.buyerInn.clear();
    ApplyGridLayout();
    m_totalCaption = ReceiptTotal() + QLatin1Char(' ');
    // With only the receipt row left, this recalculation resets the receipt discount again and
    // sets both discount commands from the operation type, overriding the true set above.
    RecalculateReceipt();
}

void ReceiptModel::DiscountReset() {
    // Every position and the receipt get "N" with an empty value, so the recalculation writes
    // undiscounted lines.
    for (int r = 1; r < SideRowCount(); ++r)
        SetPositionDiscount(r, "N", "");
    SetReceiptDiscount("N", "");
    RecalculateReceipt();
}

void ReceiptModel::ApplyGridLayout() {
    // The discount layout wins when any active row shows a nonzero discount; an income return for
    // a legal entity with positions overrides either.
    m_layoutCode = kLayoutPlain;
    for (int r = 1; r < RowCount(); ++r)
        if (IsActive(r) && UnitsOrZero(m_grid[size_t(r)][kColDiscount]) != 0) {
            m_layoutCode = kLayoutDiscount;
            break;
        }
    if (m_screen.OperationType() == kIncomeReturn && m_state.legalEntity && HasPositions())
        m_layoutCode = kLayoutLegalReturn;
    m_listener->StateChanged();
}

int ReceiptModel::AddPosition(const NewPosition& p) {
    const int row = FindFreeRow();
    GridRow& r = m_grid[size_t(row)];
    // A reused row is wiped first so nothing of an earlier position survives; the quantity is
    // stored as given and reformatted by the recalculation.
    r = GridRow{};
    r[kColStatus] = "A";
    r[kColId] = p.goodId;
    r[kColKind] = p.kind;
    r[kColName] = p.name;
    r[kColQuantity] = p.quantity;
    r[kColObjectKind] = p.objectKind;
    r[kColCountry] = p.country;
    r[kColDeclaration] = p.declaration;
    EnsureSideRows(row + 1);
    SideRow& s = m_side[size_t(row)];
    // The side row gets the same wipe, and its discount starts as "N".
    s = SideRow{};
    s[kSlotBasePrice] = p.price;
    s[kSlotDiscountKind] = "N";
    s[kSlotMarkType] = p.markType;
    s[kSlotBarcode] = p.barcode;
    s[kSlotUnit] = p.unit;
    s[kSlotTax] = p.tax;
    s[kSlotFractional] = p.fractional;
    // Makes a reused row current too, which FindFreeRow only does for an appended one.
    SetCurrentRow(row);
    RecalculateReceipt();
    return row;
}

} // namespace orkal::sale
