/*
 * Catalogue window: a group tree on the left and a list of goods on the right, filtered by name
 * and group. The tree accepts groups dragged onto groups and goods dragged from the list, but
 * moves nothing itself; it calls back into the window, which writes to the database, rebuilds and
 * refilters. The list shows ids found in an in-memory name-index snapshot or, while none exists,
 * by database search, and every edit, delete or move patches that snapshot through Refreshed. Open
 * on show and the cleanup on hide tie the snapshot and the index callback to the window's visible
 * life.
 */
#include "admin/uGoods.h"

#include "admin/GoodEditRules.h"
#include "admin/GoodsListModel.h"
#include "admin/uGoodEdit.h"
#include "admin/uGroupEdit.h"
#include "admin/uGroupSelect.h"
#include "admin/uGroupSettings.h"
#include "db/GoodsEditorStore.h"
#include "db/GoodsNameIndex.h"
#include "db/GroupTree.h"
#include "db/NameSearchStore.h"
#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"
#include "platform/firebird/DbError.h"

#include <QCheckBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace orkal::admin {

namespace {

// Shown for every failed database read in this window.
constexpr const char* kReadFailed = "Нет соединения с БД";

// Text-only buttons for the group and filter controls.
QToolButton* Tool(QWidget* parent, const char* name, const char* text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Bottom-row buttons at the list button height.
QPushButton* Button(QWidget* parent, const char* name, const char* text) {
    return platform::NamedButton(parent, text, name, false, platform::kListButtonHeight);
}

} // namespace

// DragDrop with a move default lets group drags start here and both kinds land here; dropEvent
// then stops Qt from moving anything.
GoodsGroupTree::GoodsGroupTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

// A non-root group may go onto any node for which IsWithin(target, group) is false; a null group
// or target, or the root as the dragged group, refuses.
bool GoodsGroupTree::AcceptsGroup(const QTreeWidgetItem* group, const QTreeWidgetItem* target) {
    return group && target && group->parent() && !IsWithin(target, group);
}

// The two formats the tree answers to: its own groups and goods from the list model.
QStringList GoodsGroupTree::mimeTypes() const {
    return {kGroupMime, GoodsListModel::kGoodMime};
}

QMimeData* GoodsGroupTree::mimeData(const QList<QTreeWidgetItem*>& items) const {
    // The root is never dragged.
    if (items.isEmpty() || !items.front()->parent())
        return nullptr;
    auto* mime = new QMimeData;
    // Only the first selected item is carried, as its group id in decimal text.
    mime->setData(kGroupMime, QByteArray::number(db::GroupIdOf(items.front())));
    return mime;
}

// Finds the dragged group by scanning the whole tree for its id, skipping the root; an id not
// found gives null, which AcceptsGroup refuses.
QTreeWidgetItem* GoodsGroupTree::DraggedGroup(const QMimeData* mime) const {
    if (!mime->hasFormat(kGroupMime))
        return nullptr;
    const int id = mime->data(kGroupMime).toInt();
    for (QTreeWidgetItemIterator it(const_cast<GoodsGroupTree*>(this)); *it; ++it)
        if ((*it)->parent() && db::GroupIdOf(*it) == id)
            return *it;
    return nullptr;
}

// Goods may land on any node, the root included; groups go through AcceptsGroup.
bool GoodsGroupTree::Accepts(const QMimeData* mime, QTreeWidgetItem* target) const {
    if (!target)
        return false;
    if (mime->hasFormat(GoodsListModel::kGoodMime))
        return true;
    return AcceptsGroup(DraggedGroup(mime), target);
}

// Entering checks only the format; the node under the cursor is judged on each move.
void GoodsGroupTree::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(kGroupMime) || event->mimeData()->hasFormat(GoodsListModel::kGoodMime))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GoodsGroupTree::dragMoveEvent(QDragMoveEvent* event) {
    if (Accepts(event->mimeData(), itemAt(event->position().toPoint())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GoodsGroupTree::dropEvent(QDropEvent* event) {
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    const QMimeData* mime = event->mimeData();
    // The tree is rebuilt from the database afterwards, so Qt must not move the items itself.
    event->setDropAction(Qt::IgnoreAction);
    // Accepting before the checks ends every drop here, refused ones included, and the source list
    // removes nothing.
    event->accept();
    if (!Accepts(mime, target))
        return;
    if (mime->hasFormat(GoodsListModel::kGoodMime)) {
        // Unset callbacks leave the drop without effect.
        if (onGoodDropped)
            onGoodDropped(mime->data(GoodsListModel::kGoodMime).toInt(), target);
    } else if (onGroupDropped) {
        onGroupDropped(DraggedGroup(mime), target);
    }
}

// Each wheel event moves the current row by one, whatever the size of the turn: up goes back, down
// forward, clamped to the list; at row 0 wheel up stays at row 0.
void GoodsGridView::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y();
    if (steps == 0 || !model() || model()->rowCount() == 0) {
        event->accept();
        return;
    }
    const int row = std::clamp(currentIndex().row() + (steps > 0 ? -1 : 1), 0, model()->rowCount() - 1);
    // The column falls back to 0 when none is current (-1).
    setCurrentIndex(model()->index(row, std::max(currentIndex().column(), 0)));
    event->accept();
}

TfmGoods::TfmGoods(const Context& context, QWidget* parent) : QDialog(parent), m_context(context) {
    setObjectName("fmGoods");
    setWindowTitle(kCaption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    TreeView1 = new GoodsGroupTree(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setSortingEnabled(false);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    btnGroupAdd = Tool(this, "btnGroupAdd", "Создать группу");
    btnGroupEdit = Tool(this, "btnGroupEdit", "Редактировать группу");
    btnGroupDelete = Tool(this, "btnGroupDelete", "Удалить группу");

    // The window hands the model only lists of ids through SetIds.
    m_model = new GoodsListModel(*m_context.main, this);
    DBGridGoods = new GoodsGridView(this);
    DBGridGoods->setObjectName("DBGridGoods");
    DBGridGoods->setModel(m_model);
    DBGridGoods->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridGoods->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridGoods->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridGoods->setDragEnabled(true);
    // The list only starts drags; goods land on the tree, which decodes kGoodMime.
    DBGridGoods->setDragDropMode(QAbstractItemView::DragOnly);
    DBGridGoods->verticalHeader()->hide();
    // Fixed row heights: the view never asks every row for its size.
    DBGridGoods->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGridGoods->verticalHeader()->setDefaultSectionSize(24);
    DBGridGoods->horizontalHeader()->setStretchLastSection(true);
    DBGridGoods->setColumnWidth(0, 70);
    DBGridGoods->setColumnWidth(1, 380);
    DBGridGoods->setColumnWidth(2, 90);
    DBGridGoods->setColumnWidth(3, 70);
    DBGridGoods->setColumnWidth(4, 140);

    gbFilter = new QGroupBox("  Фильтр по наименованию  ", this);
    gbFilter->setObjectName("gbFilter");
    chAllBase = new QCheckBox("по всей базе", gbFilter);
    chAllBase->setObjectName("chAllBase");
    // The window starts searching the whole base with contains matching.
    chAllBase->setChecked(true);
    rbBeginsWith = new QRadioButton("начинается с ...", gbFilter);
    rbBeginsWith->setObjectName("rbBeginsWith");
    rbContains = new QRadioButton("входит в наименование", gbFilter);
    rbContains->setObjectName("rbContains");
    rbContains->setChecked(true);
    edFilterText = new QLineEdit(gbFilter);
    edFilterText->setObjectName("edFilterText");
    btnFilterClear = Tool(gbFilter, "btnFilterClear", "X");
    auto* filterRow = new QHBoxLayout(gbFilter);
    filterRow->addWidget(chAllBase);
    filterRow->addWidget(rbBeginsWith);
    filterRow->addWidget(rbContains);
    filterRow->addWidget(edFilterText, 1);
    filterRow->addWidget(btnFilterClear);

    btnAdd = Button(this, "btnAdd", "ДОБАВИТЬ");
    btnAddCopy = Button(this, "btnAddCopy", "ДОБ. КОПИР.");
    btnEdit = Button(this, "btnEdit", "ИЗМЕНИТЬ");
    btnDelete = Button(this, "btnDelete", "УДАЛИТЬ");
    btnOther = Button(this, "btnOther", "Доп. установки");
    btnClose = Button(this, "btnClose", "ЗАКРЫТЬ");

    auto* left = new QWidget(this);
    auto* leftCol = new QVBoxLayout(left);
    leftCol->setContentsMargins(0, 0, 0, 0);
    auto* treeButtons = new QHBoxLayout;
    treeButtons->addWidget(btnGroupAdd);
    treeButtons->addWidget(btnGroupEdit);
    treeButtons->addWidget(btnGroupDelete);
    treeButtons->addStretch();
    leftCol->addLayout(treeButtons);
    leftCol->addWidget(TreeView1, 1);
    auto* right = new QWidget(this);
    auto* rightCol = new QVBoxLayout(right);
    rightCol->setContentsMargins(0, 0, 0, 0);
    rightCol->addWidget(gbFilter);
    pnlListLoading = new QWidget(right);
    pnlListLoading->setObjectName("pnlListLoading");
    auto* loadingRow = new QHBoxLayout(pnlListLoading);
    loadingRow->setContentsMargins(0, 0, 0, 0);
    auto* loadingText = new QLabel("Список товаров загружается…", pnlListLoading);
    loadingText->setObjectName("lblListLoading");
    auto* loadingBar = new QProgressBar(pnlListLoading);
    loadingBar->setRange(0, 0); // busy: the load tells no share done
    loadingBar->setTextVisible(false);
    loadingRow->addWidget(loadingText);
    loadingRow->addWidget(loadingBar, 1);
    // Shown only when Open finds the index still loading.
    pnlListLoading->hide();
    rightCol->addWidget(pnlListLoading);
    rightCol->addWidget(DBGridGoods, 1);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 800});
    auto* col = new QVBoxLayout(this);
    col->addWidget(splitter, 1);
    col->addLayout(platform::ButtonRow({btnAdd, btnAddCopy, btnEdit, btnDelete, btnOther}, {btnClose}));
    resize(1180, 700);

    // Typing restarts this single-shot timer, so the search runs once after a pause of
    // kFilterDelayMs instead of on every key.
    filterTimer.setSingleShot(true);
    filterTimer.setInterval(kFilterDelayMs);
    connect(&filterTimer, &QTimer::timeout, this, [this] {
        RunFilter();
        SyncTreeToCurrent();
    });
    connect(edFilterText, &QLineEdit::textChanged, this, [this] { filterTimer.start(); });
    connect(btnFilterClear, &QToolButton::clicked, this, [this] {
        filterTimer.stop();
        // Blocked so the clearing does not start the timer again; the search runs at once instead.
        edFilterText->blockSignals(true);
        edFilterText->clear();
        edFilterText->blockSignals(false);
        RunFilter();
    });
    // Only the button turning on searches, so switching the match mode runs one search, not two.
    connect(rbBeginsWith, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RunFilter();
    });
    connect(rbContains, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RunFilter();
    });
    // Turning whole-base on moves the tree to the root without firing currentItemChanged, whose
    // handler would turn the box off again.
    connect(chAllBase, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            SelectNodeQuietly(NodeOf(0));
        RunFilter();
    });
    // Picking a group ties the search to it: whole-base is switched off with signals blocked, so
    // its handler does not jump back to the root, and the list refilters by the group.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (!node)
            return;
        if (chAllBase->isChecked()) {
            chAllBase->blockSignals(true);
            chAllBase->setChecked(false);
            chAllBase->blockSignals(false);
        }
        RunFilter();
    });
    connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu is offered only on real groups; the clicked node becomes current first so
        // GroupOperations acts on it.
        QTreeWidgetItem* node = TreeView1->itemAt(at);
        if (!node || !node->parent())
            return;
        QMenu menu(this);
        QAction* action = menu.addAction("Групповые операции");
        action->setObjectName("actGroupOperations");
        TreeView1->setCurrentItem(node);
        if (menu.exec(TreeView1->viewport()->mapToGlobal(at)) == action)
            GroupOperations();
    });
    // The tree holds no database access; these callbacks let the window do the writes.
    TreeView1->onGoodDropped = [this](int id, QTreeWidgetItem* target) { return DropGood(id, target); };
    TreeView1->onGroupDropped = [this](QTreeWidgetItem* group, QTreeWidgetItem* target) {
        return DropGroup(group, target);
    };
    // Moving in the list shows the good's group in the tree.
    connect(DBGridGoods->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfmGoods::SyncTreeToCurrent);
    connect(DBGridGoods, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            ChangeGood();
    });
    // Insert adds a good wherever the focus is, as in the other lists of the program.
    auto* insert = new QShortcut(QKeySequence(Qt::Key_Insert), this);
    connect(insert, &QShortcut::activated, this, &TfmGoods::AddGood);
    connect(btnAdd, &QPushButton::clicked, this, &TfmGoods::AddGood);
    connect(btnAddCopy, &QPushButton::clicked, this, &TfmGoods::CopyGood);
    connect(btnEdit, &QPushButton::clicked, this, &TfmGoods::ChangeGood);
    connect(btnDelete, &QPushButton::clicked, this, &TfmGoods::DeleteGood);
    connect(btnGroupAdd, &QToolButton::clicked, this, &TfmGoods::CreateGroup);
    connect(btnGroupEdit, &QToolButton::clicked, this, &TfmGoods::EditGroup);
    connect(btnGroupDelete, &QToolButton::clicked, this, &TfmGoods::DeleteGroup);
    connect(btnOther, &QPushButton::clicked, this, &TfmGoods::OtherSettings);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Removes the index callback if Open registered one and it is still waiting.
