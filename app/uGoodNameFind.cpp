/*
 * Implements the name search window and its result model. Refresh builds a query from the filter
 * text, the match kind and, unless "по всей базе" is ticked, the chosen tree group. It takes goods
 * identifiers from the name index when the index has a snapshot, and from the database otherwise.
 * NameSearchModel keeps only those identifiers and reads names, prices, units, country and stock
 * in blocks as rows are first drawn, dropping them with each new list. Choosing a row rereads the
 * good by identifier and hands the record to the caller while the window stays open.
 */
#include "app/uGoodNameFind.h"

#include "db/GoodsLookup.h"
#include "db/GoodsNameIndex.h"
#include "db/GroupTree.h"
#include "db/uDataModule.h"
#include "platform/MessageBoxes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orkal::app {

namespace {

// Remembered while the program runs.
bool g_showCountry = false;

// Header texts in Column order; headerData indexes this array by section number.
const char* const kHeaders[] = {"Код (ID)", "Наименование", "Цена", "Ед.изм.", "Страна пр-ва", "Остаток"};

} // namespace

NameSearchModel::NameSearchModel(db::ConnectionSet& set, QObject* parent)
    : QAbstractTableModel(parent), m_set(set) {}

// The reset drops every cached block, so a new list rereads price and stock instead of showing
// values from the previous search.
void NameSearchModel::SetGoods(std::vector<int> ids) {
    beginResetModel();
    m_ids = std::move(ids);
    m_blocks.clear();
    endResetModel();
}

// A linear scan, run once per Refresh so the same good stays selected.
int NameSearchModel::RowOf(int id) const {
    const auto it = std::find(m_ids.begin(), m_ids.end(), id);
    return it == m_ids.end() ? -1 : int(it - m_ids.begin());
}

int NameSearchModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_ids.size());
}

int NameSearchModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

const db::NameSearchDetails* NameSearchModel::Details(int row) const {
    // Rows are grouped by batch: with a batch of 100, row 250 falls in block 2, which covers rows
    // 200 to 299.
    const int block = row / db::kDetailsBatch;
    auto it = m_blocks.find(block);
    if (it == m_blocks.end()) {
        const std::size_t from = std::size_t(block) * db::kDetailsBatch;
        // The last block is cut at the end of the list, so it can hold fewer identifiers than a
        // full batch.
        const std::vector<int> ids(m_ids.begin() + std::ptrdiff_t(from),
                                   m_ids.begin() +
                                       std::ptrdiff_t(std::min(m_ids.size(), from + db::kDetailsBatch)));
        std::map<int, db::NameSearchDetails> read;
        try {
            read = db::ReadNameSearchDetails(m_set, ids);
            m_set.database.Commit();
        } catch (const platform::DbError&) {
            // The rows stay empty; the block is read again after the next search.
        }
        // An empty result is stored too, so a failing read is not repeated for every cell of the
        // same block.
        it = m_blocks.emplace(block, std::move(read)).first;
    }
    const auto good = it->second.find(m_ids[std::size_t(row)]);
    // A good missing from the read, e.g. one deleted since the search, gives null and its cells
    // stay empty.
    return good == it->second.end() ? nullptr : &good->second;
}

QVariant NameSearchModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_ids.size()))
        return {};
    if (role == Qt::TextAlignmentRole && (index.column() == kPrice || index.column() == kStock))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    // The id column needs no database read, so it is shown even when the details failed; two
    // trailing spaces pad it from the next column.
    if (index.column() == kId)
        return QString::number(m_ids[std::size_t(index.row())]) + "  ";
    const db::NameSearchDetails* d = Details(index.row());
    if (!d)
        return {};
    switch (index.column()) {
    case kName:
        return d->name;
    case kPrice:
        return d->price;
    case kUnit:
        return d->unit;
    case kCountry:
        return d->country;
    case kStock:
        return d->stock;
    default:
        return {};
    }
}

