/*
 * A dialog that lists the operation types from kIncome to kExpenseReturn by name and ends with a
 * code for the chosen one. Choose turns the current row into kResultBase + row + 1, and the
 * constructor selects row currentType − 1, so the list order follows the type numbering. OK and
 * double-click both call Choose, and Cancel rejects. An event filter on the list makes Up and Down
 * wrap around the ends.
 */
#include "app/uOperationSelect.h"

#include "platform/DialogButtons.h"
#include "sale/OperationCodes.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace orkal::app {

TfmOperationSelect::TfmOperationSelect(int currentType, QWidget* parent) : QDialog(parent) {
    setObjectName("fmOperationSelect");
    setWindowTitle("Выбор типа операции");
    m_list = new QListWidget(this);
    m_list->setObjectName("lbOperationType");
    for (int type = sale::kIncome; type <= sale::kExpenseReturn; ++type)
        m_list->addItem(sale::OperationTypeName(type));
    // A type outside the range leaves no row selected.
    if (currentType >= sale::kIncome && currentType <= sale::kExpenseReturn)
        m_list->setCurrentRow(currentType - 1);
    m_ok = platform::NamedButton(this, "OK", "btnOK");
    m_cancel = platform::NamedButton(this, "ОТМЕНА", "btnCancel");
    QHBoxLayout* buttons = platform::ButtonRow({m_ok, m_cancel}, {});
    auto* col = new QVBoxLayout(this);
    col->addWidget(m_list);
    col->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &TfmOperationSelect::Choose);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TfmOperationSelect::Choose);
    m_list->installEventFilter(this);
    m_list->setFocus();
}

void TfmOperationSelect::Choose() {
    const int row = m_list->currentRow();
    // With no current row, OK does nothing and the dialog stays open.
    if (row < 0)
        return;
    // The third row (row 2), for example, ends the dialog with 23.
    done(kResultBase + row + 1);
}

bool TfmOperationSelect::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const int rows = m_list->count();
            // Up adds rows − 1, which is −1 modulo rows. With 4 rows, Up on row 0 goes to 3 and
            // Down on row 3 goes to 0; with no current row (−1), Down goes to row 0.
            const int row = (m_list->currentRow() + (key == Qt::Key_Up ? rows - 1 : 1)) % rows;
            m_list->setCurrentRow(row);
            // Returning true stops the list from also moving the current row by its own handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace orkal::app
