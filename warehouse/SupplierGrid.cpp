/*
 * Builds the filter row and the read-only grid shared by the counterparty list and the partner
 * picker, then fills and positions that grid from a vector of supplier records. The filter edits
 * only restart a single-shot timer, and the caller connects its timeout to the query, so a reload
 * runs once typing pauses. On each query a caller passes the same vector to FillSupplierGrid and
 * then PlaceSupplierCursor, so grid row i stands for rows[i].
 */
#include "warehouse/SupplierGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>

namespace orkal::warehouse {

SupplierFilterEdits MakeSupplierFilterEdits(QWidget* parent, const QString& nameLabel) {
    SupplierFilterEdits f;
    f.name = new QLineEdit(parent);
    f.name->setObjectName("edFilterName");
    f.clearName = new QPushButton("X", parent);
    f.clearName->setObjectName("btnClearFN");
    f.inn = new QLineEdit(parent);
    f.inn->setObjectName("edFilterINN");
    f.inn->setMaxLength(12);
    // Only digits get in, and setMaxLength allows at most 12; a shorter number is accepted as
    // typed.
    f.inn->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), f.inn));
    f.clearInn = new QPushButton("X", parent);
    f.clearInn->setObjectName("btnClearFINN");
    for (QPushButton* b : {f.clearName, f.clearInn}) {
        b->setFixedWidth(32);
        // With no focus, clicking a clear button leaves the keyboard in the field being typed in.
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip("Очистить");
    }
    f.timer = new QTimer(parent);
    f.timer->setObjectName("FilterTimer");
    // Each start() restarts the countdown, so the query runs 1500 ms after the last keystroke
    // instead of once per key.
    f.timer->setSingleShot(true);
    f.timer->setInterval(SupplierFilterEdits::kTypingPauseMs);

    // The layout has no parent, so the caller must add it to its own layout, which then owns it.
    f.layout = new QHBoxLayout;
    f.layout->addWidget(new QLabel(nameLabel, parent));
    f.layout->addWidget(f.name, 3);
    f.layout->addWidget(f.clearName);
    f.layout->addSpacing(12);
    f.layout->addWidget(new QLabel("ИНН", parent));
    f.layout->addWidget(f.inn, 1);
    f.layout->addWidget(f.clearInn);

    // textEdited fires only for user typing and not for clear(), so the clear handlers below start
    // the timer themselves.
    QTimer* timer = f.timer;
    for (QLineEdit* e : {f.name, f.inn})
        QObject::connect(e, &QLineEdit::textEdited, timer, [timer] { timer->start(); });
    QObject::connect(f.clearName, &QPushButton::clicked, f.name, [e = f.name, timer] {
        e->clear();
        timer->start();
    });
    QObject::connect(f.clearInn, &QPushButton::clicked, f.inn, [e = f.inn, timer] {
        e->clear();
        timer->start();
    });
    return f;
}

QTableWidget* MakeSupplierGrid(QWidget* parent, const QStringList& headers) {
    // The grid starts with no rows; FillSupplierGrid sets the row count.
    auto* grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setObjectName("DBGrid1");
    grid->setHorizontalHeaderLabels(headers);
    // With no edit triggers, a double click opens no editor and is left to the callers'
    // cellDoubleClicked handlers.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    // Column 0 takes the leftover width, while column 1 keeps 130 pixels.
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid->setColumnWidth(1, 130);
    return grid;
}

void FillSupplierGrid(QTableWidget* grid, const std::vector<db::SupplierRecord>& rows) {
    // Resizing to the vector's size drops rows left from a longer earlier result; an empty vector
    // leaves an empty grid.
    grid->setRowCount(int(rows.size()));
    // The palette's disabled text colour is read once and marks inactive records, which are also
    // set in italics.
    const QColor inactive = grid->palette().color(QPalette::Disabled, QPalette::Text);
    for (int i = 0; i < int(rows.size()); ++i) {
        const db::SupplierRecord& r = rows[size_t(i)];
        auto* name = new QTableWidgetItem(r.shownName);
        auto* inn = new QTableWidgetItem(r.inn);
        if (!r.active)
            for (QTableWidgetItem* item : {name, inn}) {
                item->setForeground(inactive);
                QFont font = item->font();
                font.setItalic(true);
                item->setFont(font);
            }
        // setItem hands each item to the grid, replacing whatever item was in that cell before.
        grid->setItem(i, 0, name);
        grid->setItem(i, 1, inn);
    }
}

void PlaceSupplierCursor(QTableWidget* grid, const std::vector<db::SupplierRecord>& rows, int id, int row) {
    if (rows.empty())
        return;
    const auto found = std::find_if(rows.begin(), rows.end(), [id](const auto& r) { return r.id == id; });
    // An id of 0, or an id not present in rows, falls back to `row`. Example: with 5 rows and the
    // id not found, row 7 is clamped to 4 and row -1 to 0.
    if (id != 0 && found != rows.end())
        row = int(found - rows.begin());
    // Only column 0 is made current; whole-row selection highlights the entire row.
    grid->setCurrentCell(std::clamp(row, 0, int(rows.size()) - 1), 0);
}

} // namespace orkal::warehouse
