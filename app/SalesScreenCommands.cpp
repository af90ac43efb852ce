/*
 * Wires the sales screen's buttons, menu items, labels and goods grid to the commands that act on
 * the shared SaleCore. The decisions themselves (whether an operation type may change, which
 * payment-method sign stays marked, which menu items open, the removal question) come from the
 * sale layer, and this class applies their results to the widgets. Key commands reach Run, which
 * handles a few directly and otherwise presses a named button, so keys, menus and mouse share the
 * buttons' handlers. Menus work out their enabled items each time they are about to show. A
 * receipt row number is the grid's zero-based row plus one.
 */
#include "app/SalesScreenCommands.h"

#include "app/GoodsGrid.h"
#include "app/SalesScreenReceipt.h"
#include "app/SalesScreenView.h"
#include "app/uOperationSelect.h"
#include "platform/MessageBoxes.h"
#include "sale/OperationCodes.h"
#include "sale/SalesScreenCommands.h"
#include "sale/SalesScreenMenuRules.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace orkal::app {

using namespace orkal::sale;

namespace {

// Shown by ShowAbout; each "\r\n" is a line break, so the doubled one leaves a blank line.
constexpr const char* kAboutText = "Рабочее место кассира\r\n\r\nрежим регистрации продаж";

// Items whose windows are not part of the program yet: they never offer a dead click.
QList<QAction*> UnbuiltItems(const SalesScreenView& v) {
    // Used at construction to switch these items off, and again by the menu rules, which enable
    // items on every opening and must not switch these back on.
    return {v.MInventory,   v.MGoodsReceipt, v.MGoodsOverPlus, v.MGoodsRid,
            v.MReportSales, v.MPFSettings,   v.MPriceTagPrint, v.MCashIn};
}

} // namespace

// Parented to the screen, so the commands object and every connection made with it as context end
// with the screen.
SalesScreenCommands::SalesScreenCommands(SalesScreenView& view, QWidget* screen, sale::SaleCore& core,
                                         ReceiptScreen& receipt, std::function<bool()> databaseConnected)
    : QObject(screen), m_view(view), m_screen(screen), m_core(core), m_receipt(receipt),
      m_databaseConnected(std::move(databaseConnected)) {
    // Only a first state: ApplyDataBaseMenuRule and ApplyServiceMenuRule set these items again
    // whenever their menus open.
    for (QAction* a : UnbuiltItems(m_view))
        a->setEnabled(false);
    connect(m_view.btnPosDelete, &QPushButton::clicked, this, &SalesScreenCommands::RemoveCurrentPosition);
    connect(m_view.btnCheckDelete, &QPushButton::clicked, this, &SalesScreenCommands::AnnulReceipt);
    ConnectMenus();

    // Qt emits customContextMenuRequested only while the widget's context menu policy is
    // Qt::CustomContextMenu.
    connect(m_view.GoodsGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { OpenGridMenu(pos); });
    connect(m_view.GoodsGrid, &QAbstractItemView::doubleClicked, this,
            &SalesScreenCommands::GridDoubleClicked);
    // On both labels a double click reaches eventFilter and opens the operation dialog, and a
    // right click opens the operation popup at the click point.
    for (QLabel* l : {m_view.lblOperationType, m_view.Label3}) {
        l->installEventFilter(this);
        connect(l, &QWidget::customContextMenuRequested, this,
                [this, l](const QPoint& pos) { m_view.PopupMenuOperation->popup(l->mapToGlobal(pos)); });
    }
    // While the workplace is locked, a right click on the taxation label opens nothing.
    connect(m_view.lblTaxSystem, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!m_core.state.IsWorkplaceLocked())
            m_view.PM_TaxSystem->popup(m_view.lblTaxSystem->mapToGlobal(pos));
    });
}

