/*
 * Prints one fiscal receipt through the register driver. A Printing object checks the header,
 * opens or takes over a session, sends "OpenCheck", one "AddGoods" per position and "CloseCheck",
 * then ends the session. Its flags sessionOpen, receiptOpen and closing record how far the run
 * got, so each failure path knows whether to cancel with "ResetCheck" and which outcome to report.
 * Driver refusals arrive through c.state.lastResult, while a broken connection throws
 * DriverLinkError; Run catches it for every step except "CloseCheck", whose loss Steps handles
 * itself.
 */
#include "register/FiscalReceipt.h"

#include "shared/JsonReaders.h"

namespace orkal::kkt {

namespace {

using Outcome = PrintedReceipt::Outcome;

// The payment-method sign under which a position without a name is accepted, since an advance
// carries no name.
constexpr int kAdvanceSign = 3;

// The driver's own explanation in an answer, used to build the error lines shown to the cashier.
QString Description(const QString& answer) {
    return shared::GetJsonValue("description", answer);
}

// When the value does not read as an integer, ok stays false and the result is nullopt, so
// AnswerLost can tell an unreadable number from a real one.
std::optional<qint64> DocumentNumber(const QString& answer, const char* key) {
    bool ok = false;
    const qint64 n = shared::GetJsonValue(key, answer).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// One printing run: where it stands, so that every way out leaves the register as it found it.
class Printing {
public:
    Printing(FiscalReceiptContext& c, const FiscalReceiptHeader& h, const FiscalPositions& positions,
             const FiscalPayment& payment)
        : c(c), h(h), positions(positions), payment(payment) {}

    // If Refusal fails, out already holds NotOpened and its error text. A DriverLinkError from any
    // later step, or from the EndSession calls on failure paths, goes to LinkFailed.
    PrintedReceipt Run() {
        if (!Refusal())
            return out;
        try {
            Steps();
        } catch (const DriverLinkError& e) {
            LinkFailed(e);
        }
        return out;
    }

private:
    // failedAtClose copies closing, so any failure once "CloseCheck" went out, even a Cancelled
    // one, warns the caller that marked codes may have been sold.
    PrintedReceipt& Fail(Outcome outcome, const QString& text) {
        if (c.screen.ProgressShown())
            c.screen.CloseProgress();
        out.outcome = outcome;
        out.error = text;
        out.failedAtClose = closing;
        c.screen.ShowError(text);
        return out;
    }

    // The checks before the register is reached; false when the receipt is refused.
    bool Refusal() {
        const QString name = h.cashierName.trimmed();
        if (name.isEmpty() || name == QLatin1String("ZEPTO")) {
            Fail(Outcome::NotOpened, "Некорректные данные пользователя:     \r\n\r\nотсутствуют ФИО.");
            return false;
        }
        if (!CheckTypeCode(h.operationType)) {
            Fail(Outcome::NotOpened,
                 " В программе произошел сбой: \r\n 'некорректное значение признака расчета'.     "
                 "\r\n\r\n Перезапустите программу и продолжите работу.     \r\n\r\n Сообщите о "
                 "возникшей проблеме разработчику программы.     ");
            return false;
        }
        if (h.taxSystem == 8) {
            Fail(Outcome::NotOpened,
                 " В работе программы произошла ошибка:     \r\n 'некорректная система "
                 "налогообложения - ЕНВД'.     \r\n\r\n Укажите требуемую СНО и продолжите "
                 "работу.     ");
            return false;
        }
        if (!TaxSystemCode(h.taxSystem)) {
            Fail(Outcome::NotOpened,
                 " В работе программы произошла ошибка:     \r\n 'некорректное значение системы "
                 "налогообложения(СНО)'.     \r\n\r\n Укажите требуемую СНО и продолжите "
                 "работу.     ");
            return false;
        }
        if (!c.state.IsConfigured()) {
            Fail(Outcome::NotOpened, kNotConnectedText);
            return false;
        }
        return true;
    }

    // sessionOpen is cleared before the call, so if EndOwnSession throws, EndSessionQuietly in
    // LinkFailed only drops the link instead of trying a second time.
    void EndSession() {
        sessionOpen = false;
        EndOwnSession(c.link, c.state);
    }

    // Cancels the open receipt; false when the driver could not be reached.
    bool Reset() {
        try {
            SendResetCheck(c.link, c.state, c.state.sessionKey);
            receiptOpen = c.state.lastResult != 0;
        } catch (const DriverLinkError&) {
        }
        return !receiptOpen;
    }

    void Steps() {
        c.screen.ShowProgress(kPrintCaption, "Открываю сеанс связи с ККТ. Ждите...");
        // A session left open by a marking check is reused, and its holder forgets it, so this
        // run's EndSession is the one that closes it.
        if (c.held.IsHeld()) {
            c.held.TakeOver();
            c.held.Forget(); // the session ends with the receipt
        } else {
            // Any old connection is dropped before a fresh session opens. On refusal the link is
            // dropped again and no session exists to end.
            c.link.Drop();
            const QString refusal = SendOpenSession(c.link, c.state, c.state.registerPortName.toLower(),
                                                    c.state.registerBaudRate.toLower(), c.log);
            if (c.state.lastResult != 0) {
                const int code = c.state.lastResult;
                c.link.Drop();
                c.state.MarkNotConnected();
                Fail(Outcome::NotOpened,
                     "При открытии сеанса связи с ККТ произошла ошибка.     \r\nОтвет драйвера: "
                     "\r\n Код ошибки " +
                         QString::number(code) + ". " + refusal +
                         "     \r\nПереподключите ККТ и повторите попытку.");
                return;
            }
        }
        sessionOpen = true;

        const QString info = SendGetCommonInfo(c.link, c.state, c.state.sessionKey);
        if (c.state.lastResult != 0) {
            const int code = c.state.lastResult;
            EndSession();
            // The driver's own description, not the bare word: the cashier needs to know what failed.
            Fail(Outcome::NotOpened,
                 "При выполнении операции произошла ошибка.     \r\nОтвет драйвера: \r\n " +
                     DriverErrorLine(code, Description(info)));
            return;
        }
        out.registerTime = AnswerDateTime(info);
        out.kktNum = shared::GetJsonValue("kktNum", info);
        // This is the baseline for AnswerLost: a larger number later shows that the receipt became
        // a fiscal document.
        lastDocumentBefore = DocumentNumber(info, "lastFiscalDocNum");

        c.screen.SetProgressText("Обрабатываю данные. Ждите...");
        receiptOpen = true; // from here on the register may hold the receipt, answered or not
        const QString refused = SendPrepared(c.link, c.state, request::OpenCheck(c.state.sessionKey, h));
        if (c.state.lastResult != 0) {
            // The register refused "OpenCheck", so it holds no receipt and there is nothing to
            // reset.
            receiptOpen = false;
            const int code = c.state.lastResult;
            EndSession();
            Fail(Outcome::NotOpened, "При открытии чека произошла ошибка.     \r\nОтвет драйвера: \r\n " +
                                         DriverErrorLine(code, refused));
            return;
        }

        c.screen.SetProgressText("Передаю данные в ККТ.");
        for (std::size_t i = 0; i < positions.size(); ++i) {
            const FiscalPosition& p = positions[i];
            // The reported row is zero-based, so a nameless first position reads "строке 0". The
            // outcome depends on Reset: Cancelled when it succeeds, Unknown when it does not.
            if (p.name.isEmpty() && h.paymentMethodSign != kAdvanceSign) {
                const bool reset = Reset();
                EndSession();
                Fail(reset ? Outcome::Cancelled : Outcome::Unknown,
                     " Отсутствует название товара в строке " + QString::number(i) + "     ");
                return;
            }
            const QString answer =
                SendPreparedFull(c.link, c.state, request::AddGoods(c.state.sessionKey, p, h));
            if (c.state.lastResult != 0) {
                const int code = c.state.lastResult;
                const bool reset = Reset();
                EndSession();
                Fail(reset ? Outcome::Cancelled : Outcome::Unknown,
                     "Ошибка при выполнении операции ''Печать чека''.    \r\nОтвет драйвера:\r\n " +
                         DriverErrorLine(code, Description(answer)));
                return;
            }
        }

        QString closed;
        // closing is set before sending, so a throw here or any later Fail is marked
        // failedAtClose.
        closing = true;
        // The loss is caught here and not in Run, because LinkFailed would cancel a receipt that
        // may already be printed.
        try {
            closed = SendPreparedFull(c.link, c.state, request::CloseCheck(c.state.sessionKey, h, payment));
        } catch (const DriverLinkError& e) {
            AnswerLost(e);
            return;
        }
        // The register answered with a refusal, so the receipt is still open and can be cancelled.
        if (c.state.lastResult != 0) {
            const int code = c.state.lastResult;
            const bool reset = Reset();
            EndSession();
            Fail(reset ? Outcome::Cancelled : Outcome::Unknown,
                 CloseCheckError(DriverErrorLine(code, Description(closed))));
            return;
        }
        receiptOpen = false;
        out.fiscalDocNum = shared::GetJsonValue("fiscalDocNum", closed);
        out.fiscalSign = shared::GetJsonValue("fiscalSign", closed);
        EndSession();
        Printed();
    }

    static QString CloseCheckError(const QString& line) {
        return " При печати чека произошла ошибка.     \r\n Ответ драйвера: \r\n " + line +
               "\r\n\r\n Перезапустите программу и продолжите работу.    ";
    }

    // Unlike Fail, this shows nothing and leaves failedAtClose as it was.
    void Printed() {
        if (c.screen.ProgressShown())
            c.screen.CloseProgress();
        out.outcome = Outcome::Printed;
        out.error.clear();
    }

    // The register's own account of its last document, in the session or, when that is gone (the
    // driver restarted), in a new one; empty when it cannot be reached or refuses.
    QString AskRegister() {
        try {
            QString info = SendGetCommonInfo(c.link, c.state, c.state.sessionKey);
            if (c.state.lastResult == 0)
                return info;
            // A refusal is taken to mean the session is gone. The key is cleared so that
            // OpenSession starts a new session rather than reusing the old one.
            sessionOpen = false;
            c.state.sessionKey.clear();
            SendOpenSession(c.link, c.state, c.state.registerPortName.toLower(),
                            c.state.registerBaudRate.toLower(), c.log);
            if (c.state.lastResult != 0) {
                c.link.Drop();
                return QString();
            }
            sessionOpen = true;
            info = SendGetCommonInfo(c.link, c.state, c.state.sessionKey);
            return c.state.lastResult == 0 ? info : QString();
        } catch (const DriverLinkError&) {
            return QString();
        }
    }

    // The answer to "CloseCheck" never came: the receipt may or may not be a fiscal document now.
    // Cancelling it unseen would make a printed receipt look failed and invite a second one.
    void AnswerLost(const DriverLinkError& lost) {
        // Example: the baseline was 124 and the register now reports lastFiscalDocNum 125 with
        // receiptOpen "false". The result is Printed with fiscalDocNum "125", the sign taken from
        // "lastFiscalSign", and recovered set. With 124 and "false", nothing is reset and the
        // outcome is Cancelled. With "true", Reset decides between Cancelled and Unknown. If any
        // of the four values is missing, nothing is reset and the outcome is Unknown.
        const QString info = AskRegister();
        const std::optional<qint64> last = DocumentNumber(info, "lastFiscalDocNum");
        const QString open = shared::GetJsonValue("receiptOpen", info);
        if (info.isEmpty() || !last || !lastDocumentBefore || open.isEmpty()) {
            EndSessionQuietly();
            Fail(Outcome::Unknown,
                 " Не получен ответ ККТ на закрытие чека:     \r\n " + QString::fromUtf8(lost.what()) +
                     "     \r\n\r\n Проверьте по ККТ, напечатан ли чек,     \r\n прежде чем "
                     "печатать его снова.     ");
            return;
        }
        if (open == QLatin1String("false") && *last > *lastDocumentBefore) {
            receiptOpen = false;
            out.fiscalDocNum = QString::number(*last);
            out.fiscalSign = shared::GetJsonValue("lastFiscalSign", info);
            out.recovered = true;
            EndSessionQuietly();
            Printed();
            return;
        }
        receiptOpen = open == QLatin1String("true");
        const bool reset = !receiptOpen || Reset();
        EndSessionQuietly();
        Fail(reset ? Outcome::Cancelled : Outcome::Unknown, CloseCheckError(QString::fromUtf8(lost.what())));
    }

    // Errors here are swallowed because a failure or a recovery is already being reported. If the
    // session cannot be ended, the key is cleared and the link dropped so no stale session
    // remains.
    void EndSessionQuietly() {
        if (!sessionOpen) {
            c.link.Drop();
            return;
        }
        try {
            EndSession();
        } catch (const DriverLinkError&) {
            c.state.sessionKey.clear();
            c.link.Drop();
        }
    }

    // A failure of the connection itself: the receipt is cancelled and the session ended where
    // the driver can still be reached, and the failure is reported as it is.
    void LinkFailed(const DriverLinkError& e) {
        // opened is taken before Reset can clear receiptOpen. Outcomes: a failed reset gives
        // Unknown, a cancelled open receipt gives Cancelled, and a run with no open receipt gives
        // NotOpened.
        const bool opened = receiptOpen;
        const bool reset = !receiptOpen || Reset();
        EndSessionQuietly();
        // The link is dropped even after a clean end, since its connection has already failed
        // once.
        c.link.Drop();
        Fail(!reset   ? Outcome::Unknown
             : opened ? Outcome::Cancelled
                      : Outcome::NotOpened,
             QString::fromUtf8(e.what()));
    }

    // These references point to the caller's objects; PrintFiscalReceipt builds and runs the
    // Printing in one expression, so they stay valid.
    FiscalReceiptContext& c;
    const FiscalReceiptHeader& h;
    const FiscalPositions& positions;
    const FiscalPayment& payment;
    PrintedReceipt out;
    bool sessionOpen = false;
    bool closing = false;     // "CloseCheck" went out
    bool receiptOpen = false; // "OpenCheck" went out and the receipt was not closed or cancelled since
    // When this is nullopt because "GetCommonInfo" lacked a readable number, a lost "CloseCheck"
    // answer always ends as Unknown.
    std::optional<qint64> lastDocumentBefore;
};

} // namespace

PrintedReceipt PrintFiscalReceipt(FiscalReceiptContext& c, const FiscalReceiptHeader& header,
                                  const FiscalPositions& positions, const FiscalPayment& payment) {
    // A fresh Printing per call, so all flags and the result start unset.
    return Printing(c, header, positions, payment).Run();
}

} // namespace orkal::kkt
