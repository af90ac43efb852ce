#pragma once

#include "app/SalesScreenReceipt.h"
#include "app/SalesScreenStart.h"
#include "app/SalesScreenView.h"
#include "app/uLockedMessage.h"
#include "sale/SaleCore.h"
#include "sale/UserRights.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QTimer;

namespace orkal::db {
class TDataModule1;
}

namespace orkal::app {

class TfmLockedMessage;

// What the sales screen needs from the rest of the program, so tests can provide it.
struct SalesScreenEnvironment {
    db::TDataModule1* dataModule = nullptr;
    std::function<bool()> firebirdServiceExists = [] { return true; };
    std::function<bool()> driverServiceRunning = [] { return false; };
    std::function<bool()> registerConnected = [] { return false; }; // RegisterConnected of the link state
    MarkTypeNameFn markTypeName = [](int code) { return QString::number(code); };
    // Steps that must run before the program ends (a held driver session is closed there).
    std::function<void()> beforeTerminate = [] {};
    std::function<void()> terminate; // default: quit the application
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
    TfmLockedMessage* LockBanner() const { return m_lockBanner; }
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
    void MoveCurrentRow(int delta);

    SalesScreenEnvironment m_env;
    sale::SaleCore& m_core;
    SalesScreenView m_view;
    std::unique_ptr<ReceiptScreen> m_receipt;
    QTimer* m_clock = nullptr;
    QPointer<TfmLockedMessage> m_lockBanner;
    bool m_firstShowDone = false;
};

} // namespace orkal::app