void SalesScreenCommands::ConnectMenus() {
    const SalesScreenView& v = m_view;
    // Item i of either list runs operation kIncome + i, so both lists must follow the operation
    // codes from kIncome on: the third item gives kIncome + 2.
    for (const QList<QAction*>* items : {&v.operationItems, &v.operationPopupItems})
        for (int i = 0; i < items->size(); ++i)
            connect(items->at(i), &QAction::triggered, this, [this, i] { ChooseOperationType(kIncome + i); });

    const std::pair<QAction*, int> signs[] = {{v.M_FullPay, kFullPayment},
                                              {v.M_PrePayFull, kPrepaymentFull},
                                              {v.M_PrePayPart, kPrepaymentPart},
                                              {v.M_Advance, kAdvance}};
    // The checked argument is the mark Qt already toggled; ChoosePaymentMethodSign then sets the
    // mark the rule decides.
    for (const auto& [item, sign] : signs)
        connect(item, &QAction::triggered, this,
                [this, sign = sign](bool checked) { ChoosePaymentMethodSign(sign, checked); });

    // Item i takes its code from entry i of its table at connect time, so each list must match its
    // table in length and order.
    for (int i = 0; i < v.taxSystemItems.size(); ++i)
        connect(v.taxSystemItems[i], &QAction::triggered, this,
                [this, code = kTaxSystemMenuItems[size_t(i)].code] { ChooseTaxSystem(m_core.state, code); });
    for (int i = 0; i < v.taxSystemPopupItems.size(); ++i)
        connect(v.taxSystemPopupItems[i], &QAction::triggered, this,
                [this, code = kTaxSystemPopupItems[size_t(i)].code] { ChooseTaxSystem(m_core.state, code); });

    // Each menu item clicks the button that does the same job, so the button's handler and its
    // enabled state hold for the menu too; the PG items of the grid popup repeat the main menu's
    // pairs.
    const std::pair<QAction*, QPushButton*> buttonItems[] = {
        {v.MDiscountCheck, v.btnCheckDiscount},
        {v.MDiscountPos, v.btnPosDiscount},
        {v.MDeleteCheck, v.btnCheckDelete},
        {v.MDeletePos, v.btnPosDelete},
        {v.MChangeCount, v.BitBtn2},
        {v.MChangePrice, v.BitBtn1},
        {v.MFindName, v.btnFindName},
        {v.MCloseCheck, v.btnCloseCheck},
        {v.MeMail, v.btnTelefon},
        {v.PGDeletePos, v.btnPosDelete},
        {v.PGDeleteCheck, v.btnCheckDelete},
        {v.PGChangePrice, v.BitBtn1},
        {v.PGChangeCount, v.BitBtn2},
        {v.PGDiscountPos, v.btnPosDiscount},
        {v.PGDiscountCheck, v.btnCheckDiscount},
    };
    for (const auto& [item, button] : buttonItems)
        connect(item, &QAction::triggered, this, [this, b = button] { FocusAndClick(b); });
    connect(v.PGChangeName, &QAction::triggered, this, &SalesScreenCommands::NameCurrentFreePosition);
    connect(v.N4, &QAction::triggered, this, &SalesScreenCommands::ShowAbout);
    // The cash receipt is the only document there is: its mark never goes.
    connect(v.MCashCheck, &QAction::triggered, v.MCashCheck,
            [item = v.MCashCheck] { item->setChecked(true); });

    // The rules run on aboutToShow, so each opening reflects the buttons, cashier and database at
    // that moment.
    connect(v.MDocument, &QMenu::aboutToShow, this, &SalesScreenCommands::ApplyDocumentMenuRule);
    connect(v.MDataBase, &QMenu::aboutToShow, this, &SalesScreenCommands::ApplyDataBaseMenuRule);
    connect(v.MService, &QMenu::aboutToShow, this, &SalesScreenCommands::ApplyServiceMenuRule);
}

sale::KeyContext SalesScreenCommands::KeyContextNow(bool returnFieldFocused, bool collecting) const {
    KeyContext c;
    c.workplaceLocked = m_core.state.IsWorkplaceLocked();
    c.returnFieldFocused = returnFieldFocused;
    c.collecting = collecting;
    // Non-null means the numeric keyboard is open.
    c.numKeyboardOpen = m_receipt.NumKeyboard() != nullptr;
    c.currentRowActive = m_core.receipt.IsActive(m_core.receipt.CurrentRow());
    c.currentRowFreePrice = CurrentRowFreePrice();
    return c;
}

// A free-price row is an active row whose id cell is empty once trimmed, so an id of only spaces
// counts as empty.
bool SalesScreenCommands::CurrentRowFreePrice() const {
    const ReceiptModel& r = m_core.receipt;
    return r.IsActive(r.CurrentRow()) && r.Cell(r.CurrentRow(), kColId).trimmed().isEmpty();
}

