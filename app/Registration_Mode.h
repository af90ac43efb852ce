#pragma once

#include "app/SalesScreenReceipt.h"
#include "app/SalesScreenStart.h"
#include "app/SalesScreenState.h"
#include "app/SalesScreenView.h"
#include "app/uLockedMessage.h"

#include <QMainWindow>
#include <QMutex>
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
    MarkTypeNameFn markTypeName = [](int code) { return QString::number(code); };
    // Steps that must run before the program ends (a held driver session is closed there).
    std::function<void()> beforeTerminate = [] {};
    std::function<void()> terminate; // default: quit the application
};

// The sales screen: a single long-lived window that owns the open receipt.
class TfmReg : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Рабочее место кассира - режим регистрации";
    static constexpr const char* kShutdownQuestion = "Вы желаете завершить работу с программой?     ";

    explicit TfmReg(SalesScreenEnvironment env, QWidget* parent = nullptr);
    ~TfmReg() override;

    const SalesScreenView& View() const { return m_view; }

    void LayoutSalesScreen();
    void ApplyWorkplaceLock();
    void ApplyUserRights(int mode);
    void Shutdown();

    // Pause and "Блокировка РМ".
    void LockWorkplace();
    // A cashier change or a cashier's card while locked.
    void UnlockWorkplace(const CurrentCashier& cashier);
    void SetCashier(const CurrentCashier& cashier);

    bool IsWorkplaceLocked() const { return m_workplaceLocked; }
    const CurrentCashier& Cashier() const { return m_cashier; }
    int OperationType() const { return m_receipt->Model().State().operationType; }
    int TaxSystem() const { return m_receipt->Model().State().taxSystem; }
    int PaymentMethodSign() const { return m_receipt->Model().State().paymentMethodSign; }
    int DocumentKind() const { return m_documentKind; }
    const TAPIOptions& ApiOptions() const { return m_apiOptions; }
    const MarkTypeSet& OnlineCheckTypes() const { return m_onlineCheckTypes; }
    const MarkTypeSet& OfflineCheckTypes() const { return m_offlineCheckTypes; }
    QString OwnEmail() const;
    // Guards the list of failed marking-system requests; exists from the first show on.
    QMutex* FailedRequestsLock() const { return m_failedRequestsLock.get(); }

    void SetOperationType(int type);
    void SetTaxSystem(int code, bool usnWithVat);
    // Receipt discount kind: "N" none, "P" percent, "S" sum; decides the position-discount button.
    void SetReceiptDiscountKind(const QString& kind);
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
    void FirstShow();
    void ApplyStartSettings(const StartSettings& s);
    void ShowPermissiveModeState();
    bool HandleKey(QKeyEvent* key);
    void MoveCurrentRow(int delta);

    SalesScreenEnvironment m_env;
    SalesScreenView m_view;
    std::unique_ptr<ReceiptScreen> m_receipt;
    QTimer* m_clock = nullptr;
    QPointer<TfmLockedMessage> m_lockBanner;
    std::unique_ptr<QMutex> m_failedRequestsLock;
    bool m_firstShowDone = false;

    CurrentCashier m_cashier;
    bool m_workplaceLocked = false;
    int m_documentKind = 3;
    TAPIOptions m_apiOptions;
    MarkTypeSet m_onlineCheckTypes, m_offlineCheckTypes;
};

} // namespace orkal::app
