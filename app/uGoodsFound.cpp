/*
 * Shows the catalogue records a search returned in a read-only grid and lets the cashier pick one.
 * GoodsFoundModel pulls records from the pages callback in blocks of kPage. Each block starts at
 * the number of rows already held, and blocks are appended until a short one marks the list
 * complete. The view asks for more blocks through canFetchMore and fetchMore as it scrolls.
 * TfmGoodsFound owns the model and the grid, and OK, double-click, Return and Enter all go through
 * Choose. Choose stores the current row's record and accepts only if the check callback agrees.
 */
#include "app/uGoodsFound.h"

#include "db/CodeTables.h"
#include "marking/MarkTypes.h"
#include "platform/DialogButtons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace orkal::app {

namespace {

// The order here fixes both the header texts and the cases in Text; kColumns is the count and has
// to stay last.
enum Column { kId, kBarcode, kName, kPrice, kUnit, kWeighed, kMarked, kColumns };
const char* const kHeaders[kColumns] = {"ID товара", "Штрихкод", "Наименование", "Цена",
                                        "Ед.изм",    "Весовой",  "Марк."};

QString Text(const db::CatalogueRecord& r, int column) {
    switch (column) {
    case kId:
        return QString::number(r.id);
    case kBarcode:
        return r.barcode;
    case kName:
        return r.name;
    case kPrice:
        return r.price;
    case kUnit:
        // A negative unit means none and shows as an empty cell instead of being passed to
        // UnitText.
        return r.unit < 0 ? QString() : db::UnitText(r.unit);
    case kWeighed:
        return r.weightFlag;
    case kMarked:
        // The short name comes as data plus size, and is converted from UTF-8 with that explicit
        // length.
        return QString::fromUtf8(marking::MarkTypeShortName(r.markType).data(),
                                 qsizetype(marking::MarkTypeShortName(r.markType).size()));
    }
    return {};
}

} // namespace

GoodsFoundModel::GoodsFoundModel(sale::GoodsPages pages, QObject* parent)
    : QAbstractTableModel(parent), m_pages(std::move(pages)) {
    // The first page loads here, before any view asks, so the dialog can select row 0 right after
    // building the model.
    fetchMore({});
}

int GoodsFoundModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_records.size());
}

int GoodsFoundModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant GoodsFoundModel::data(const QModelIndex& index, int role) const {
    // Only display text is served, and the row check keeps an index past the loaded rows from
    // reaching m_records.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    return Text(m_records[size_t(index.row())], index.column());
}

QVariant GoodsFoundModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < kColumns)
        return QString(kHeaders[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool GoodsFoundModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !m_complete;
}

void GoodsFoundModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || m_complete)
        return;
    // The offset is the count already held: with 200 rows loaded the call is (200, 100).
    std::vector<db::CatalogueRecord> page = m_pages(int(m_records.size()), kPage);
    // A short page ends fetching: 37 records for a request of 100 sets m_complete. An exact 100
    // leaves one more request, which may come back empty.
    m_complete = int(page.size()) < kPage;
    // An empty page inserts nothing, since beginInsertRows would otherwise get a last row before
    // its first.
    if (page.empty())
        return;
    const int first = int(m_records.size());
    // New rows are announced before the append and closed after it, so views see the new count
    // only once endInsertRows runs.
    beginInsertRows({}, first, first + int(page.size()) - 1);
    m_records.insert(m_records.end(), std::make_move_iterator(page.begin()),
                     std::make_move_iterator(page.end()));
    endInsertRows();
}

TfmGoodsFound::TfmGoodsFound(sale::GoodsChoiceMode mode, sale::GoodsPages pages, sale::GoodsChoiceCheck check,
                             QWidget* parent)
    : QDialog(parent), m_check(std::move(check)) {
    setObjectName("fmGoodsFound");
    // Barcode mode gets its own caption; every other mode gets the weight caption.
    setWindowTitle(mode == sale::GoodsChoiceMode::Barcode ? kBarcodeCaption : kWeightCaption);
    resize(820, 360);
    m_model = new GoodsFoundModel(std::move(pages), this);
    m_grid = new QTableView(this);
    m_grid->setObjectName("DBGrid1");
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
    // Preselecting the first row lets Enter or OK choose without a click. With no records nothing
    // is selected and Choose does nothing.
    if (m_model->rowCount() > 0)
        m_grid->selectRow(0);
    QPushButton* ok = platform::NamedButton(this, "ОК", "btnOK");
    QPushButton* close = platform::NamedButton(this, "ЗАКРЫТЬ", "btnClose");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(platform::ButtonRow({}, {ok, close}));
    connect(ok, &QPushButton::clicked, this, &TfmGoodsFound::Choose);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableView::doubleClicked, this, &TfmGoodsFound::Choose);
    m_grid->setFocus();
}

void TfmGoodsFound::Choose() {
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    const db::CatalogueRecord record = m_model->Record(current.row());
    // A record the check refuses leaves the dialog open with nothing stored.
    if (!m_check(record))
        return;
    m_chosen = record;
    accept();
}

void TfmGoodsFound::keyPressEvent(QKeyEvent* event) {
    // Return and Enter are consumed here and never reach QDialog::keyPressEvent.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Choose();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace orkal::app