bool SalesScreenCommands::Run(sale::KeyCommand command) {
    // CloseNumKeyboard and NameFreePosition end here; Pay only tidies up, then falls through to
    // press its button like the commands that have no case.
    switch (command) {
    case KeyCommand::CloseNumKeyboard:
        m_receipt.CloseNumKeyboard();
        return true;
    case KeyCommand::NameFreePosition:
        NameCurrentFreePosition();
        return true;
    case KeyCommand::Pay:
        m_receipt.CloseNumKeyboard();
        m_view.lblVvod->clear();
        break;
    default:
        break;
    }
    // A command with no button here gives false, so the caller can handle it elsewhere.
    const auto press = PressedButton(command);
    if (!press)
        return false;
    // The button is found by object name; if none is found the command still counts as handled and
    // returns true.
    if (auto* button = m_screen->findChild<QPushButton*>(press->button))
        PressButton(button, press->downMs);
    return true;
}

void SalesScreenCommands::PressButton(QPushButton* button, int downMs) {
    // A held key repeats: one press at a time.
    if (!button->isEnabled() || button->isDown())
        return;
    // The button looks pressed for downMs; the timer has the button as context, so a button
    // destroyed meanwhile gets no callback.
    button->setDown(true);
    QTimer::singleShot(downMs, button, [button] {
        button->setDown(false);
        // QAbstractButton::click does nothing on a disabled button, so one disabled during the
        // delay is not clicked.
        button->click();
    });
}

void SalesScreenCommands::FocusAndClick(QPushButton* button) {
    // Focus moves before the click, so the button ends up focused as after a mouse click.
    button->setFocus();
    button->click();
}

void SalesScreenCommands::RemoveCurrentPosition() {
    ReceiptModel& receipt = m_core.receipt;
    const int row = receipt.CurrentRow();
    // An inactive current row, as on an empty receipt, asks nothing and removes nothing.
    if (!receipt.IsActive(row))
        return;
    if (platform::AskYesNo(RemovalQuestion(receipt, row)))
        receipt.RemovePosition(row);
}

void SalesScreenCommands::AnnulReceipt() {
    // PrepareAnnul returns false when the receipt may not be annulled; then no question is asked.
    if (!PrepareAnnul(m_core.receipt))
        return;
    if (platform::AskYesNo(kAnnulQuestion))
        m_receipt.ClearReceipt();
}

void SalesScreenCommands::ChooseOperationType(int type) {
    sale::ChangeOperationType(m_core.receipt, m_core.state, type);
}

void SalesScreenCommands::SelectOperationType() {
    TfmOperationSelect dialog(m_core.state.OperationType(), m_screen);
    // The dialog returns kResultBase plus the chosen type, so subtracting gives the type; any
    // result outside kIncome to kExpenseReturn changes nothing.
    const int result = platform::RunModal(dialog) - TfmOperationSelect::kResultBase;
    if (result >= kIncome && result <= kExpenseReturn)
        ChooseOperationType(result);
}

void SalesScreenCommands::ChoosePaymentMethodSign(int sign, bool checkedNow) {
    const bool mark = PaymentMethodSignClicked(m_core.receipt, m_core.state, sign, checkedNow);
    // Any sign other than the first three maps to the advance item.
    QAction* item = sign == kFullPayment      ? m_view.M_FullPay
                    : sign == kPrepaymentFull ? m_view.M_PrePayFull
                    : sign == kPrepaymentPart ? m_view.M_PrePayPart
                                              : m_view.M_Advance;
    // Signals from the item stay blocked while its mark is set to the rule's result.
    const QSignalBlocker quiet(item);
    item->setChecked(mark);
}

void SalesScreenCommands::ShowAbout() {
    platform::ShowInformation(kAboutText, "О программе");
}

void SalesScreenCommands::NameCurrentFreePosition() {
    // On any other row nothing happens; until a hook is set, the default one does nothing too.
    if (CurrentRowFreePrice())
        m_hooks.nameFreePosition(m_core.receipt.CurrentRow());
}

bool SalesScreenCommands::OpenGridMenu(const QPoint& viewportPos) {
    TGoodsGrid* grid = m_view.GoodsGrid;
    const QModelIndex index = grid->indexAt(viewportPos);
    // The receipt row is the grid row plus one; a click outside the cells or on an inactive row
    // opens no menu.
    if (!index.isValid() || !m_core.receipt.IsActive(index.row() + 1))
        return false;
    // setCurrentCell takes the zero-based grid row, making the clicked row current before the rule
    // reads CurrentRow.
    grid->setCurrentCell(index.row(), index.column());
    // The rule runs before the popup, so its items match the clicked row.
    ApplyGridMenuRule();
    m_view.PopupMenuGrid->popup(grid->viewport()->mapToGlobal(viewportPos));
    return true;
}

