/*
 * Turns the numeric result of the online code check into what the cashier sees and what happens
 * next. OutcomeOf picks one of two near-identical tables by the path the unit came along. Each
 * table maps the allowed result, the refusal range and the service's named codes to a panel look,
 * an optional error box and whether the exchange log is written. For NoResult outcomes only,
 * PlanForNoResult then chooses between letting the unit through, refusing it and the local module
 * check. No state is kept, and RunOnlineCheck calls these functions in that order.
 */
#include "permissive/OnlineOutcome.h"

namespace orkal::permissive {

// RunOnlineCheck logs this, with empty neighbouring fields, when PlanForNoResult refuses a unit,
// and then writes the day file.
const char* const kBlockedForNoAnswerNote = "Онлайн-проверка: результат не получен. Установлена опция "
                                            "'Запрет продажи при неполучении ответа от ГИС МТ'. "
                                            "Продажа запрещена";

namespace {

using Step = OnlineOutcome::Step;

// A refusal with no panel, so the caller restores the mode's own panel. The message becomes an
// error box, and unless `log` is false the exchange log is written. Only kNoToken passes false,
// and CheckCodeOnline returns that code before any request is sent.
OnlineOutcome Dropped(const QString& message, bool log = true, const QString& caption = {}) {
    return {Step::Dropped, std::nullopt, caption, message, log};
}

// A red panel and no box, because the unit's fate is left to PlanForNoResult. Whether the text is
// bold and whether the log is written differ by path and code.
OnlineOutcome NoResult(const QString& text, bool bold, bool log) {
    return {Step::NoResult, PanelLook{text, "red", bold}, {}, {}, log};
}

// Results on the scan dialog path. The 1..20 range is tested before the switch, and none of the
// named codes in `result` falls inside it, so none of them can be taken for a refusal.
OnlineOutcome FromScanDialog(const OnlineCheck& check) {
    const int code = check.result;
    // 0 comes from a 200 answer that allows the sale, so nothing is logged.
    if (code == 0)
        return {Step::GoOn, PanelLook{"Проверка допустимости продажи ВЫПОЛНЕНА", "green"}, {}, {}, false};
    // A refusal verdict: the box lists the refusals one per line, and the failed exchange is
    // logged.
    if (code >= 1 && code <= 20)
        return {Step::Dropped, PanelLook{"ПРОДАЖА ЗАПРЕЩЕНА!", "red"}, "Продажа запрещена!!!",
                "Продажа этого экземпляра товара ЗАПРЕЩЕНА!\r\n\r\n" + check.verdict.refusals.join("\r\n"),
                true};
    switch (code) {
    case result::kEmergency:
        return Dropped("В ГИС МТ введен режим 'Аварийная ситуация'.\r\n"
                       "Повторите попытку и ,если ситуация не изменится, то,\r\n"
                       "в соответствии с Методическими рекомендациями от 08.02.2024,\r\n"
                       "требуется отключить режим проверки допустимости продажи.\r\n"
                       "(опция 'Проверять КМ по API ГИС МТ')\r\n\r\n"
                       "После отмены режима 'Аварийная ситуация' опцию необходимо ВКЛЮЧИТЬ!");
    case result::kBadRequest:
        return Dropped("Error 400: ошибка в запросе.\r\n\r\nСообщите о проблеме разработчику программы.");
    case result::kUnauthorised:
        return Dropped("Error 401:Ошибка авторизации на сервере Оператора ИСМ.\r\n"
                       "Проверьте токен и другие параметры подключения.");
    case result::kRequestError:
        return Dropped("Ошибка в запросе.\r\n" + QString::number(check.answer.status) + "  " +
                       check.answer.body +
                       "\r\n\r\nПроверьте настройки подключения к серверу Оператора ИСМ.");
    case result::kNoWorker:
        return Dropped("Сбой в работе программы:\r\n"
                       "не запустился поток проверки КМ по API Оператора ИСМ.\r\n\r\n"
                       "Перезапустите программу и продолжите работу.\r\n"
                       "Сообщите о проблеме разработчику программы.");
    case result::kNoFreeHost: // as no answer: the settings decide between refusal and the local module
        return NoResult("Нет свободных CDN-площадок", true, true);
    case result::kNoToken:
        return Dropped("Не задан токен для запроса КМ по API ЧЗ", false);
    // Among the no-result codes on this path, only kNoFreeHost writes the log. A time-out is the
    // one case shown without bold.
    case result::kNoAnswer:
        return NoResult("Онлайн-проверка:результат не получен", true, false);
    case result::kServerBusy:
        return NoResult("Допустимость продажи: результат НЕ получен", true, false);
    case result::kTimedOut:
        return NoResult("Допустимость продажи: результат НЕ получен", false, false);
    // Any other result lands here and gets the generic failure box, for instance a verdict above
    // 20.
    default:
        return Dropped("В программе произошел сбой: код ошибки " + QString::number(check.verdict.verdict) +
                       "\r\n\r\nПерезагрузите программу и продолжите работу.\r\n\r\n"
                       "Сообщите о проблеме разработчику программы.");
    }
}

// Results on the entry line path. The codes map to the same steps as on the scan dialog, but the
// texts are padded with spaces, and every no-result code is shown bold and logged.
OnlineOutcome FromEntryLine(const OnlineCheck& check) {
    const int code = check.result;
    if (code == 0)
        return {Step::GoOn, PanelLook{"Онлайн-проверка КМ: продажа РАЗРЕШЕНА", "green"}, {}, {}, false};
    if (code >= 1 && code <= 20)
        return {Step::Dropped, PanelLook{"ПРОДАЖА ЗАПРЕЩЕНА!", "red"}, "Продажа запрещена!!!",
                "Продажа этого экземпляра товара ЗАПРЕЩЕНА!     \r\n\r\n" +
                    check.verdict.refusals.join("\r\n") + "\r\n",
                true};
    switch (code) {
    case result::kNoAnswer:
        return NoResult("Онлайн-проверка:результат не получен", true, true);
    case result::kServerBusy:
    case result::kTimedOut:
        return NoResult("Онлайн-проверка КМ: результат НЕ получен", true, true);
    case result::kEmergency:
        return Dropped("В ГИС МТ введен режим 'Аварийная ситуация'.    \r\n"
                       "Повторите попытку и ,если ситуация не изменится, то,    \r\n"
                       "в соответствии с Методическими рекомендациями от 08.02.2024,    \r\n"
                       "требуется отключить режим проверки допустимости продажи.    \r\n"
                       " (опция 'Проверять КМ по API ГИС МТ') \r\n\r\n"
                       "После отмены режима 'Аварийная ситуация' опцию необходимо ВКЛЮЧИТЬ!    ");
    case result::kBadRequest:
        return Dropped(
            "Error 400: ошибка в запросе.   \r\n\r\nСообщите о проблеме разработчику программы.    ");
    case result::kUnauthorised:
        return Dropped("Error 401:Ошибка авторизации на сервере ГИС МТ.    \r\n"
                       "Проверьте токен и другие параметры подключения.    ");
    case result::kRequestError:
        return Dropped("Ошибка в запросе. \r\n" + QString::number(check.answer.status) + "  " +
                       check.answer.body + "\r\n\r\nПроверьте настройки подключения к серверу ГИС МТ.     ");
    case result::kNoWorker:
        return Dropped("Сбой в работе программы: \r\nне запустился поток 'Онлайн-проверка КМ в ГИС МТ'.    "
                       "\r\n\r\nПерезапустите программу и продолжите работу.\r\n"
                       "Сообщите о проблеме разработчику программы. ");
    case result::kNoFreeHost:
        return NoResult("Нет свободных CDN-площадок", true, true);
    case result::kNoToken:
        return Dropped(" Не задан токен для запроса КМ по API ЧЗ     ", false);
    default:
        return Dropped("В программе произошел сбой: код ошибки " + QString::number(check.verdict.verdict) +
                       "\r\n\r\nПерезагрузите программу и продолжите работу.    \r\n\r\n"
                       "Сообщите о проблеме разработчику программы.    ");
    }
}

} // namespace

// Blue while the request runs. RunOnlineCheck shows it before the blocking online call.
PanelLook CheckingPanel(CheckPath path) {
    return {path == CheckPath::ScanDialog ? "Выполняю проверку допустимости продажи"
                                          : "Выполняю онлайн-проверку кода маркировки",
            "blue"};
}

OnlineOutcome OutcomeOf(CheckPath path, const OnlineCheck& check) {
    return path == CheckPath::ScanDialog ? FromScanDialog(check) : FromEntryLine(check);
}

// Only mark types in the offline set get a second chance; any other type goes on with no
// requisite. For offline types the block-sale option takes precedence over the local module:
// offlineType true with blockSaleByLimitTime true gives Refuse, and with it false gives Offline.
NoResultPlan PlanForNoResult(CheckPath path, bool offlineType, bool blockSaleByLimitTime) {
    const bool dialog = path == CheckPath::ScanDialog;
    if (!offlineType)
        return {NoResultPlan::Step::GoOn, {}};
    if (blockSaleByLimitTime)
        return {NoResultPlan::Step::Refuse,
                dialog ? "Онлайн-проверка: результат НЕ получен.\r\nПродажа товара ЗАПРЕЩЕНА!"
                       : "Онлайн-проверка: результат НЕ получен.   \r\nПродажа товара ЗАПРЕЩЕНА!   "};
    return {NoResultPlan::Step::Offline,
            dialog
                ? "Онлайн-проверка: результат не получен.\r\n\r\nТребуется выполнить ОФЛАЙН-проверку."
                : "Онлайн-проверка: результат не получен.   \r\n\r\nТребуется выполнить ОФЛАЙН-проверку.   "};
}

} // namespace orkal::permissive