TfmGoods::~TfmGoods() {
    StopAwaitingIndex();
}

void TfmGoods::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show and hide events come from the window system; only the application's own
    // show loads and only its own hide releases the data.
    if (!event->spontaneous())
        Open();
}

void TfmGoods::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous()) {
        // The list and snapshot are let go while hidden; the next show reads them afresh.
        StopAwaitingIndex();
        filterTimer.stop();
        m_model->Clear();
        m_snapshot.reset();
    }
}

void TfmGoods::Open() {
    m_snapshot = m_context.nameIndex ? m_context.nameIndex->Current() : nullptr;
    // In the first seconds after the program starts the index is still loading. Listing the whole
    // catalogue without it would have the database order every good on this thread for seconds,
    // so the list waits for the index instead and fills when it arrives.
    m_awaitingIndex = m_context.nameIndex && !m_snapshot;
    m_changedWhileAwaiting.clear();
    // Registered only while waiting; IndexArrived and StopAwaitingIndex remove it.
    if (m_awaitingIndex)
        m_context.nameIndex->SetOnChanged(this, [this] { IndexArrived(); });
    pnlListLoading->setVisible(m_awaitingIndex);
    // The tree is rebuilt with the root selected, then the list fills for it.
    RebuildTree(0, {});
    if (QTreeWidgetItem* root = NodeOf(0))
        root->setExpanded(true);
    RunFilter();
    SyncTreeToCurrent();
}

