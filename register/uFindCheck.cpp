/*
 * A search window over stored fiscal receipts: the criteria row builds a search request, the
 * matches fill the upper list, and each move of the cursor in that list loads the lines of the
 * current receipt into the lower list. Both lists use a small table model that holds only display
 * texts. The dialog keeps the matching records in m_receipts and m_lines in the same order, so a
 * list row number also indexes its record. Find keeps the criteria it used, so PrintCopy can rerun
 * that search after it numbers a receipt and then put the cursor back on it.
 */
#include "register/uFindCheck.h"

#include "db/GoodsChequeStore.h"
#include "platform/MessageBoxes.h"
#include "register/GoodsCheque.h"
#include "register/ReceiptSearch.h"
#include "reports/ReportPreview.h"
#include "sale/OperationCodes.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace orkal::kkt {

// Rows of display texts under fixed headers: what the two read-only lists show.
class FoundTableModel : public QAbstractTableModel {
public:
    // The headers are fixed for the model's lifetime and also give the column count.
    FoundTableModel(QStringList headers, QObject* parent)
        : QAbstractTableModel(parent), m_headers(std::move(headers)) {}

    void SetRows(std::vector<QStringList> rows) {
        // A reset makes the attached view drop its selection and current index, so callers must
        // set a current row again if they want one.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        // The table is flat: a query for the children of a valid index gets zero rows.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_headers.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // QStringList::value returns an empty string for a column past the row's end, so a short
        // row shows blank cells instead of reading out of range.
        return m_rows[std::size_t(index.row())].value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        // Only column headers have texts; row headers are hidden by SetUpGrid anyway.
        if (orientation == Qt::Horizontal)
            return m_headers.value(section);
        return {};
    }

private:
    QStringList m_headers;
    std::vector<QStringList> m_rows;
};

