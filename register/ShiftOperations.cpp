#include "register/ShiftOperations.h"

#include "shared/JsonReaders.h"

namespace orkal::kkt {

namespace {

constexpr const char* kOpenCaption = "Открытие смены";
constexpr const char* kCloseCaption = "Закрытие смены";
constexpr const char* kXCaption = "Х-отчет";
constexpr int kAllowedMinutes = 10;

QString Description(const QString& answer) {
    return shared::GetJsonValue("description", answer);
}

// "result" of an operation's own answer; one that cannot be read counts as the workstation's
// "answer not readable" code.
int ResultOf(const QString& answer) {
    return AnswerResult(answer).value_or(kResultSessionNotOpened);
}

void MarkNotConnected(ShiftContext& c) {
    c.state.MarkNotConnected();
    c.screen.SetRegisterLabel(QString());
}

// "CloseSession" (which sends "ClosePorts" and drops), "ClosePorts" again, drop: the end of every
// sequence that opened its own session.
void EndSession(ShiftContext& c) {
    SendCloseSession(c.link, c.state, c.state.sessionKey);
    SendClosePorts(c.link);
    c.link.Drop();
}

// A connection failure outside the session opening ends the operation: the session it may have
// opened is closed if the driver can still be reached, and the failure is reported as it is.
template <class Steps> void Guarded(ShiftContext& c, bool& sessionOpen, bool& tookOver, Steps&& steps) {
    try {
        steps();
    } catch (const DriverLinkError& e) {
        if (tookOver)
            c.held.Forget(); // the held session ends here too
        if (sessionOpen) {
            try {
                EndSession(c);
            } catch (const DriverLinkError&) {
                c.state.sessionKey.clear();
            }
        }
        c.link.Drop();
        if (c.screen.ProgressShown())
            c.screen.CloseProgress();
        c.screen.ShowError(QString::fromUtf8(e.what()));
    }
}

QString Lower(const QString& text) {
    return text.toLower();
}

} // namespace

bool ShiftCashier::IsValid() const {
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && trimmed != "ZEPTO";
}

qint64 WholeMinutesApart(const QDateTime& a, const QDateTime& b) {
    return qAbs(a.secsTo(b)) / 60;
}

bool OpenShift(ShiftContext& c, const ShiftCashier& cashier) {
    bool accepted = false;
    if (!cashier.IsValid()) {
        c.screen.ShowError(kInvalidCashierText);
        return false;
    }
    if (!c.state.IsConfigured())
        return false;
    bool sessionOpen = false;
    bool tookOver = false; // opening a shift never takes a held session over
    Guarded(c, sessionOpen, tookOver, [&] {
        c.link.Drop();
        c.link.Connect();
        c.screen.ShowProgress(kOpenCaption, "Устанавливаю соединение с ККТ... Ждите...");
        QString text = SendOpenSession(c.link, c.state, Lower(c.state.registerPortName),
                                       Lower(c.state.registerBaudRate), c.log);
        if (c.state.lastResult != 0) {
            c.screen.CloseProgress();
            c.screen.ShowError(
                "При выполнении операции ''Открытие смены '' произошла ошибка.     \r\nОтвет сервера: \r\n " +
                DriverErrorLine(c.state.lastResult, text));
            MarkNotConnected(c);
            c.link.Drop();
            return;
        }
        sessionOpen = true;

        c.screen.ShowProgress(kOpenCaption, "Запрашиваю информацию из ККТ. Ждите...");
        const QString info = SendGetCommonInfo(c.link, c.state, c.state.sessionKey);
        if (c.state.lastResult != 0) {
            const int code = c.state.lastResult;
            EndSession(c);
            sessionOpen = false;
            c.screen.CloseProgress();
            c.screen.ShowError(
                "При запросе информации из ККТ произошла ошибка.     \r\nОтвет драйвера: \r\n " +
                DriverErrorLine(code, Description(info)) + "     ");
            return;
        }

        // An unreadable register clock cannot be shown to agree: the cashier decides.
        const QDateTime registerClock = AnswerDateTime(info);
        if (!registerClock.isValid() || WholeMinutesApart(c.now(), registerClock) > kAllowedMinutes) {
            EndSession(c);
            sessionOpen = false;
            c.screen.CloseProgress();
            if (!c.screen.AskYesNo(kClockDifferenceQuestion))
                return;
            c.screen.ShowProgress(kOpenCaption, "Выполняю операцию. Ждите...");
            text = SendOpenSession(c.link, c.state, Lower(c.state.registerPortName),
                                   Lower(c.state.registerBaudRate), c.log);
            if (c.state.lastResult != 0) {
                c.link.Drop();
                c.screen.CloseProgress();
                c.screen.ShowError("При выполнении операции ''Открытие смены '' произошла ошибка.     "
                                   "\r\nОтвет драйвера: \r\n " +
                                   DriverErrorLine(c.state.lastResult, text));
                return;
            }
            sessionOpen = true;
        }

        c.screen.SetProgressText("Выполняю операцию. Ждите...");
        const QString answer =
            c.link.ExchangeOnNewConnection(request::OpenShift(c.state.sessionKey, cashier.name, cashier.inn));
        EndSession(c);
        sessionOpen = false;
        c.screen.CloseProgress();
        const int result = ResultOf(answer);
        accepted = result == 0;
        if (result != 0)
            c.screen.ShowError("При выполнении операции ''Открытие смены'' произошла ошибка.     "
                               "\r\n\r\nОтвет драйвера:\r\n" +
                               DriverErrorLine(result, Description(answer)) + "     ");
    });
    return accepted;
}

bool CloseShift(ShiftContext& c, const ShiftCashier& cashier) {
    bool accepted = false;
    if (!cashier.IsValid()) {
        c.screen.ShowError(kInvalidCashierText);
        return false;
    }
    if (!c.state.IsConfigured())
        return false;
    bool sessionOpen = false;
    bool tookOver = false;
    Guarded(c, sessionOpen, tookOver, [&] {
        c.screen.ShowProgress(kCloseCaption, "Устанавливаю соединение с ККТ. Ждите...");
        if (c.held.IsHeld()) {
            c.held.TakeOver();
            tookOver = true;
        } else {
            const QString text = SendOpenSession(c.link, c.state, Lower(c.state.registerPortName),
                                                 Lower(c.state.registerBaudRate), c.log);
            if (c.state.lastResult != 0) {
                c.link.Drop();
                c.screen.CloseProgress();
                c.screen.ShowError("При выполнении операции ''Закрытие смены'' произошла ошибка.     "
                                   "\r\nОтвет сервера:  \r\n   " +
                                   DriverErrorLine(c.state.lastResult, text));
                MarkNotConnected(c);
                return;
            }
        }
        sessionOpen = true;

        c.screen.ShowProgress(kCloseCaption, "Выполняю операцию. Ждите...");
        const QString info = SendGetCommonInfo(c.link, c.state, c.state.sessionKey);
        if (c.state.lastResult != 0) {
            const int code = c.state.lastResult;
            if (tookOver)
                c.held.Forget();
            EndSession(c);
            sessionOpen = false;
            c.screen.CloseProgress();
            c.screen.ShowError(
                "При выполнении операции 'Закрытие смены' произошла ошибка.     \r\n Ответ драйвера: \r\n  " +
                DriverErrorLine(code, Description(info)) + "     ");
            return;
        }

        const QString answer = c.link.ExchangeOnNewConnection(
            request::CloseShift(c.state.sessionKey, cashier.name, cashier.inn));
        c.screen.CloseProgress();
        const int result = ResultOf(answer);
        accepted = result == 0;
        if (result != 0)
            c.screen.ShowError(
                "При выполнении операции ''Закрытие смены'' произошла ошибка.     \r\nОтвет драйвера: \r\n " +
                DriverErrorLine(result, Description(answer)) + "     ");
        if (tookOver) {
            c.link.Drop();
            c.held.GiveBack();
        } else {
            EndSession(c);
        }
        sessionOpen = false;
    });
    return accepted;
}

bool PrintXReport(ShiftContext& c) {
    bool accepted = false;
    if (!c.state.IsConfigured()) {
        c.screen.ShowError(kRegisterNotConnectedText);
        return false;
    }
    bool sessionOpen = false;
    bool tookOver = false;
    Guarded(c, sessionOpen, tookOver, [&] {
        c.screen.ShowProgress(kXCaption, "Устанавливаю соединение с ККТ. Ждите...");
        if (c.held.IsHeld()) {
            c.held.TakeOver();
            tookOver = true;
        } else {
            c.link.Drop();
            c.link.Connect();
            const QString text = SendOpenSession(c.link, c.state, Lower(c.state.registerPortName),
                                                 Lower(c.state.registerBaudRate), c.log);
            if (c.state.lastResult != 0) {
                c.screen.CloseProgress();
                c.screen.ShowError(
                    " Ошибка при выполнении операции ''Х-отчет''.     \r\n Ответ драйвера: \r\n  " +
                    DriverErrorLine(c.state.lastResult, text) + "     ");
                MarkNotConnected(c);
                c.link.Drop();
                return;
            }
        }
        sessionOpen = true;

        if (c.screen.ProgressShown())
            c.screen.SetProgressText("Выполняю печать Х-отчета. Ждите...");
        const QString answer = c.link.Exchange(request::PrintXReport(c.state.sessionKey));
        const int result = ResultOf(answer);
        accepted = result == 0;
        if (result != 0) {
            c.screen.CloseProgress();
            c.screen.ShowError(
                " При выполнении операции ''Х-отчет'' произошла ошибка.     \r\n Ответ драйвера: \r\n  " +
                DriverErrorLine(result, Description(answer)));
        }
        if (c.screen.ProgressShown())
            c.screen.CloseProgress();
        if (tookOver) {
            c.link.Drop();
            c.held.GiveBack();
        } else {
            EndSession(c);
        }
        sessionOpen = false;
    });
    return accepted;
}

} // namespace orkal::kkt