void TfmGoods::IndexArrived() {
    // Ignores calls after waiting ended or while the index still has no snapshot.
    if (!m_awaitingIndex || !m_context.nameIndex->Current())
        return;
    StopAwaitingIndex();
    m_snapshot = m_context.nameIndex->Current();
    pnlListLoading->hide();
    // The load may have read the catalogue before this window's own writes.
    std::vector<int> changed;
    // Goods this window wrote while waiting are replayed onto the new snapshot through Refreshed;
    // waiting has already stopped, so Refreshed does not queue them again.
    changed.swap(m_changedWhileAwaiting);
    if (!changed.empty())
        Refreshed(changed);
    // Keeps the same good selected if it is still listed, otherwise the same row position.
    RunFilterKeeping(CurrentGoodId(), std::max(CurrentRow(), 0), -1);
    SyncTreeToCurrent();
}

void TfmGoods::StopAwaitingIndex() {
    if (m_awaitingIndex)
        m_context.nameIndex->SetOnChanged(this, {});
    m_awaitingIndex = false;
}

std::vector<int> TfmGoods::Search(const db::NameQuery& query) {
    // The snapshot answers whenever present; without it a typed text or a chosen group goes to the
    // database, while an empty whole-base query during loading gives an empty list.
    if (m_snapshot)
        return m_snapshot->Search(query);
    // Narrowed by a text or a group, the database answers quickly; the whole catalogue waits.
    if (m_awaitingIndex && !query.group && query.text.trimmed().isEmpty())
        return {};
    return db::SearchGoodsByName(*m_context.main, query);
}

