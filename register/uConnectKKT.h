#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace orkal::kkt {

// "Параметры подключения": the cashier picks the register's port and speed and connects. The
// dialog stays open until a connection succeeds or the cashier gives up.
class TfmConnectKKT : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Параметры подключения";

    // Tries the port and speed as shown; true when the register answered.
    using ConnectFn = std::function<bool(const QString& port, const QString& baudRate)>;

    struct Settings {
        QString port;     // the setting "Port"
        QString baudRate; // the setting "BaudRate"
    };

    // Places itself over mainWindow, which is also its parent.
    TfmConnectKKT(const QStringList& ports, const Settings& settings, ConnectFn tryConnect,
                  QWidget* mainWindow = nullptr);

    // Runs the dialog modally; true when it closed with a connection.
    static bool Run(const QStringList& ports, const Settings& settings, ConnectFn tryConnect,
                    QWidget* mainWindow = nullptr);

    QComboBox* cmbPort = nullptr;
    QComboBox* cmbBaudRate = nullptr;
    QPushButton* btnConnect = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void Connect();

    ConnectFn m_connect;
};

} // namespace orkal::kkt
