#pragma once

#include "scales/ScaleLink.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace orkal::scales {

// Failures of a connection as error boxes without caption (through the one door), the result
// in whatever field the caller names.
class BoxConnectScreen final : public ConnectScreen {
public:
    explicit BoxConnectScreen(std::function<void(const QString&)> setResult)
        : m_setResult(std::move(setResult)) {}
    void ShowError(const QString& text) override;
    void SetConnectResult(const QString& text) override { m_setResult(text); }

private:
    std::function<void(const QString&)> m_setResult;
};

// "Подключить весы": protocol, port, speed and time-out; closes once the scale answered.
class TfmConnectScale : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Подключить весы";
    static constexpr int kMinTimeout = kMinScaleTimeout;
    static constexpr int kMaxTimeout = kMaxScaleTimeout;

    // ports: the system's serial ports as it names them ("ttyS0", "ttyUSB0"). initial: what the
    // fields show first (InitialScaleSettings).
    TfmConnectScale(ScaleLinkState& state, const ScaleSettings& initial, const QStringList& ports,
                    QWidget* mainWindow = nullptr);

    // Runs the dialog modally; true when it closed with the scale connected.
    static bool Run(ScaleLinkState& state, const ScaleSettings& initial, const QStringList& ports,
                    QWidget* mainWindow = nullptr);

    // The fields as typed.
    ScaleSettings Values() const;

    QComboBox* cmbScaleProtocol = nullptr;
    QComboBox* cmbScalePort = nullptr;
    QComboBox* cmbScaleBaudRate = nullptr;
    QSpinBox* edScaleTimeOut = nullptr;
    QLabel* lblConnectResult = nullptr;
    QPushButton* btnConnect = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void Connect();

    ScaleLinkState& m_state;
};

} // namespace orkal::scales