int TfmGoods::SelectedGroup() const {
    QTreeWidgetItem* node = TreeView1->currentItem();
    // The root and no selection both give 0.
    return node && node->parent() ? db::GroupIdOf(node) : 0;
}

void TfmGoods::RebuildTree(int selectGroup, const QList<int>& expanded) {
    // Signals stay blocked throughout, so clearing and refilling the tree fire no
    // currentItemChanged and no refilter per step.
    TreeView1->blockSignals(true);
    // Both point into the old items, so they are reset before the tree is refilled.
    m_redNode = nullptr;
    m_nodes.clear();
    QTreeWidgetItem* selected = nullptr;
    try {
        selected = db::FillGroupTree(TreeView1, selectGroup, *m_context.set2);
    } catch (const platform::DbError&) {
        platform::ShowError(kReadFailed);
    }
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        m_nodes.insert((*it)->parent() ? db::GroupIdOf(*it) : 0, *it);
    if (QTreeWidgetItem* root = NodeOf(0))
        root->setExpanded(true);
    db::ExpandGroups(TreeView1, expanded);
    // Falls back to the root when the group is gone or the read failed.
    if (!selected)
        selected = NodeOf(0);
    TreeView1->setCurrentItem(selected);
    if (selected) {
        // Expands every ancestor so the selected node is visible.
        for (QTreeWidgetItem* up = selected->parent(); up; up = up->parent())
            up->setExpanded(true);
        TreeView1->scrollToItem(selected);
    }
    TreeView1->blockSignals(false);
}

