/*
 * Drives a POS2-M scale over a SerialLink. ScaleLinkState::Connect checks the typed settings,
 * opens and configures the port, then runs one Exchange (ENQ, NAK, weight request, answer). Only a
 * full success stores the values and marks the scale connected; the indicator is told on every
 * change. ReadWeight repeats Exchange on the open link and disconnects on any failure. The free
 * functions read stored settings, choose what the dialogs show first, run the settings check and
 * write a weight into the current receipt row.
 */
#include "scales/ScaleLink.h"

#include "db/OptionNames.h"
#include "sale/ReceiptModel.h"

namespace orkal::scales {

namespace {

// Each wait, for the state byte and for the whole answer, is bounded at 1 s; this is separate from
// the line's inter-byte interval.
constexpr int kPollLimitMs = 1000;
constexpr int kMinTimeout = kMinScaleTimeout;
constexpr int kMaxTimeout = kMaxScaleTimeout;

} // namespace

// Built once on first use; the returned reference stays valid for the rest of the program.
const ConnectTexts& ConnectTexts::Dialog() {
    static const ConnectTexts t{
        .noProtocol = "Укажите протокол обмена.",
        .noPort = "Не указан порт.",
        .noBaudRate = "Не указана скорость передачи данных.",
        .badTimeout = "Не указано или указано некорректное значение тайм-аута.",
        .unsupportedProtocol = "Указанный протокол обмена не поддерживается\r\nэтим релизом программы.",
        .portNotOpened = "Указанный порт не открылся.\r\nВозможно, такой порт не существует\r\n"
                         "или занят другим приложением/устройством.",
        .readLineSettings = "Ошибка чтения настроек порта.",
        .badBaudRate = "Ошибка:\r\n''Некорректное значение скорости передачи данных''.",
        .writeLineSettings = "Ошибка записи настроек порта.",
        .readTimeouts = "Ошибка при чтении параметров порта.\r\n(параметр ''тайм-ауты'')",
        .writeTimeouts = "Ошибка при установке параметров порта.\r\n(параметр ''тайм-ауты'')",
        .purge = "Ошибка при инициализации порта.",
        .sendEnq = "Ошибка при передаче данных в порт.\r\n(запрос состояния)",
        .readEnq = "Ошибка чтения данных из порта.\r\n(запрос состояния)",
        .sendRequest = "Ошибка при передаче данных в порт.\r\n(запрос веса)",
        .readAnswer = "Ошибка чтения данных из порта.\r\n(запрос веса)",
        .noLink = "Нет связи",
        .noLinkTimeout = "Нет связи (тайм-аут)",
        .noLinkState = "Нет связи (состояние %1)",
        .noLinkAnswer = "Нет связи (запрос веса)",
    };
    return t;
}

// Here the four "no link" results are one plain text, and noLinkState has no %1, so the state byte
// is not shown.
const ConnectTexts& ConnectTexts::SettingsCheck() {
    static const ConnectTexts t{
        .noProtocol = "Укажите протокол обмена.",
        .noPort = "Не указан порт.",
        .noBaudRate = "Не указана скорость передачи данных.",
        .badTimeout = "Не указано или указано некорректное значение тайм-аута.",
        .unsupportedProtocol = "Указанный протокол обмена не поддерживается\r\nэтим релизом программы.",
        .portNotOpened = "Указанный Вами порт не открылся.\r\nВозможно, такой порт не существует\r\n"
                         "или занят другим устройством.",
        .readLineSettings = "Ошибка при настройке параметров порта.",
        .badBaudRate = "Некорректное значение скорости.",
        .writeLineSettings = "Ошибка при настройке порта.",
        .readTimeouts = "Ошибка при установке параметров порта.\r\n(параметр ''Тайм-аут'')",
        .writeTimeouts = "Ошибка при установке параметров порта.\r\n(параметр ''Тайм-аут'')",
        .purge = "Ошибка при инициализации порта.",
        .sendEnq = "Ошибка при передаче данных в порт.",
        .readEnq = "Ошибка чтения данных из порта.",
        .sendRequest = "Ошибка при передаче данных в порт.",
        .readAnswer = "Ошибка чтения данных из порта.",
        .noLink = "Нет связи",
        .noLinkTimeout = "Нет связи",
        .noLinkState = "Нет связи",
        .noLinkAnswer = "Нет связи",
    };
    return t;
}

// The link is not made here; Connect makes it on its first attempt past the field checks, so
// constructing touches no port.
ScaleLinkState::ScaleLinkState(LinkFactory makeLink) : m_makeLink(std::move(makeLink)) {}

// Only the port is closed; the indicator is not told.
ScaleLinkState::~ScaleLinkState() {
    if (m_link)
        m_link->Close();
}

// Calling it at once means a newly attached picture matches the current state.
void ScaleLinkState::SetIndicator(ScaleIndicator* indicator) {
    m_indicator = indicator;
    if (m_indicator)
        m_indicator->ShowScaleConnected(m_connected);
}

// Every field comes back filled, and the timeout is turned back into text. Before any successful
// Connect, the protocol is 0, which the dialog shows as the empty entry.
ScaleSettings ScaleLinkState::InUse() const {
    return {m_protocol, m_port, m_baudRate, QString::number(m_timeout)};
}

void ScaleLinkState::SetConnected(bool connected) {
    m_connected = connected;
    if (m_indicator)
        m_indicator->ShowScaleConnected(connected);
}

// Marking comes first, so the indicator changes even when no link was ever made.
void ScaleLinkState::Disconnect() {
    SetConnected(false);
    if (m_link)
        m_link->Close();
}

// grams is written only on Done, and state only once the byte is read. BadState reports the byte.
// Example: a scale replying 0x06 gives "Нет связи (состояние 6)" with the dialog texts.
ScaleLinkState::Step ScaleLinkState::Exchange(int& grams, std::uint8_t& state) {
    SerialLink& link = *m_link;
    const std::uint8_t enq = kEnq;
    if (!link.Write(&enq, 1))
        return Step::SendEnq;
    // -1 is a port error and is reported as a read failure; fewer bytes than asked means the wait
    // ran out.
    const int waiting = link.WaitForBytes(1, kPollLimitMs);
    if (waiting < 0)
        return Step::ReadEnq;
    if (waiting < 1)
        return Step::WaitEnq;
    if (!link.Read(&state, 1))
        return Step::ReadEnq;
    if (state != kNak)
        return Step::BadState;
    const auto request = WeightRequest();
    if (!link.Write(request.data(), request.size()))
        return Step::SendRequest;
    // An answer still short of 15 bytes after the poll limit counts as a timeout, not as a bad
    // answer.
    const int answered = link.WaitForBytes(kAnswerSize, kPollLimitMs);
    if (answered < 0)
        return Step::ReadAnswer;
    if (answered < int(kAnswerSize))
        return Step::WaitAnswer;
    WeightAnswerBytes answer{};
    if (!link.Read(answer.data(), answer.size()))
        return Step::ReadAnswer;
    const auto weight = ParseWeightAnswer(answer);
    if (!weight)
        return Step::BadAnswer;
    grams = *weight;
    return Step::Done;
}

std::optional<int> ScaleLinkState::Connect(const ScaleSettings& s, ConnectScreen& screen,
                                           const ConnectTexts& texts) {
    // The result field is cleared first, so text from an earlier attempt never stays next to a new
    // error.
    screen.SetConnectResult(QString());
    if (!s.protocol) {
        screen.ShowError(texts.noProtocol);
        return std::nullopt;
    }
    if (s.port.trimmed().isEmpty()) {
        screen.ShowError(texts.noPort);
        return std::nullopt;
    }
    if (s.baudRate.trimmed().isEmpty()) {
        screen.ShowError(texts.noBaudRate);
        return std::nullopt;
    }
    // Only 1..255 passes; "abc", "0" and "300" are rejected before anything touches the port.
    bool timeoutOk = false;
    const int timeout = s.timeout.trimmed().toInt(&timeoutOk);
    // The line's inter-byte timer holds at most 255 ms; a longer gap is a typing error.
    if (!timeoutOk || timeout <= 0 || timeout > kMaxTimeout) {
        screen.ShowError(texts.badTimeout);
        return std::nullopt;
    }

    // Everything up to here leaves an existing link as it was. From here on, any failure leaves
    // the scale disconnected, even for an unsupported protocol.
    Disconnect();
    if (*s.protocol != kProtocolPos2m) {
        screen.ShowError(texts.unsupportedProtocol);
        return std::nullopt;
    }

    // One link object is kept and reused across attempts; Open closes whatever it held before.
    if (!m_link)
        m_link = m_makeLink();
    SerialLink& link = *m_link;
    const QString port = s.port.trimmed();
    // Example: "COM3" opens /dev/ttyS2. A failed Open needs no Close, so it does not go through
    // fail.
    if (!link.Open(ScaleDevicePath(port))) {
        screen.SetConnectResult(texts.noLink);
        screen.ShowError(texts.portNotOpened);
        return std::nullopt;
    }
    // Closes the port and shows the given text: an error box, a result-field text, or both. Empty
    // texts are skipped.
    auto fail = [&](const QString& error, const QString& result = {}) -> std::optional<int> {
        link.Close();
        if (!result.isEmpty())
            screen.SetConnectResult(result);
        if (!error.isEmpty())
            screen.ShowError(error);
        return std::nullopt;
    };

    if (!link.ReadLineSettings())
        return fail(texts.readLineSettings);
    bool baudOk = false;
    const int baud = s.baudRate.trimmed().toInt(&baudOk);
    // Speed is checked only after the port opened. Example: "14400" has no constant, so the port
    // is closed and badBaudRate is shown.
    if (!baudOk || BaudConstant(baud) == 0)
        return fail(texts.badBaudRate);
    if (!link.WriteLineSettings(baud))
        return fail(texts.writeLineSettings);
    if (!link.ReadTimeouts())
        return fail(texts.readTimeouts);
    if (!link.WriteTimeouts(timeout))
        return fail(texts.writeTimeouts);
    // Stale bytes are dropped before ENQ, so a late reply to an earlier exchange cannot be read as
    // this answer.
    if (!link.Purge())
        return fail(texts.purge);

    int grams = 0;
    std::uint8_t state = 0;
    // Port failures are shown as error boxes. A silent, wrong or broken scale only sets the result
    // field.
    switch (Exchange(grams, state)) {
    case Step::Done:
        break;
    case Step::SendEnq:
        return fail(texts.sendEnq);
    case Step::WaitEnq:
        return fail({}, texts.noLinkTimeout);
    case Step::ReadEnq:
        return fail(texts.readEnq);
    case Step::BadState:
        return fail({}, texts.noLinkState.arg(int(state)));
    case Step::SendRequest:
        return fail(texts.sendRequest);
    case Step::WaitAnswer:
        return fail({}, texts.noLinkTimeout);
    case Step::ReadAnswer:
        return fail(texts.readAnswer);
    case Step::BadAnswer:
        return fail({}, texts.noLinkAnswer);
    }

    // The port is stored trimmed and the speed normalised: " 09600" is stored as "9600".
    m_protocol = *s.protocol;
    m_port = port;
    m_baudRate = QString::number(baud);
    m_timeout = timeout;
    SetConnected(true);
    return grams;
}

// Nothing is shown. Any failure only disconnects, which the indicator shows.
std::optional<int> ScaleLinkState::ReadWeight() {
    if (!m_connected || !m_link || !m_link->IsOpen()) {
        Disconnect();
        return std::nullopt;
    }
    // m_protocol is set only by a successful Connect, so this guards a state no connection
    // produced.
    if (m_protocol != kProtocolPos2m) {
        Disconnect();
        return std::nullopt;
    }
    int grams = 0;
    std::uint8_t state = 0;
    // Purge first, as in Connect, so leftover bytes cannot be taken for the answer.
    if (!m_link->Purge() || Exchange(grams, state) != Step::Done) {
        Disconnect();
        return std::nullopt;
    }
    return grams;
}

// protocol is never nullopt here: an unparsable or unknown value such as "7" becomes 0, the empty
// entry. A timeout that is missing, unparsable or outside 25..255 becomes "25". Port and speed are
// passed as stored and checked only by Connect.
ScaleSettings StoredScaleSettings(const std::function<QString(const QString& name)>& getOption) {
    ScaleSettings s;
    bool ok = false;
    const int protocol = getOption(db::option::kScaleProtocol).toInt(&ok);
    s.protocol = ok && protocol == kProtocolPos2m ? kProtocolPos2m : 0;
    s.port = getOption(db::option::kScalePort);
    s.baudRate = getOption(db::option::kScaleBaudRate);
    const int timeout = getOption(db::option::kScaleTimeout).toInt(&ok);
    s.timeout =
        QString::number(ok && timeout >= kMinTimeout && timeout <= kMaxTimeout ? timeout : kMinTimeout);
    return s;
}

ScaleSettings InitialScaleSettings(const ScaleLinkState& state,
                                   const std::function<QString(const QString& name)>& getOption) {
    return state.ScaleConnected() ? state.InUse() : StoredScaleSettings(getOption);
}

// Connect clears the result field first; only on success is it overwritten with the weight, for
// example 1250 g as " Есть соединение. Вес 1.250 кг". The scale stays connected with these values.
bool CheckScaleConnection(ScaleLinkState& state, const ScaleSettings& settings, ConnectScreen& screen) {
    const auto grams = state.Connect(settings, screen, ConnectTexts::SettingsCheck());
    if (!grams)
        return false;
    screen.SetConnectResult(" Есть соединение. Вес " + KilogramText(*grams) + " кг");
    return true;
}

bool WeighCurrentRow(ScaleLinkState& state, sale::ReceiptModel& receipt) {
    const int row = receipt.CurrentRow();
    // Rows below 1 or at RowCount() and beyond are refused, as is an inactive row.
    if (row < 1 || row >= receipt.RowCount() || !receipt.IsActive(row))
        return false;
    const QString kind = receipt.Cell(row, sale::kColKind).trimmed();
    // An empty kind or "W" passes; any other kind leaves the row alone.
    if (!kind.isEmpty() && kind != QLatin1String("W"))
        return false;
    if (!state.ScaleConnected())
        return false;
    // A failed read also disconnects the scale through ReadWeight, although this returns only
    // false.
    const auto grams = state.ReadWeight();
    if (!grams || *grams <= 0)
        return false;
    // The quantity is written as kilogram text, for example 1250 g as "1.250".
    receipt.SetCell(row, sale::kColQuantity, KilogramText(*grams));
    // A receipt discount of kind "S" is reset to "N" with an empty value, and position discounts
    // are enabled again. A position discount of kind "S" on this row is reset the same way. The
    // totals are then recalculated.
    if (receipt.ReceiptDiscountKind() == QLatin1String("S")) {
        receipt.SetReceiptDiscount("N", "");
        receipt.SetPositionDiscountEnabled(true);
    }
    if (receipt.PositionDiscountKind(row) == QLatin1String("S"))
        receipt.SetPositionDiscount(row, "N", "");
    receipt.RecalculateReceipt();
    return true;
}

} // namespace orkal::scales
