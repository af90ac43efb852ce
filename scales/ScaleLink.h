#pragma once

#include "scales/Pos2m.h"
#include "scales/SerialLink.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace orkal::sale {
class ReceiptModel;
}

namespace orkal::scales {

// The scale picture of the sales screen: "Весы подключены" or "Весы НЕ подключены".
class ScaleIndicator {
public:
    virtual ~ScaleIndicator() = default;
    virtual void ShowScaleConnected(bool connected) = 0;
};

// What a connection attempt shows: error boxes without caption and its result field
// (lblConnectResult of the connection dialog, or the settings dialog's result field).
class ConnectScreen {
public:
    virtual ~ConnectScreen() = default;
    virtual void ShowError(const QString& text) = 0;
    virtual void SetConnectResult(const QString& text) = 0;
};

// The read interval time-out of the scale's line, ms: the line's inter-byte timer holds 255 at most.
inline constexpr int kMinScaleTimeout = 25;
inline constexpr int kMaxScaleTimeout = 255;

// Values as typed in a dialog; every field is checked by the connection itself.
struct ScaleSettings {
    std::optional<int> protocol; // nothing chosen: nullopt; the empty entry: 0
    QString port;
    QString baudRate;
    QString timeout; // ms
};

// The texts of one connection path: the connection dialog and the settings dialog's check word
// the same failures differently.
struct ConnectTexts {
    QString noProtocol, noPort, noBaudRate, badTimeout, unsupportedProtocol;
    QString portNotOpened, readLineSettings, badBaudRate, writeLineSettings, readTimeouts, writeTimeouts,
        purge;
    QString sendEnq, readEnq, sendRequest, readAnswer;
    QString noLink, noLinkTimeout, noLinkState, noLinkAnswer; // result field; state gets the byte
    static const ConnectTexts& Dialog();
    static const ConnectTexts& SettingsCheck();
};

// The scale link of the running program (main thread only): the open port and the values in use.
class ScaleLinkState {
public:
    using LinkFactory = std::function<std::unique_ptr<SerialLink>()>;
    explicit ScaleLinkState(LinkFactory makeLink = MakeTermiosLink);
    ~ScaleLinkState();
    ScaleLinkState(const ScaleLinkState&) = delete;
    ScaleLinkState& operator=(const ScaleLinkState&) = delete;

    // The sales screen's picture; nullptr for none. It is told at once.
    void SetIndicator(ScaleIndicator* indicator);
    ScaleIndicator* Indicator() const { return m_indicator; }

    bool ScaleConnected() const { return m_connected; }
    int Protocol() const { return m_protocol; }
    const QString& Port() const { return m_port; }
    const QString& BaudRate() const { return m_baudRate; }
    int Timeout() const { return m_timeout; }
    // The values in use as the dialogs show them.
    ScaleSettings InUse() const;

    // Connects with every check in order; each failure is shown and leaves the scale
    // disconnected with its port closed. The weight read on the way (grams) on success.
    std::optional<int> Connect(const ScaleSettings& settings, ConnectScreen& screen,
                               const ConnectTexts& texts = ConnectTexts::Dialog());

    // One weighing on the open link. Any failure disconnects the scale without a word.
    std::optional<int> ReadWeight();

    // Marks the scale disconnected and closes its port.
    void Disconnect();

private:
    void SetConnected(bool connected);
    // ENQ, NAK, weight request, answer; the failed step's text (or a result) in why.
    enum class Step {
        Done,
        SendEnq,
        WaitEnq,
        ReadEnq,
        BadState,
        SendRequest,
        WaitAnswer,
        ReadAnswer,
        BadAnswer
    };
    Step Exchange(int& grams, std::uint8_t& state);

    LinkFactory m_makeLink;
    std::unique_ptr<SerialLink> m_link;
    ScaleIndicator* m_indicator = nullptr;
    bool m_connected = false;
    int m_protocol = 0;
    QString m_port, m_baudRate;
    int m_timeout = 0;
};

// Reads the stored values: "ScaleProtocol", "ScalePort", "ScaleBaudRate", "ScaleTimeout" (a
// time-out outside 25..255 shows as 25). getOption returns a stored value, empty when none.
ScaleSettings StoredScaleSettings(const std::function<QString(const QString& name)>& getOption);
// What the connection dialogs show first: the link in use when connected, else the stored values.
ScaleSettings InitialScaleSettings(const ScaleLinkState& state,
                                   const std::function<QString(const QString& name)>& getOption);

// The settings dialog's "Проверка": connects with its values and texts; on success the result
// field reads " Есть соединение. Вес " + kilograms + " кг" and the scale stays connected.
bool CheckScaleConnection(ScaleLinkState& state, const ScaleSettings& settings, ConnectScreen& screen);

// "ВЕС": the current row's quantity from the scale. Only for an active row sold by weight or at
// a free price while the scale is connected; a weight of 0 g or less changes nothing. True when
// the row was changed.
bool WeighCurrentRow(ScaleLinkState& state, sale::ReceiptModel& receipt);

} // namespace orkal::scales