void TfmGoods::SelectNodeQuietly(QTreeWidgetItem* node) {
    if (!node)
        return;
    TreeView1->blockSignals(true);
    TreeView1->setCurrentItem(node);
    TreeView1->blockSignals(false);
}

void TfmGoods::RunFilter() {
    // Selects the first row and scrolls to it.
    RunFilterKeeping(0, 0, -1);
}

// A nonzero id still listed wins over row; row is clamped to the list, so row 7 in a 5-row list
// becomes 4; a negative scroll means scroll to the row instead of restoring a scrollbar value. A
// failed search leaves the list empty.
void TfmGoods::RunFilterKeeping(int id, int row, int scroll) {
    db::NameQuery query;
    query.text = edFilterText->text();
    query.match = rbBeginsWith->isChecked() ? db::NameMatch::BeginsWith : db::NameMatch::Contains;
    if (!chAllBase->isChecked())
        query.group = SelectedGroup();
    std::vector<int> ids;
    try {
        ids = Search(query);
    } catch (const platform::DbError&) {
        platform::ShowError(kReadFailed);
    }
    m_model->SetIds(std::move(ids));
    if (m_model->rowCount() == 0)
        return;
    if (id != 0 && m_model->RowOf(id) >= 0)
        row = m_model->RowOf(id);
    row = std::clamp(row, 0, m_model->rowCount() - 1);
    DBGridGoods->setCurrentIndex(m_model->index(row, 1));
    if (scroll >= 0)
        DBGridGoods->verticalScrollBar()->setValue(scroll);
    else
        DBGridGoods->scrollTo(m_model->index(row, 1));
}

int TfmGoods::CurrentRow() const {
    const int row = DBGridGoods->currentIndex().row();
    // -1 when nothing is current or the index lies past the model's rows.
    return row >= 0 && row < m_model->rowCount() ? row : -1;
}

int TfmGoods::CurrentGoodId() const {
    const int row = CurrentRow();
    // 0 means no good is current.
    return row < 0 ? 0 : m_model->Ids()[row];
}

bool TfmGoods::SelectGood(int id) {
    const int row = m_model->RowOf(id);
    if (row < 0)
        return false;
    DBGridGoods->setCurrentIndex(m_model->index(row, 1));
    DBGridGoods->scrollTo(m_model->index(row, 1));
    return true;
}

void TfmGoods::SyncTreeToCurrent() {
    // One node at most is red: the previous one is reset before anything else.
    if (m_redNode) {
        m_redNode->setForeground(0, QBrush());
        m_redNode = nullptr;
    }
    const db::GoodListRow* row = m_model->Row(CurrentRow());
    QTreeWidgetItem* node = row ? NodeOf(row->parentGroup) : nullptr;
    if (!node)
        return;
    // The good's group is always scrolled into view but painted red only in whole-base mode, where
    // the tree selection does not follow the good.
    TreeView1->scrollToItem(node);
    if (chAllBase->isChecked()) {
        node->setForeground(0, QBrush(Qt::red));
        m_redNode = node;
    }
    TreeView1->viewport()->update();
}