namespace {

// Eleven headers, in the same order as the texts built by ReceiptRow; the two must change
// together.
const QStringList kReceiptHeaders{"Дата",        "Время", "Пр.расчета", "СНО", "Сумма чека",
                                  "Нал",         "БНал",  "Предопл",    "ФПД", "Наим. покупателя",
                                  "ИНН покуп-ля"};
// Twelve headers, in the same order as the texts built by LineRow.
const QStringList kLineHeaders{"Наименование", "Цена",      "Кол-во",    "Ед.изм", "Налог",
                               "ПСР",          "Марк",      "Дроб.кол.", "Страна", "№ тамож. декларации",
                               "GTIN",         "Сер. номер"};
// Index of the CountryCellText entry in LineRow (name 0, price 1, and so on up to country 8); it
// must follow any reordering of that list.
constexpr int kCountryColumn = 8;

// Coded fields go through their text helpers, while the sum, the fiscal sign and the buyer fields
// are shown as stored.
QStringList ReceiptRow(const db::FoundReceipt& r) {
    return {FoundDateText(r.date),
            FoundTimeText(r.time),
            CheckTypeText(r.checkType),
            TaxSystemText(r.taxSystem),
            r.sum,
            PaymentCellText(r.cash),
            PaymentCellText(r.cashless),
            PaymentCellText(r.advance),
            r.fiscalSign,
            r.buyerName,
            r.buyerInn};
}

QStringList LineRow(const db::FoundReceiptLine& l) {
    return {l.name,
            l.price,
            l.quantity,
            UnitCellText(l.unit),
            VatCellText(l.vatRate),
            PaymentSignText(l.paymentMethodSign),
            MarkTypeCellText(l.markType),
            l.part,
            CountryCellText(l.country),
            l.declaration,
            l.gtin,
            l.serial};
}

// Makes a grid read-only with whole-row single selection and rows of font height plus 6 pixels.
// Per-item scrolling makes the vertical scroll bar value count rows, and PrintCopy and Reselect
// depend on that to keep a receipt at the same place on screen.
void SetUpGrid(QTableView* grid, const char* name) {
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setSectionsMovable(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->verticalHeader()->hide();
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    grid->horizontalHeader()->setMinimumSectionSize(60);
    grid->horizontalHeader()->setStretchLastSection(true);
}

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // With autoDefault off, the button does not become the dialog's default when it takes focus,
    // so Enter in an edit does not press it.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfmFindCheck::TfmFindCheck(FindCheckContext context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)) {
    // The window's own connection gets its parameters here, but it connects only when Find calls
    // EnsureConnected.
    m_set.SetParams(m_context.params);
    BuildControls();
}

TfmFindCheck::~TfmFindCheck() = default;

void TfmFindCheck::BuildControls() {
    setObjectName("fmFindCheck");
    setWindowTitle(kCaption);
    resize(1100, 640);

    auto* criteria = new QHBoxLayout;
    auto* fpdLabel = new QLabel("ФПД", this);
    edFPDFind = new QLineEdit(this);
    edFPDFind->setObjectName("edFPDFind");
    edFPDFind->setToolTip("Фискальный признак документа");
    // Fiscal sign entry is limited to 15 characters.
    edFPDFind->setMaxLength(15);
    fpdLabel->setBuddy(edFPDFind);

    CheckBox2 = new QCheckBox("Дата", this);
    CheckBox2->setObjectName("CheckBox2");
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), this);
    DateTimePicker1->setObjectName("DateTimePicker1");
    DateTimePicker2 = new QDateEdit(QDate::currentDate(), this);
    DateTimePicker2->setObjectName("DateTimePicker2");
    // The pickers start disabled. Criteria reads them only when the date box is ticked, so their
    // values do not matter otherwise.
    for (QDateEdit* picker : {DateTimePicker1, DateTimePicker2}) {
        picker->setDisplayFormat("dd.MM.yyyy");
        picker->setCalendarPopup(true);
        picker->setEnabled(false);
    }
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
        DateTimePicker1->setEnabled(on);
        DateTimePicker2->setEnabled(on);
    });

    CheckBox1 = new QCheckBox(" Покупатель", this);
    CheckBox1->setObjectName("CheckBox1");
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1->setObjectName("LabeledEdit1");
    LabeledEdit2 = new QLineEdit(this);
    LabeledEdit2->setObjectName("LabeledEdit2");
    LabeledEdit2->setToolTip("ИНН полностью");
    // The buyer INN is entered whole, at most 12 characters. Criteria reads both buyer fields only
    // when CheckBox1 is ticked.
    LabeledEdit2->setMaxLength(12);
    for (QLineEdit* e : {LabeledEdit1, LabeledEdit2})
        e->setEnabled(false);
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        LabeledEdit1->setEnabled(on);
        LabeledEdit2->setEnabled(on);
    });
    for (QLineEdit* e : {edFPDFind, LabeledEdit1, LabeledEdit2})
        e->setContextMenuPolicy(Qt::NoContextMenu);

    btnFind = Button("НАЙТИ", "btnFind", this);
    connect(btnFind, &QPushButton::clicked, this, &TfmFindCheck::Find);

    auto* fpdBox = new QVBoxLayout;
    fpdBox->addWidget(fpdLabel);
    fpdBox->addWidget(edFPDFind);
    fpdBox->addStretch();
    auto* datesBox = new QVBoxLayout;
    datesBox->addWidget(CheckBox2);
    auto* pickers = new QHBoxLayout;
    pickers->addWidget(DateTimePicker1);
    pickers->addWidget(new QLabel("—", this));
    pickers->addWidget(DateTimePicker2);
    datesBox->addLayout(pickers);
    datesBox->addStretch();
    auto* buyerBox = new QVBoxLayout;
    buyerBox->addWidget(CheckBox1);
    auto* buyerFields = new QHBoxLayout;
    auto* nameBox = new QVBoxLayout;
    auto* nameLabel = new QLabel("Название", this);
    nameLabel->setBuddy(LabeledEdit1);
    nameBox->addWidget(nameLabel);
    nameBox->addWidget(LabeledEdit1);
    auto* innBox = new QVBoxLayout;
    auto* innLabel = new QLabel("ИНН", this);
    innLabel->setBuddy(LabeledEdit2);
    innBox->addWidget(innLabel);
    innBox->addWidget(LabeledEdit2);
    // Name and INN share the buyer row in a 3 to 1 width ratio.
    buyerFields->addLayout(nameBox, 3);
    buyerFields->addLayout(innBox, 1);
    buyerBox->addLayout(buyerFields);
    criteria->addLayout(fpdBox);
    criteria->addSpacing(12);
    criteria->addLayout(datesBox);
    criteria->addSpacing(12);
    criteria->addLayout(buyerBox, 1);
    criteria->addSpacing(12);
    criteria->addWidget(btnFind, 0, Qt::AlignBottom);

    DBGrid1 = new QTableView(this);
    SetUpGrid(DBGrid1, "DBGrid1");
    m_receiptModel = new FoundTableModel(kReceiptHeaders, this);
    DBGrid1->setModel(m_receiptModel);
    DBGrid2 = new QTableView(this);
    SetUpGrid(DBGrid2, "DBGrid2");
    // The line list always shows both scroll bars, so its size does not change as receipts with
    // more or fewer lines are selected.
    DBGrid2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBGrid2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_lineModel = new FoundTableModel(kLineHeaders, this);
    DBGrid2->setModel(m_lineModel);
    // The country column is kept in the model and LineRow but is not shown.
    DBGrid2->setColumnHidden(kCountryColumn, true);
    // Every change of the current receipt row triggers one database read for its lines through
    // ShowLinesOfCurrent.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowLinesOfCurrent(); });
    // The filter is installed on the viewports because they, and not the views, receive the wheel
    // events.
    for (QTableView* grid : {DBGrid1, DBGrid2})
        grid->viewport()->installEventFilter(this);

    GroupBox3 = new QGroupBox("ОТКРЫТЬ", this);
    GroupBox3->setObjectName("GroupBox3");
    btnOpenCheck = Button("ВЕСЬ ЧЕК", "btnOpenCheck", GroupBox3);
    btnOpenCheck->setToolTip("Перенести данные выбранного чека в сетку");
    btnOpenPosition = Button("ПОЗИЦИЮ", "btnOpenPosition", GroupBox3);
    auto* openBox = new QHBoxLayout(GroupBox3);
    openBox->addWidget(btnOpenCheck);
    openBox->addWidget(btnOpenPosition);
    // Taking a found receipt back into the sales screen is not offered yet.
    btnOpenCheck->setEnabled(false);
    btnOpenPosition->setEnabled(false);

    Button1 = Button("ТОВАРНЫЙ ЧЕК", "Button1", this);
    connect(Button1, &QPushButton::clicked, this, &TfmFindCheck::PrintCopy);
    btnClose = Button("ЗАКРЫТЬ", "btnClose", this);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(GroupBox3);
    bottom->addStretch();
    bottom->addWidget(Button1, 0, Qt::AlignBottom);
    bottom->addWidget(btnClose, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(criteria);
    // The receipt list gets three parts of the spare height and the line list gets two.
    layout->addWidget(DBGrid1, 3);
    layout->addWidget(DBGrid2, 2);
    layout->addLayout(bottom);
}