void SalesScreenCommands::GridDoubleClicked(const QModelIndex& index) {
    const int row = index.row() + 1;
    if (!index.isValid() || !m_core.receipt.IsActive(row))
        return;
    switch (index.column()) {
    case kColName:
        // Only a free-price row opens the naming dialog.
        if (m_core.receipt.Cell(row, kColId).trimmed().isEmpty())
            m_hooks.nameFreePosition(row);
        break;
    case kColPrice:
        // Price and quantity go through their buttons, so a disabled button leaves the double
        // click without effect.
        m_view.BitBtn1->click();
        break;
    case kColQuantity:
        m_view.BitBtn2->click();
        break;
    case kColCountry:
        m_hooks.pickCountry(row);
        break;
    case kColDeclaration:
        m_hooks.enterDeclaration(row);
        break;
    default:
        break;
    }
}

void SalesScreenCommands::ApplyDocumentMenuRule() {
    // These main-menu items follow the enabled state of the buttons they click.
    m_view.MDiscountCheck->setEnabled(m_view.btnCheckDiscount->isEnabled());
    m_view.MDiscountPos->setEnabled(m_view.btnPosDiscount->isEnabled());
    m_view.MCloseCheck->setEnabled(m_view.btnCloseCheck->isEnabled());
}

void SalesScreenCommands::ApplyDataBaseMenuRule() {
    const DataBaseMenuItems items = DataBaseMenuRule(m_core.state.Cashier(), m_databaseConnected());
    const QList<QAction*> unbuilt = UnbuiltItems(m_view);
    for (QAction* a : m_view.MDataBase->actions()) {
        // The cashiers item has its own switch; every other item needs the database rule and must
        // not be in the unbuilt list.
        if (a == m_view.MUsersDB)
            a->setEnabled(items.usersEnabled);
        else
            a->setEnabled(items.otherItemsEnabled && !unbuilt.contains(a));
    }
    // The exchange submenus and their formats open while the database is there.
    m_view.MLoad->menuAction()->setEnabled(items.otherItemsEnabled);
    m_view.MUnload->menuAction()->setEnabled(items.otherItemsEnabled);
    // The formats inside the exchange submenus follow the same switch as the submenus.
    for (QAction* a : {m_view.MGoodsLoad, m_view.MLoadCSV, m_view.MGoodsUnLoad, m_view.MUnloadCSV})
        a->setEnabled(items.otherItemsEnabled);
    // The price-tag item combines the database rule with the unbuilt list, the same way the
    // service menu does.
    m_view.MPriceTagPrint->setEnabled(items.priceTagsEnabled && !unbuilt.contains(m_view.MPriceTagPrint));
}

void SalesScreenCommands::ApplyServiceMenuRule() {
    const ServiceMenuItems items = ServiceMenuRule(m_core.state.Cashier(), m_databaseConnected());
    const QList<QAction*> unbuilt = UnbuiltItems(m_view);
    m_view.MOptions->setEnabled(items.optionsEnabled && !unbuilt.contains(m_view.MOptions));
    m_view.MPriceTagPrint->setEnabled(items.priceTagsEnabled && !unbuilt.contains(m_view.MPriceTagPrint));
    // The print-form settings item depends only on the unbuilt list.
    m_view.MPFSettings->setEnabled(!unbuilt.contains(m_view.MPFSettings));
}

void SalesScreenCommands::ApplyGridMenuRule() {
    const ReceiptModel& r = m_core.receipt;
    const int row = r.CurrentRow();
    const GridMenuItems items =
        GridMenuRule(m_core.state.OperationType(), r.ReceiptDiscountKind(),
                     r.Side(row, kSlotMarkType).trimmed().toInt(), CurrentRowFreePrice());
    m_view.PGChangeName->setEnabled(items.renameEnabled);
    m_view.PGChangePrice->setVisible(items.priceVisible);
    m_view.PGDiscountPos->setVisible(items.positionDiscountVisible);
    m_view.PGDiscountCheck->setVisible(items.receiptDiscountVisible);
}

bool SalesScreenCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == m_view.lblOperationType || watched == m_view.Label3)) {
        // The double click is consumed even on a disabled label; only an enabled one opens the
        // dialog.
        if (static_cast<QWidget*>(watched)->isEnabled())
            SelectOperationType();
        return true;
    }
    // Every other event takes the default path.
    return QObject::eventFilter(watched, event);
}

} // namespace orkal::app