void TfmGoods::Refreshed(const std::vector<int>& changedGoods) {
    // While waiting, the ids are also kept for IndexArrived to replay onto the snapshot that
    // arrives.
    if (m_awaitingIndex)
        m_changedWhileAwaiting.insert(m_changedWhileAwaiting.end(), changedGoods.begin(), changedGoods.end());
    if (m_snapshot) {
        try {
            // Patches the snapshot with freshly read rows for the changed ids; deleted ids are
            // passed too.
            m_snapshot = m_snapshot->WithChanges(changedGoods,
                                                 db::ReadNameIndexRowsById(*m_context.main, changedGoods));
        } catch (const platform::DbError&) {
            // The database search serves until the index catches up.
            m_snapshot.reset();
        }
    }
    // Asks the shared index to catch up with the writes.
    if (m_context.nameIndex)
        m_context.nameIndex->PollNow();
}

// Add takes the parent from the tree; Copy and Change reread the row and take its stored parent,
// Copy reading the group name from the database and Change from the tree, with the root giving an
// empty name.
void TfmGoods::OpenEditor(int modeValue) {
    const auto mode = TfmGoodEdit::Mode(modeValue);
    TfmGoodEdit::Context context{m_context.main, m_context.set2, m_context.countries, edFilterText->text()};
    std::optional<db::GoodListRow> source;
    int parent = SelectedGroup();
    QString parentName = parent ? TreeView1->currentItem()->text(0) : QString();
    if (mode != TfmGoodEdit::Mode::Add) {
        const db::GoodListRow* row = m_model->Row(CurrentRow());
        if (!row)
            return;
        try {
            source = db::ReadGoodListRow(*m_context.main, row->id);
            // A good gone since the list was filled opens nothing.
            if (!source)
                return;
            parent = source->parentGroup;
            if (mode == TfmGoodEdit::Mode::Copy) {
                const auto group = db::ReadGroup(*m_context.set2, parent);
                parentName = group ? group->name : QString();
            } else {
                QTreeWidgetItem* node = NodeOf(parent);
                parentName = node && node->parent() ? node->text(0) : QString();
            }
        } catch (const platform::DbError&) {
            platform::ShowError(kReadFailed);
            return;
        }
    }
    TfmGoodEdit editor(context, mode, source, parent, parentName, this);
    if (platform::RunModal(editor) != QDialog::Accepted)
        return;
    const int id = editor.SavedId();
    Refreshed({id});
    // A good outside the filter is not selected; the list stays as it is.
    if (!editor.MatchesFilter())
        return;
    if (chAllBase->isChecked()) {
        // In whole-base mode the list is refiltered keeping the saved good, else the current row.
        RunFilterKeeping(id, CurrentRow(), -1);
    } else {
        int group = 0;
        try {
            if (const auto saved = db::ReadGoodListRow(*m_context.main, id))
                group = saved->parentGroup;
        } catch (const platform::DbError&) {
        }
        // Moves the tree to the good's saved group quietly, then lists that group with the good
        // selected.
        SelectNodeQuietly(NodeOf(group));
        RunFilterKeeping(id, 0, -1);
    }
    SyncTreeToCurrent();
}

void TfmGoods::AddGood() {
    OpenEditor(int(TfmGoodEdit::Mode::Add));
}

void TfmGoods::CopyGood() {
    if (CurrentRow() >= 0)
        OpenEditor(int(TfmGoodEdit::Mode::Copy));
}

void TfmGoods::ChangeGood() {
    if (CurrentRow() >= 0)
        OpenEditor(int(TfmGoodEdit::Mode::Change));
}

void TfmGoods::DeleteGood() {
    const int row = CurrentRow();
    const db::GoodListRow* good = m_model->Row(row);
    if (!good)
        return;
    const int id = good->id;
    // The question comes first; only a yes reaches the database.
    if (!platform::AskYesNo(DeleteGoodQuestion(good->name)))
        return;
    if (!db::DeleteGood(*m_context.main, id)) {
        platform::ShowError(text::kDeleteGoodFailed);
        return;
    }
    Refreshed({id});
    const int scroll = DBGridGoods->verticalScrollBar()->value();
    // Selects the row above the deleted one (row 0 stays 0) and restores the scrollbar, so
    // deleting row 3 selects row 2 without a jump.
    RunFilterKeeping(0, std::max(row - 1, 0), scroll);
    SyncTreeToCurrent();
}

