/*
 * Connects the workstation to the register through the driver, both at program start and from the
 * connection dialog, and keeps the shared LinkState and the screen's register label in step with
 * the result. ConnectAtStart runs on a worker's link with a private LinkState and only reports
 * what it found. ApplyStartConnection then writes that result into the program's state in the main
 * thread. ConnectFromDialog works on the main link and the shared state and shows progress and
 * errors itself. EndDialogConnection follows a successful dialog and releases the session and the
 * ports.
 */
#include "register/RegisterConnection.h"

#include "shared/JsonReaders.h"

namespace orkal::kkt {

namespace {

constexpr const char* kDialogCaption = "Подключение ККТ";
constexpr const char* kStartBaudRate = "115200";

} // namespace

void MarkRegisterNotConnected(LinkState& state, OperationScreen& screen, const QString& label) {
    state.MarkNotConnected();
    screen.SetRegisterLabel(label);
}

QString RegisterCaption(const QString& model, const QString& kktNum) {
    return model + "  № " + kktNum;
}

StartConnection ConnectAtStart(DriverLink& link, const QString& configuredPort,
                               const request::DriverLogOption& log) {
    StartConnection found;
    LinkState session; // the worker's own: the program's state changes only in the main thread
    try {
        const QString opened =
            link.ExchangeOnNewConnection(request::OpenSession(configuredPort, std::nullopt, log));
        // An answer whose result cannot be read also counts as a refusal, since an empty optional
        // compares unequal to 0.
        if (AnswerResult(opened) != 0) {
            SendClosePorts(link);
            link.Drop();
            found.outcome = StartConnection::Outcome::Refused;
            return found;
        }
        session.sessionKey = shared::GetJsonValue("sessionKey", opened);
        const QString info = link.Exchange(request::GetCommonInfo(session.sessionKey));
        const bool answered = AnswerResult(info) == 0;
        if (answered) {
            found.model = shared::GetJsonValue("model", info);
            found.kktNum = shared::GetJsonValue("kktNum", info);
            found.registerDate = AnswerDateTime(info).date();
        }
        // The session is ended whether or not GetCommonInfo answered, so the worker does not leave
        // it open.
        EndOwnSession(link, session);
        found.outcome = answered ? StartConnection::Outcome::Connected : StartConnection::Outcome::Refused;
    } catch (const DriverLinkError&) {
        // A link failure at any step, the opening included, gives NoAnswer, and the program's
        // label is left as it was.
        link.Drop();
        found.outcome = StartConnection::Outcome::NoAnswer;
    }
    return found;
}

void ApplyStartConnection(const StartConnection& found, const QString& configuredPort, LinkState& state,
                          OperationScreen& screen) {
    switch (found.outcome) {
    case StartConnection::Outcome::Connected:
        screen.SetRegisterLabel(RegisterCaption(found.model, found.kktNum));
        // The worker ended its own session, so no key is carried over and the main thread starts
        // without one.
        state.sessionKey.clear();
        state.registerPortName = configuredPort;
        state.registerBaudRate = kStartBaudRate; // the driver found the speed itself
        state.registerConnected = true;
        return;
    case StartConnection::Outcome::Refused:
        MarkRegisterNotConnected(state, screen, kNotConnectedLabel);
        return;
    case StartConnection::Outcome::NoAnswer:
        return; // the label keeps saying it is connecting; the dialog can connect later
    }
}

bool ConnectFromDialog(DriverLink& link, LinkState& state, OperationScreen& screen, const QString& port,
                       const QString& baudRate, const request::DriverLogOption& log) {
    screen.ShowProgress(kDialogCaption, "Соединяюсь с драйвером....");
    link.Drop();
    try {
        link.Connect();
    } catch (const DriverLinkError&) {
        screen.CloseProgress();
        screen.ShowError("Не могу соединиться с драйвером     ");
        return false;
    }
    try {
        SendClosePorts(link);
        // When a session key is already set, no new session is opened, and the stored port and
        // speed stay as they were.
        if (state.sessionKey.isEmpty()) {
            screen.SetProgressText("Открываю сеанс связи с ККТ... ");
            // The request gets the port and speed in lower case, while the state below keeps them
            // as the dialog gave them.
            const QString text = SendOpenSession(link, state, port.toLower(), baudRate.toLower(), log);
            if (state.lastResult != 0) {
                // The code is kept before the ports are closed and the state is reset, so the
                // message shows the refusal.
                const int code = state.lastResult;
                SendClosePorts(link);
                link.Drop();
                screen.CloseProgress();
                MarkRegisterNotConnected(state, screen, QString());
                screen.ShowError("Не получилось подключить ККТ.        \r\nОтвет драйвера: \r\n" +
                                 DriverErrorLine(code, text) + "     ");
                return false;
            }
            state.registerPortName = port;
            state.registerBaudRate = baudRate;
            state.registerConnected = true;
        }
        screen.SetProgressText("Запрашиваю данные из ККТ... ");
        const QString info = SendGetCommonInfo(link, state, state.sessionKey);
        if (state.lastResult != 0) {
            const int code = state.lastResult;
            EndOwnSession(link, state);
            MarkRegisterNotConnected(state, screen, QString());
            screen.CloseProgress();
            screen.ShowError("Не удалось получить информацию о ККТ.     \r\nОтвет драйвера: \r\n " +
                             DriverErrorLine(code, shared::GetJsonValue("description", info)) + "     ");
            return false;
        }
        screen.SetRegisterLabel(
            RegisterCaption(shared::GetJsonValue("model", info), shared::GetJsonValue("kktNum", info)));
        // On success the session is ended as well; the port and speed stay recorded in the state.
        EndOwnSession(link, state);
        screen.CloseProgress();
        return true;
    } catch (const DriverLinkError& e) {
        // The driver went away half-way: nothing is known about the register.
        link.Drop();
        MarkRegisterNotConnected(state, screen, QString());
        if (screen.ProgressShown())
            screen.CloseProgress();
        screen.ShowError(QString::fromUtf8(e.what()));
        return false;
    }
}

void EndDialogConnection(DriverLink& link, LinkState& state) noexcept {
    try {
        // The driver is reconnected if the link was dropped, so that CloseSession can still be
        // sent.
        if (!link.IsConnected())
            link.Connect();
        link.Exchange(request::CloseSession(state.sessionKey));
    } catch (const DriverLinkError&) {
        // Nothing was left open if the driver cannot be reached.
    }
    // The key is forgotten and the ports are closed whether or not CloseSession went through.
    state.sessionKey.clear();
    SendClosePorts(link);
    link.Drop();
}

} // namespace orkal::kkt