QVariant NameSearchModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumnCount)
        return QString(kHeaders[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

TfmGoodNameFind::TfmGoodNameFind(db::TDataModule1& module, db::GoodsNameIndex* index, ChosenHandler onChosen,
                                 QWidget* parent)
    : QDialog(parent), m_module(module), m_index(index), m_onChosen(std::move(onChosen)) {
    setObjectName("fmGoodNameFind");
    setWindowTitle("Поиск по названию");
    resize(1000, 600);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("tvGroups");
    m_tree->setHeaderHidden(true);

    m_allBase = new QCheckBox("по всей базе", this);
    m_allBase->setObjectName("chkAllBase");
    // Searching starts over the whole catalogue; picking a group in the tree unticks this.
    m_allBase->setChecked(true);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName("edFilter");
    m_contains = new QRadioButton("входит в наименование ", this);
    m_contains->setObjectName("rbContains");
    m_contains->setChecked(true);
    m_beginsWith = new QRadioButton("начинается с ... ", this);
    m_beginsWith->setObjectName("rbBeginsWith");
    m_showCountry = new QCheckBox("показывать страну происхождения товара", this);
    m_showCountry->setObjectName("chkShowCountry");

    m_model = new NameSearchModel(module.Main(), this);
    m_grid = new QTableView(this);
    m_grid->setObjectName("gridGoods");
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    // Fixed row heights keep a list of a million goods from measuring every row.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->horizontalHeader()->setSectionResizeMode(NameSearchModel::kName, QHeaderView::Stretch);

    m_ok = new QPushButton("OK", this);
    m_ok->setObjectName("btnOK");
    m_close = new QPushButton("ЗАКРЫТЬ", this);
    m_close->setObjectName("btnClose");
    // With autoDefault off, a focused button ignores Enter and passes it to the dialog, whose
    // keyPressEvent chooses the current good.
    for (QPushButton* b : {m_ok, m_close}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(m_allBase);
    filterRow->addWidget(m_filter, 1);
    filterRow->addWidget(m_contains);
    filterRow->addWidget(m_beginsWith);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_showCountry);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_close);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(filterRow);
    rightLayout->addWidget(m_grid, 1);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    // Each keystroke restarts this single-shot timer, so the search runs once, 1.5 seconds after
    // typing stops.
    m_typingPause.setSingleShot(true);
    m_typingPause.setInterval(kTypingPauseMs);
    connect(&m_typingPause, &QTimer::timeout, this, &TfmGoodNameFind::Refresh);
    connect(m_filter, &QLineEdit::textChanged, this, [this] { m_typingPause.start(); });
    // Only the newly checked radio button searches, so switching the match kind runs the search
    // once, not twice.
    connect(m_contains, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Refresh();
    });
    connect(m_beginsWith, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Refresh();
    });
    // Ticking "по всей базе" moves the tree back to its root with signals blocked, so GroupChosen
    // does not untick the box again.
    connect(m_allBase, &QCheckBox::toggled, this, [this](bool on) {
        if (on && m_tree->topLevelItemCount() > 0) {
            const QSignalBlocker block(m_tree);
            m_tree->setCurrentItem(m_tree->topLevelItem(0));
        }
        Refresh();
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { GroupChosen(); });
    connect(m_showCountry, &QCheckBox::toggled, this, [this](bool on) { ShowCountry(on); });
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid())
            Choose();
    });
    connect(m_ok, &QPushButton::clicked, this, &TfmGoodNameFind::Choose);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    m_filter->installEventFilter(this);

    // The country column's visibility is carried over from the last window opened in this run.
    m_showCountry->setChecked(g_showCountry);
    ShowCountry(g_showCountry);

    // The handler is keyed by this window so the destructor can remove it; changes made while the
    // window is hidden are picked up by the Refresh in Execute.
    if (m_index)
        m_index->SetOnChanged(this, [this] {
            if (isVisible())
                Refresh();
        });
}

TfmGoodNameFind::~TfmGoodNameFind() {
    // Removes the handler so the index does not keep a callback into this destroyed window.
    if (m_index)
        m_index->SetOnChanged(this, {});
}

int TfmGoodNameFind::Execute() {
    // The tree is filled first because Refresh reads the current group when "по всей базе" is off.
    FillTree();
    Refresh();
    m_filter->setFocus();
    return platform::RunModal(*this);
}