void TfmGoods::CreateGroup() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    const int parent = SelectedGroup();
    // The new group goes under the current group, 0 at the root; the rebuilt tree keeps expanded
    // nodes and selects the new group.
    TfmGroupEdit editor(*m_context.main, *m_context.set2, parent, parent && node ? node->text(0) : QString(),
                        this);
    if (platform::RunModal(editor) != QDialog::Accepted)
        return;
    RebuildTree(editor.GroupId(), db::ExpandedGroups(TreeView1));
    RunFilter();
}

void TfmGoods::EditGroup() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node || !node->parent())
        return;
    QTreeWidgetItem* parentNode = node->parent();
    // 0 when the group sits directly under the root.
    const int parent = parentNode->parent() ? db::GroupIdOf(parentNode) : 0;
    TfmGroupEdit editor(*m_context.main, *m_context.set2, db::GroupIdOf(node), node->text(0), parent,
                        parent ? parentNode->text(0) : QString(), this);
    if (platform::RunModal(editor) != QDialog::Accepted)
        return;
    RebuildTree(editor.GroupId(), db::ExpandedGroups(TreeView1));
    RunFilter();
}

void TfmGoods::DeleteGroup() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node || !node->parent())
        return;
    const int id = db::GroupIdOf(node);
    const QString name = node->text(0);
    if (!platform::AskYesNo(DeleteGroupQuestion(name)))
        return;
    int parent = 0;
    try {
        // A group that still has entries is refused after the question, with a warning instead of
        // an error.
        if (db::GroupHasEntries(*m_context.main, id)) {
            platform::ShowWarning(GroupNotEmptyText(name));
            return;
        }
        if (const auto group = db::ReadGroup(*m_context.main, id))
            parent = group->parent;
    } catch (const platform::DbError&) {
        platform::ShowError(text::kGroupDeleteFailed);
        return;
    }
    if (!db::DeleteEntry(*m_context.main, id)) {
        platform::ShowError(text::kGroupDeleteFailed);
        return;
    }
    QList<int> expanded = db::ExpandedGroups(TreeView1);
    // The deleted id is dropped from the expanded list and the parent is added, so the rebuilt
    // tree opens at the parent with it selected.
    expanded.removeAll(id);
    expanded << parent;
    RebuildTree(parent, expanded);
    if (QTreeWidgetItem* p = NodeOf(parent))
        p->setExpanded(true);
    RunFilter();
}

void TfmGoods::GroupOperations() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node || !node->parent())
        return;
    TfmGroupSettings settings(*m_context.main, db::GroupIdOf(node), node->text(0), this);
    if (platform::RunModal(settings) != QDialog::Accepted)
        return;
    const int scroll = DBGridGoods->verticalScrollBar()->value();
    // After the settings, refilters keeping the same good, row and scroll position.
    RunFilterKeeping(CurrentGoodId(), CurrentRow(), scroll);
}

void TfmGoods::OtherSettings() {
    TfmGoodsOtherSettings settings(*m_context.main, this);
    platform::RunModal(settings);
}

bool TfmGoods::DropGood(int goodId, QTreeWidgetItem* target) {
    if (!target)
        return false;
    // Dropping on the root moves the good to group 0.
    const int group = target->parent() ? db::GroupIdOf(target) : 0;
    if (!db::MoveEntry(*m_context.main, goodId, group)) {
        platform::ShowError(text::kMoveGoodFailed);
        return false;
    }
    Refreshed({goodId});
    const int scroll = DBGridGoods->verticalScrollBar()->value();
    RunFilterKeeping(CurrentGoodId(), CurrentRow(), scroll);
    SyncTreeToCurrent();
    return true;
}

bool TfmGoods::DropGroup(QTreeWidgetItem* group, QTreeWidgetItem* target) {
    // Checked again, since the tree may have changed since the drag began.
    if (!GoodsGroupTree::AcceptsGroup(group, target))
        return false;
    const int id = db::GroupIdOf(group);
    const int newParent = target->parent() ? db::GroupIdOf(target) : 0;
    const db::GroupMove moved = db::MoveGroup(*m_context.main, id, newParent);
    // The database refuses a move into the group's own subtree without a message.
    if (moved == db::GroupMove::IntoOwnSubtree)
        return false;
    if (moved == db::GroupMove::Failed) {
        platform::ShowError(text::kMoveGroupFailed);
        return false;
    }
    // The rebuilt tree selects the moved group at its new place.
    RebuildTree(id, db::ExpandedGroups(TreeView1));
    RunFilter();
    return true;
}

} // namespace orkal::admin
