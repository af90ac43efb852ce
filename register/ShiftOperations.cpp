/*
 * Opens and closes the register's shift and prints the X report for the sales screen, each as a
 * sequence of driver requests with progress and error messages on the screen. Every operation
 * works inside a driver session. Opening a shift always opens its own session, while closing a
 * shift and the X report take over a session a marking check holds and hand it back afterwards.
 * Guarded wraps each sequence so that a broken link closes any session still open, drops the link
 * and reports the failure. The sessionOpen and tookOver flags that the steps keep tell Guarded
 * what is open.
 */
#include "register/ShiftOperations.h"

#include "register/RegisterConnection.h"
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

void EndSession(ShiftContext& c) {
    EndOwnSession(c.link, c.state);
}

// The operation's own session on the configured port and speed, both in lower case; the
// driver's text when it is refused (lastResult not 0), otherwise empty.
QString OpenOwnSession(ShiftContext& c) {
    const QString text = SendOpenSession(c.link, c.state, c.state.registerPortName.toLower(),
                                         c.state.registerBaudRate.toLower(), c.log);
    return c.state.lastResult == 0 ? QString() : text;
}

// The reports work in a session a marking check holds (taken over) or in their own. False when
// their own was refused: `refusal` is the driver's text.
bool StartReportSession(ShiftContext& c, bool& tookOver, QString& refusal) {
    if (c.held.IsHeld()) {
        // tookOver makes the operation's end hand the session back instead of closing it; after a
        // link failure, Guarded forgets the session and closes it.
        c.held.TakeOver();
        tookOver = true;
        return true;
    }
    refusal = OpenOwnSession(c);
    return c.state.lastResult == 0;
}

// A held session goes back to a hold worker; an own one is ended.
void FinishReportSession(ShiftContext& c, bool tookOver) {
    if (tookOver) {
        // The main link is dropped before the session goes back to a hold worker, which connects
        // on its own each round.
        c.link.Drop();
        c.held.GiveBack();
    } else {
        EndSession(c);
    }
}

