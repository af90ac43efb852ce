#pragma once

#include "sale/SaleCore.h"
#include "sale/SalesScreenKeys.h"

#include <QObject>
#include <functional>

class QMenu;
class QModelIndex;
class QPoint;
class QPushButton;
class QWidget;

namespace orkal::app {

struct SalesScreenView;
class ReceiptScreen;

// The sales screen's commands behind its keys, buttons, main menu and popup menus: operation
// type, payment-method sign and taxation system, removing a position and annulling the receipt,
// and the enable rules the menus apply when they open.
class SalesScreenCommands : public QObject {
    Q_OBJECT
public:
    // Windows of other subsystems that a command opens; until they are connected nothing opens.
    struct Hooks {
        std::function<void(int row)> nameFreePosition = [](int) {}; // the naming dialog for a free-price row
        std::function<void(int row)> pickCountry = [](int) {};      // the country list in picking mode
        std::function<void(int row)> enterDeclaration = [](int) {}; // the customs declaration number
    };

    SalesScreenCommands(SalesScreenView& view, QWidget* screen, sale::SaleCore& core, ReceiptScreen& receipt,
                        std::function<bool()> databaseConnected);

    Hooks& GetHooks() { return m_hooks; }

    // What the screen knows about itself when a key goes down.
    sale::KeyContext KeyContextNow(bool returnFieldFocused, bool collecting) const;
    // Runs a command of the key table that belongs here; false for one that does not.
    bool Run(sale::KeyCommand command);

    // Holds the button down for a moment, then clicks it; a disabled button stays as it is.
    void PressButton(QPushButton* button, int downMs);

    void RemoveCurrentPosition(); // "Позицию"
    void AnnulReceipt();          // "Весь чек"
    void ChooseOperationType(int type);
    void SelectOperationType(); // "Выбор типа операции"
    void ChoosePaymentMethodSign(int sign, bool checkedNow);
    void ShowAbout();

    // Right click at a point of the grid's viewport; true when the menu opened.
    bool OpenGridMenu(const QPoint& viewportPos);
    void GridDoubleClicked(const QModelIndex& index);

    void ApplyDocumentMenuRule();
    void ApplyDataBaseMenuRule();
    void ApplyServiceMenuRule();
    void ApplyGridMenuRule();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConnectMenus();
    void FocusAndClick(QPushButton* button);
    void NameCurrentFreePosition();
    bool CurrentRowFreePrice() const;

    SalesScreenView& m_view;
    QWidget* m_screen;
    sale::SaleCore& m_core;
    ReceiptScreen& m_receipt;
    std::function<bool()> m_databaseConnected;
    Hooks m_hooks;
};

} // namespace orkal::app