void TfmFindCheck::showEvent(QShowEvent* event) {
    // This is worked out on every show, because operationType reads the sales screen's current
    // operation when it is called. With no callback set, the dialog treats the operation as not a
    // return.
    const bool returning = m_context.operationType && m_context.operationType() == sale::kIncomeReturn;
    // The OPEN group is enabled and its buttons shown only during an income return. The buttons
    // stay disabled from BuildControls even then.
    GroupBox3->setEnabled(returning);
    btnOpenCheck->setVisible(returning);
    btnOpenPosition->setVisible(returning);
    QDialog::showEvent(event);
}

bool TfmFindCheck::eventFilter(QObject* watched, QEvent* event) {
    // Each wheel notch over a grid moves the cursor by exactly one row instead of scrolling. For
    // example, with 5 rows and row 4 current, a notch down clamps to row 4 and nothing moves. With
    // no current row, counting starts at row 0, so the first notch down lands on row 1.
    if (event->type() == QEvent::Wheel) {
        for (QTableView* grid : {DBGrid1, DBGrid2}) {
            if (watched != grid->viewport())
                continue;
            // One record per notch, whatever the system's scroll step.
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            const int rows = grid->model()->rowCount();
            if (delta != 0 && rows > 0) {
                const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
                const int next = std::clamp(row + (delta < 0 ? 1 : -1), 0, rows - 1);
                const int column = grid->currentIndex().isValid() ? grid->currentIndex().column() : 0;
                // On the receipt list this change of current row also reloads the line list
                // through the currentRowChanged connection.
                grid->setCurrentIndex(grid->model()->index(next, column));
            }
            // The wheel event is consumed even for a zero delta or an empty grid, so the view
            // never scrolls on its own.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

db::ReceiptSearchCriteria TfmFindCheck::Criteria() const {
    db::ReceiptSearchCriteria c;
    // A search made during an income return asks for sales only.
    c.salesOnly = m_context.operationType && m_context.operationType() == sale::kIncomeReturn;
    // The fiscal sign is always passed, even when empty. Dates and buyer details are added only
    // when their boxes are ticked.
    c.fiscalSign = edFPDFind->text();
    if (CheckBox2->isChecked()) {
        c.from = DateTimePicker1->date();
        c.to = DateTimePicker2->date();
    }
    if (CheckBox1->isChecked()) {
        c.buyerInn = LabeledEdit2->text();
        c.buyerName = LabeledEdit1->text();
    }
    return c;
}

void TfmFindCheck::Find() {
    // The criteria are saved before the search runs, so a later Reselect repeats this request even
    // if this search failed.
    m_lastCriteria = Criteria();
    std::vector<db::FoundReceipt> found;
    try {
        // Only Find ensures the connection is open. Reselect and the line reads rely on an earlier
        // Find having opened it.
        m_set.database.EnsureConnected();
        found = db::SearchReceipts(m_set, m_lastCriteria);
    } catch (const platform::DbError& e) {
        platform::ShowError("Ошибка поиска чеков:     \r\n" + e.Message());
    }
    // After a database error the found vector stays empty, so the list is cleared instead of
    // keeping old results.
    ShowReceipts(std::move(found));
    if (!m_receipts.empty())
        DBGrid1->setCurrentIndex(m_receiptModel->index(0, 0));
}

void TfmFindCheck::ShowReceipts(std::vector<db::FoundReceipt> receipts) {
    // Replacing m_receipts invalidates any pointer from CurrentReceipt taken before this call.
    m_receipts = std::move(receipts);
    std::vector<QStringList> rows;
    rows.reserve(m_receipts.size());
    for (const db::FoundReceipt& r : m_receipts)
        rows.push_back(ReceiptRow(r));
    m_receiptModel->SetRows(std::move(rows));
    DBGrid1->resizeColumnsToContents();
    // Called directly because a model reset clears the current index without emitting
    // currentRowChanged. Here the call empties the line list.
    ShowLinesOfCurrent();
}

// Returns a pointer into m_receipts that stays valid only until the next ShowReceipts.
const db::FoundReceipt* TfmFindCheck::CurrentReceipt() const {
    const QModelIndex current = DBGrid1->currentIndex();
    // This also covers a grid row with no record behind it, which returns null instead of indexing
    // past the vector.
    if (!current.isValid() || current.row() >= int(m_receipts.size()))
        return nullptr;
    return &m_receipts[std::size_t(current.row())];
}

void TfmFindCheck::ShowLinesOfCurrent() {
    // The lines are cleared first, so the lower list ends up empty when there is no current
    // receipt or the read fails.
    m_lines.clear();
    if (const db::FoundReceipt* r = CurrentReceipt()) {
        try {
            m_lines = db::ReceiptLines(m_set, r->id);
        } catch (const platform::DbError& e) {
            platform::ShowError("Ошибка чтения строк чека:     \r\n" + e.Message());
        }
    }
    std::vector<QStringList> rows;
    rows.reserve(m_lines.size());
    for (const db::FoundReceiptLine& l : m_lines)
        rows.push_back(LineRow(l));
    m_lineModel->SetRows(std::move(rows));
    DBGrid2->resizeColumnsToContents();
}

// Reruns the saved search, finds the receipt by id, and restores its offset from the top of the
// list. For example, with row 12 and visibleRow 3, the scroll bar is set to 9. If the receipt is
// gone, no row is current and the line list stays empty.
void TfmFindCheck::Reselect(int documentId, int visibleRow) {
    std::vector<db::FoundReceipt> found;
    try {
        found = db::SearchReceipts(m_set, m_lastCriteria);
    } catch (const platform::DbError& e) {
        platform::ShowError("Ошибка поиска чеков:     \r\n" + e.Message());
    }
    ShowReceipts(std::move(found));
    for (std::size_t i = 0; i < m_receipts.size(); ++i) {
        if (m_receipts[i].id != documentId)
            continue;
        const int row = int(i);
        DBGrid1->setCurrentIndex(m_receiptModel->index(row, 0));
        // The scroll bar is set after setCurrentIndex, so this offset replaces any scrolling the
        // view did to show the new current row. std::max keeps the value from going negative.
        DBGrid1->verticalScrollBar()->setValue(std::max(0, row - visibleRow));
        return;
    }
}

void TfmFindCheck::PrintCopy() {
    const db::FoundReceipt* current = CurrentReceipt();
    if (!current)
        return;
    // A goods cheque copy is made only for receipts that HasGoodsCheque accepts. Otherwise the
    // user gets an error and nothing is read.
    if (!HasGoodsCheque(*current)) {
        platform::ShowError("Товарный чек формируется только для кассовых чеков     \r\nс признаком расчета "
                            "\"ПРИХОД\".");
        return;
    }
    // The record is copied because Reselect replaces m_receipts, which would leave the current
    // pointer dangling.
    const db::FoundReceipt receipt = *current;
    // The row's distance from the top of the visible list, counted in rows because of per-item
    // scrolling. For example, current row 12 with scroll value 9 gives 3.
    const int visibleRow = DBGrid1->currentIndex().row() - DBGrid1->verticalScrollBar()->value();
    // The cheque lines and the numbering use the main connection set when the context gives one,
    // and the window's own set otherwise.
    db::ConnectionSet& main = m_context.main ? *m_context.main : m_set;
    try {
        const std::vector<db::GoodsChequeLine> lines = CopyChequeLines(db::CopyLines(main, receipt.id));
        FilledCheque filled =
            FillGoodsChequeReport(main, lines, m_context.reportProject,
                                  "При формировании товарного чека произошла ошибка ErrorFillGC.    ");
        // A missing report means the fill failed, and its own error text is shown instead of a
        // preview.
        if (!filled.report) {
            platform::ShowError(filled.error);
            return;
        }
        const CopyTitle title = CopyChequeTitle(receipt, filled.settings);
        reports::Report& report = *filled.report;
        SetChequeTexts(report, title.title, receipt.sum, CopySellerLine(receipt.user));
        // If the preview reports no print, nothing is numbered and the list is left as it is.
        if (!reports::PreviewReport(report, kGoodsChequeCaption, kGoodsChequeZoom))
            return;
        // Printed: a receipt without a number takes this one, and the list shows it.
        if (receipt.chequeNumber == 0 &&
            db::NumberCopiedReceipt(main, receipt.id, title.number, title.prefix))
            Reselect(receipt.id, visibleRow);
    } catch (const platform::DbError& e) {
        // A database error at any step, including the numbering or the reselect search, ends in
        // this single message.
        platform::ShowError("При формировании товарного чека произошла ошибка:     \r\n" + e.Message());
    }
}

} // namespace orkal::kkt
