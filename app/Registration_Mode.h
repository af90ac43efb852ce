#pragma once

#include "app/SalesScreenReceipt.h"
#include "app/SalesScreenStart.h"
#include "app/SalesScreenView.h"
#include "app/uLockedMessage.h"
#include "sale/SaleCore.h"
#include "sale/ScannerInput.h"
#include "sale/UserRights.h"

#include <QMainWindow>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

namespace orkal::db {
class GoodsNameIndex;
class TDataModule1;
} // namespace orkal::db
namespace orkal::admin {
class RecipePrompt;
}
namespace orkal::kkt {
struct RegisterCore;
}

namespace orkal::app {

class TfmLockedMessage;
class SalesScreenRegister;
class SalesScreenAdding;
class SalesScreenCommands;
class SalesScreenCheckout;
class SalesScreenMarking;
class SalesScreenScale;
class SalesScreenPermissive;

// What the sales screen needs from the rest of the program, so tests can provide it.
struct SalesScreenEnvironment {
    db::TDataModule1* dataModule = nullptr;
    // The catalogue's names in memory for the name search, started once the schema is current.
    db::GoodsNameIndex* nameIndex = nullptr;
    std::function<bool()> firebirdServiceExists = [] { return true; };
    std::function<bool()> driverServiceRunning = [] { return false; };
    kkt::RegisterCore* registerCore = nullptr; // the register link; none: no register commands work
    std::function<bool()> driverServiceExists = [] { return false; };
    QString programFolder;
    // Where printed receipts wait for the database; empty: the data folder's "pending-receipts".
    QString pendingReceiptsFolder;
    // The report project of the printed forms; empty: the one beside the program.
    QString reportProject;
    MarkTypeNameFn markTypeName = [](int code) { return QString::number(code); };
    // Steps that must run before the program ends (a held driver session is closed there).
    std::function<void()> beforeTerminate = [] {};
    std::function<void()> terminate; // default: quit the application
    // Takes, instead of the adding paths, a barcode the scanner typed (in Latin characters) on the
    // open sales screen; a locked screen takes a scan only as a cashier's card.
    std::function<void(const QString& barcode)> scanned;
    // Milliseconds of a steady clock: how the screen tells a scanner from a person.
    std::function<std::int64_t()> keyClockMs = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
};

// The sales screen: a single long-lived window that shows the sales-screen state and the open
// receipt of the sale core and turns the cashier's keys and clicks into changes of them.
class TfmReg : public QMainWindow, private sale::SalesScreenStateListener {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Рабочее место кассира - режим регистрации";
    static constexpr const char* kShutdownQuestion = "Вы желаете завершить работу с программой?     ";

    TfmReg(SalesScreenEnvironment env, sale::SaleCore& core, QWidget* parent = nullptr);
    ~TfmReg() override;

    const SalesScreenView& View() const { return m_view; }
    sale::SalesScreenState& State() const { return m_core.state; }

    void LayoutSalesScreen();
    void ApplyUserRights(int mode);
    void Shutdown();

    // Pause and "Блокировка РМ".
    void LockWorkplace();
    // "Смена кассира".
    void ChangeCashier();

    // The open receipt with its grid and entry dialogs.
    ReceiptScreen& Receipt() const { return *m_receipt; }
    SalesScreenAdding& Adding() const { return *m_adding; }
    TfmLockedMessage* LockBanner() const { return m_lockBanner; }
    // Keys, menus and popups of the screen; its hooks open other subsystems' windows.
    SalesScreenCommands& Commands() const { return *m_commands; }
    // "РАСЧЕТ" and what follows it.
    SalesScreenCheckout& Checkout() const { return *m_checkout; }
    void UpdateClock();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SalesScreenStateChanged(sale::StateField field) override;
    void ShowCashier();
    void ApplyWorkplaceLock();
    void ShowOperationType();
    void ShowPaymentMethodSign();
    void ShowTaxSystem();
    void ShowPermissiveModeState();
    void ApplyRegisterMenuRule();

    void FirstShow();
    void ApplyStartSettings(const StartSettings& s);
    bool HandleKey(QKeyEvent* key);
    bool TakeTypedCharacter(QKeyEvent* key);
    bool HandleEnter(QKeyEvent* key);
    void Scanned(const QString& code);
    void KeyPause();
    void ShowScannerBuffers();
    void MoveCurrentRow(int delta);

    SalesScreenEnvironment m_env;
    sale::SaleCore& m_core;
    SalesScreenView m_view;
    std::unique_ptr<ReceiptScreen> m_receipt;
    QTimer* m_clock = nullptr;
    sale::ScannerInput m_scanner;
    QTimer* m_keyTimer = nullptr;             // Timer2: 100 ms after the last typed character
    const QEvent* m_lastTypedEvent = nullptr; // a key event goes up the parents: take it once
    platform::KeyboardLayout m_burstLayout = platform::KeyboardLayout::Latin;
    QPointer<TfmLockedMessage> m_lockBanner;
    SalesScreenRegister* m_register = nullptr;           // a child of the window
    SalesScreenAdding* m_adding = nullptr;               // a child of the window
    SalesScreenCommands* m_commands = nullptr;           // a child of the window
    SalesScreenCheckout* m_checkout = nullptr;           // a child of the window
    SalesScreenMarking* m_marking = nullptr;             // a child of the window
    SalesScreenScale* m_scale = nullptr;                 // a child of the window
    SalesScreenPermissive* m_permissive = nullptr;       // a child of the window
    std::unique_ptr<admin::RecipePrompt> m_recipePrompt; // keeps the last answer between goods
    bool m_firstShowDone = false;
};

} // namespace orkal::app
