#pragma once

#include "app/SalesScreenView.h"
#include "register/FiscalReceipt.h"
#include "register/OperationScreen.h"
#include "register/RegisterCore.h"
#include "sale/SalesScreenState.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace orkal::db {
class TDataModule1;
}
namespace orkal::kkt {
class TfmPrinttMessage;
}

namespace orkal::app {

// The sales screen's register commands: the connection at the first show, "Подключение ККТ",
// "Открыть смену ", "Закрыть смену", "X-отчет суточный", "Версия драйвера" and printing a receipt. It shows
// their progress window, boxes and the register label for the operations of register/.
class SalesScreenRegister : public QObject, private kkt::OperationScreen {
    Q_OBJECT
public:
    struct Environment {
        db::TDataModule1* dataModule = nullptr;
        kkt::RegisterCore* core = nullptr;
        std::function<bool()> driverServiceExists = [] { return false; };
        std::function<bool()> driverServiceRunning = [] { return false; };
        QString programFolder;                       // the driver's log goes there when asked for
        std::function<void()> menusRestored = [] {}; // after the start-up connection: rights and lock again
    };

    SalesScreenRegister(SalesScreenView& view, sale::SalesScreenState& state, QWidget& window,
                        Environment env);
    ~SalesScreenRegister() override;

    bool Connected() const;
    // Starts the connection worker when the setting "Port" names a COM port and the driver runs.
    void ConnectAtFirstShow();
    void ConnectFromMenu();
    void OpenShift();
    void CloseShift();
    void PrintXReport();
    void ShowDriverInfo();
    // "ПЕЧАТАТЬ ЧЕК" with the screen's progress window and boxes.
    kkt::PrintedReceipt PrintReceipt(const kkt::FiscalReceiptHeader& header,
                                     const kkt::FiscalPositions& positions,
                                     const kkt::FiscalPayment& payment);

    // Whether the driver writes its log, and where.
    kkt::request::DriverLogOption LogOption() const;

private:
    QString Option(const char* name) const;
    void SetStartMenusEnabled(bool enabled);
    template <class Operation> void RunShiftOperation(Operation&& operation);

    // What the operations show.
    void ShowProgress(const QString& caption, const QString& text) override;
    void SetProgressText(const QString& text) override;
    bool ProgressShown() const override;
    void CloseProgress() override;
    void ShowError(const QString& text) override;
    bool AskYesNo(const QString& text) override;
    void SetRegisterLabel(const QString& text) override;

    SalesScreenView& m_view;
    sale::SalesScreenState& m_state;
    QWidget& m_window;
    Environment m_env;
    QPointer<kkt::TfmPrinttMessage> m_progress;
};

} // namespace orkal::app