void TfmGoodNameFind::FillTree() {
    // Signals are blocked so that filling the tree and selecting its root do not run GroupChosen,
    // which would untick "по всей базе".
    const QSignalBlocker block(m_tree);
    try {
        db::FillGroupTree(m_tree, 0, m_module.Set2());
    } catch (const platform::DbError&) {
        // The root alone still lets the whole catalogue be searched.
    }
    if (m_tree->topLevelItemCount() > 0) {
        m_tree->topLevelItem(0)->setExpanded(true);
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    }
}

void TfmGoodNameFind::GroupChosen() {
    // A group pick narrows the search to that group; the box is unticked with its signal blocked
    // so its slot does not run a second search.
    if (m_allBase->isChecked()) {
        const QSignalBlocker block(m_allBase);
        m_allBase->setChecked(false);
    }
    Refresh();
}

void TfmGoodNameFind::Refresh() {
    // Stops any pending typing pause so that a direct call is not followed by a second, identical
    // search.
    m_typingPause.stop();
    db::NameQuery query;
    query.text = m_filter->text();
    query.match = m_beginsWith->isChecked() ? db::NameMatch::BeginsWith : db::NameMatch::Contains;
    if (!m_allBase->isChecked() && m_tree->currentItem())
        query.group = db::GroupIdOf(m_tree->currentItem());

    // The good under the cursor before the list changes; GoodAt gives 0 when no row is selected.
    const int current = m_model->GoodAt(m_grid->currentIndex().row());
    std::vector<int> ids;
    // A null index, or one without a snapshot yet, falls back to the database.
    const auto snapshot = m_index ? m_index->Current() : nullptr;
    if (snapshot) {
        ids = snapshot->Search(query);
    } else {
        try {
            ids = db::SearchGoodsByName(m_module.Main(), query);
            m_module.Main().database.Commit();
        } catch (const platform::DbError&) {
            // A database error leaves an empty list.
            ids.clear();
        }
    }
    m_model->SetGoods(std::move(ids));
    // Reselects the same good if it is still listed, otherwise the first row; e.g. a good that
    // moves from row 40 to row 3 stays selected.
    const int row = std::max(0, m_model->RowOf(current));
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(row, NameSearchModel::kName));
}

void TfmGoodNameFind::Choose() {
    const int row = m_grid->currentIndex().row();
    // Does nothing when there is no current row, e.g. when the list is empty.
    if (row < 0)
        return;
    const int id = m_model->GoodAt(row);
    // Created on the first choice and kept for later ones.
    if (!m_catalogue)
        m_catalogue = std::make_unique<db::DatabaseCatalogue>(m_module.Main());
    std::vector<db::CatalogueRecord> records;
    try {
        records = m_catalogue->GoodsById(id);
        m_module.Main().database.Commit();
    } catch (const platform::DbError&) {
        records.clear();
    }
    if (records.empty()) {
        // Deleted or turned into a group since it was listed.
        Refresh();
        return;
    }
    // The first record for the identifier is handed over, and the window stays open for the next
    // choice.
    if (m_onChosen)
        m_onChosen(records.front());
}

void TfmGoodNameFind::ShowCountry(bool shown) {
    // Stored in the file-wide flag so the next window opens the same way.
    g_showCountry = shown;
    m_grid->setColumnHidden(NameSearchModel::kCountry, !shown);
}

bool TfmGoodNameFind::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Up and Down in the filter move the grid's current row, stopping at both ends, while the
        // text keeps focus; the key is swallowed even at an end.
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const int row = m_grid->currentIndex().row() + (key == Qt::Key_Up ? -1 : 1);
            if (row >= 0 && row < m_model->rowCount())
                m_grid->setCurrentIndex(m_model->index(row, NameSearchModel::kName));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmGoodNameFind::keyPressEvent(QKeyEvent* event) {
    // Enter anywhere in the window chooses the current good instead of reaching the dialog's
    // default handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Choose();
        return;
    }
    QDialog::keyPressEvent(event); // Esc closes
}

} // namespace orkal::app
