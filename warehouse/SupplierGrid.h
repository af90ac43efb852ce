#pragma once

#include "db/SupplierStore.h"

#include <QString>
#include <vector>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class QWidget;

namespace orkal::warehouse {

// The name and taxpayer-number filters the list and the picker share: typing restarts the
// timer, the clear buttons empty their field.
struct SupplierFilterEdits {
    static constexpr int kTypingPauseMs = 1500;

    QLineEdit* name = nullptr;
    QPushButton* clearName = nullptr;
    QLineEdit* inn = nullptr; // digits only
    QPushButton* clearInn = nullptr;
    QTimer* timer = nullptr; // single shot; its timeout runs the query
    QHBoxLayout* layout = nullptr;
};
SupplierFilterEdits MakeSupplierFilterEdits(QWidget* parent, const QString& nameLabel);

// A read-only grid of whole rows, one selected at a time.
QTableWidget* MakeSupplierGrid(QWidget* parent, const QStringList& headers);
// Fills the grid with shown names and numbers; inactive rows in grey.
void FillSupplierGrid(QTableWidget* grid, const std::vector<db::SupplierRecord>& rows);
// Puts the cursor on the row of `id`, else on row `row` (clamped); nothing on an empty grid.
void PlaceSupplierCursor(QTableWidget* grid, const std::vector<db::SupplierRecord>& rows, int id,
                         int row = 0);

} // namespace orkal::warehouse