// A connection failure outside the session opening ends the operation: the session it may have
// opened is closed if the driver can still be reached, and the failure is reported as it is.
template <class Steps> void Guarded(ShiftContext& c, bool& sessionOpen, bool& tookOver, Steps&& steps) {
    try {
        steps();
    } catch (const DriverLinkError& e) {
        if (tookOver)
            c.held.Forget(); // the held session ends here too
        // The steps keep sessionOpen current, so only a session still open is closed; if even
        // closing fails, the key is simply forgotten.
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

} // namespace

bool ShiftCashier::IsValid() const {
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && trimmed != "ZEPTO";
}

qint64 WholeMinutesApart(const QDateTime& a, const QDateTime& b) {
    // Integer division drops the part minute: 659 s apart gives 10 and 660 s gives 11, so with
    // kAllowedMinutes at 10, clocks up to 10 min 59 s apart pass.
    return qAbs(a.secsTo(b)) / 60;
}

bool OpenShift(ShiftContext& c, const ShiftCashier& cashier) {
    bool accepted = false;
    if (!cashier.IsValid()) {
        c.screen.ShowError(kInvalidCashierText);
        return false;
    }
    // An unconfigured register ends the operation without a message, unlike in PrintXReport.
    if (!c.state.IsConfigured())
        return false;
    bool sessionOpen = false;
    bool tookOver = false; // opening a shift never takes a held session over
    Guarded(c, sessionOpen, tookOver, [&] {
        // The link is dropped and connected afresh before the session is opened.
        c.link.Drop();
        c.link.Connect();
        c.screen.ShowProgress(kOpenCaption, "Устанавливаю соединение с ККТ... Ждите...");
        QString text = OpenOwnSession(c);
        if (c.state.lastResult != 0) {
            c.screen.CloseProgress();
            c.screen.ShowError(
                "При выполнении операции ''Открытие смены '' произошла ошибка.     \r\nОтвет сервера: \r\n " +
                DriverErrorLine(c.state.lastResult, text));
            MarkRegisterNotConnected(c.state, c.screen, QString());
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
            // The session is ended before the question so that none stays open while the cashier
            // decides. Yes opens a new session; no returns false.
            EndSession(c);
            sessionOpen = false;
            c.screen.CloseProgress();
            if (!c.screen.AskYesNo(kClockDifferenceQuestion))
                return;
            c.screen.ShowProgress(kOpenCaption, "Выполняю операцию. Ждите...");
            text = OpenOwnSession(c);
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
        // The shift request goes on a new connection, and the session is ended right after it,
        // whatever the answer was.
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
        QString refusal;
        // With a held session this always succeeds; only a session of its own can be refused.
        if (!StartReportSession(c, tookOver, refusal)) {
            c.link.Drop();
            c.screen.CloseProgress();
            c.screen.ShowError("При выполнении операции ''Закрытие смены'' произошла ошибка.     "
                               "\r\nОтвет сервера:  \r\n   " +
                               DriverErrorLine(c.state.lastResult, refusal));
            MarkRegisterNotConnected(c.state, c.screen, QString());
            return;
        }
        sessionOpen = true;

        c.screen.ShowProgress(kCloseCaption, "Выполняю операцию. Ждите...");
        const QString info = SendGetCommonInfo(c.link, c.state, c.state.sessionKey);
        if (c.state.lastResult != 0) {
            const int code = c.state.lastResult;
            // A taken-over session whose register does not answer is not given back; it is
            // forgotten and then closed.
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

        // The info answer is read no further; it only shows that the register answers before the
        // shift is closed.
        const QString answer = c.link.ExchangeOnNewConnection(
            request::CloseShift(c.state.sessionKey, cashier.name, cashier.inn));
        c.screen.CloseProgress();
        const int result = ResultOf(answer);
        accepted = result == 0;
        if (result != 0)
            c.screen.ShowError(
                "При выполнении операции ''Закрытие смены'' произошла ошибка.     \r\nОтвет драйвера: \r\n " +
                DriverErrorLine(result, Description(answer)) + "     ");
        // The session is handed back or ended whether or not the shift was closed.
        FinishReportSession(c, tookOver);
        sessionOpen = false;
    });
    return accepted;
}

bool PrintXReport(ShiftContext& c) {
    bool accepted = false;
    // Unlike the shift operations, an unconfigured register is reported to the cashier here.
    if (!c.state.IsConfigured()) {
        c.screen.ShowError(kRegisterNotConnectedText);
        return false;
    }
    bool sessionOpen = false;
    bool tookOver = false;
    Guarded(c, sessionOpen, tookOver, [&] {
        c.screen.ShowProgress(kXCaption, "Устанавливаю соединение с ККТ. Ждите...");
        QString refusal;
        if (!StartReportSession(c, tookOver, refusal)) {
            c.screen.CloseProgress();
            c.screen.ShowError(
                " Ошибка при выполнении операции ''Х-отчет''.     \r\n Ответ драйвера: \r\n  " +
                DriverErrorLine(c.state.lastResult, refusal) + "     ");
            MarkRegisterNotConnected(c.state, c.screen, QString());
            c.link.Drop();
            return;
        }
        sessionOpen = true;

        if (c.screen.ProgressShown())
            c.screen.SetProgressText("Выполняю печать Х-отчета. Ждите...");
        // The X report is sent on the current connection, not on a new one as the shift requests
        // are.
        const QString answer = c.link.Exchange(request::PrintXReport(c.state.sessionKey));
        const int result = ResultOf(answer);
        accepted = result == 0;
        if (result != 0) {
            c.screen.CloseProgress();
            c.screen.ShowError(
                " При выполнении операции ''Х-отчет'' произошла ошибка.     \r\n Ответ драйвера: \r\n  " +
                DriverErrorLine(result, Description(answer)));
        }
        // The error branch above may already have closed the progress window.
        if (c.screen.ProgressShown())
            c.screen.CloseProgress();
        FinishReportSession(c, tookOver);
        sessionOpen = false;
    });
    return accepted;
}

} // namespace orkal::kkt
