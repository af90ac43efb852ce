/*
 * Checks a marking code against the local module over HTTP and turns each outcome into an exchange
 * number, cashier text and panel message. Check first rejects codes that are too short or lack the
 * expected identifiers, then cuts out the identification part and hands it to Exchange. Exchange
 * checks the connection settings, asks for the module's status and posts the code only when the
 * module is ready. Each failure returns its own number and fills result.text, while an unblocked
 * answer returns 0 with a requisite. Check maps that number to the panel colour and the allowed
 * flag.
 */
#include "net/OfflineCodeCheck.h"

#include "marking/EscapeMarkCode.h"
#include "net/HttpClient.h"
#include "net/HttpExchangeLog.h"
#include "shared/JsonReaders.h"

namespace orkal::net {

using shared::GetJsonValue;

namespace {

const QString kCannot = "Не могу выполнить офлайн-проверку КИ.";
const QString kImpossible = "Продажа товара НЕВОЗМОЖНА !";
const QString kInstalled = "Убедитесь, что ПО ''Локальный модуль ЧЗ'' установлено и работает";

// Joins with CR LF, the breaks used by the cashier texts.
QString Lines(const QStringList& lines) {
    return lines.join("\r\n");
}

QString Now(const char* format = "dd.MM.yyyy hh:mm:ss.zzz") {
    return QDateTime::currentDateTime().toString(QString::fromLatin1(format));
}

// Flattens an error or body to one line so it takes one line of the shown text.
QString OneLine(QString text) {
    return text.replace("\r\n", " ").replace('\n', ' ').replace('\r', ' ');
}

// "true"/"false" in any case, or a number (0 is false); nothing for anything else.
std::optional<bool> Boolean(const QString& text) {
    const QString t = text.trimmed();
    if (shared::IsTrueText(t))
        return true;
    if (t.compare("false", Qt::CaseInsensitive) == 0)
        return false;
    bool number = false;
    const double value = t.toDouble(&number);
    if (number)
        return value != 0;
    return std::nullopt;
}

} // namespace

// Base64 of the UTF-8 "login:password": login "u" and password "p" give "Basic dTpw".
QByteArray BasicAuthorization(const QString& login, const QString& password) {
    return "Basic " + (login + ":" + password).toUtf8().toBase64();
}

OfflineCodeCheck::OfflineCodeCheck(HttpClient& client, HttpExchangeLog& log, OfflinePanel panel)
    : m_client(client), m_log(log), m_panel(std::move(panel)) {}

// A 29-character code keeps its first 21 characters; any other keeps everything before the first
// group separator (character 29), or the whole code when there is none.
QString OfflineCodeCheck::IdentificationCode(const QString& formattedCode) {
    if (formattedCode.size() == 29)
        return formattedCode.left(21);
    const qsizetype separator = formattedCode.indexOf(QChar(29));
    return separator < 0 ? formattedCode : formattedCode.left(separator);
}

OfflineCheckResult OfflineCodeCheck::Check(const QString& code, const LocalModuleAccess& access) {
    OfflineCheckResult result;
    m_panel("Выполняю офлайн-проверку КМ", PanelColour::Blue);
    // Built before both format tests so that both log the same note.
    const HttpExchangeLog::Entry badFormat{
        QString(), Now() + "   Офлайн-проверка КМ " + code + ". Ошибка: некорректный формат КМ.", QString()};
    // A code shorter than 29 characters is rejected before any request.
    if (code.size() < 29) {
        result.exchange = -1;
        result.text = Lines({kCannot, "Некорректный формат КМ " + code, QString(), kImpossible});
        m_log.Add(badFormat);
        return result;
    }
    // A code longer than 29 characters must begin with "01" and carry "21" after the next 14
    // characters, at position 16; a 29-character code skips this test.
    if (code.size() != 29 && (code.mid(0, 2) != "01" || code.mid(16, 2) != "21")) {
        result.exchange = -1;
        result.text = Lines({kCannot, "Некорректный формат КМ " + code + ":",
                             "Отсутствуют необходимые идентификаторы применения.", QString(), kImpossible});
        m_log.Add(badFormat);
        m_panel("Офлайн-проверка:error", PanelColour::Red);
        return result;
    }
    // Exchange fills text, code and requisite in result, and its return value becomes
    // result.exchange.
    result.exchange = Exchange(IdentificationCode(code), access, result);
    switch (result.exchange) {
    case 0:
        m_panel("Офлайн-проверка: продажа РАЗРЕШЕНА", PanelColour::Green);
        result.allowed = true;
        break;
    case 1:
        m_panel("Офлайн-проверка: продажа ЗАПРЕЩЕНА", PanelColour::Red);
        break;
    // Module not ready: the panel keeps the blue message set at the start.
    case 4:
        break;
    default:
        m_panel("Офлайн-проверка: результат не получен", PanelColour::Red);
        break;
    }
    return result;
}

int OfflineCodeCheck::Exchange(const QString& identCode, const LocalModuleAccess& access,
                               OfflineCheckResult& result) {
    // Trimmed values are used both for the emptiness test and for the requests, so spaces around a
    // setting reach neither the URL nor the header.
    const QString host = access.host.trimmed(), login = access.login.trimmed(),
                  password = access.password.trimmed();
    if (host.isEmpty() || login.isEmpty() || password.isEmpty()) {
        QStringList lines{kCannot, "Некорректные параметры для соединения с ЛМ ЧЗ:"};
        QString note =
            Now() + "   Офлайн-проверка КИ невозможна: некорректные параметры для соединения с ЛМ ЧЗ. ";
        // Each empty setting is named in both the cashier text and the log note, so all missing
        // ones show at once.
        for (const auto& [value, name] : {std::pair{host, "Хост"}, {login, "Логин"}, {password, "Пароль"}}) {
            if (value.isEmpty()) {
                lines << QString::fromUtf8(name) + ": ??? ";
                note += " " + QString::fromUtf8(name) + ": ???";
            }
        }
        result.text = Lines(lines << QString() << kImpossible);
        m_log.Add({QString(), note, QString()});
        return 6;
    }

    HttpRequest request;
    request.headers = {{"User-Agent", "po orkal-m"},
                       {"Accept", "application/json"},
                       {"Content-Type", "application/json;charset=utf-8"},
                       {"Authorization", BasicAuthorization(login, password)}};

    // The same request object is reused for the code check, so both calls carry these headers.
    request.url = host + "/api/v2/status";
    const QString statusNote = Now() + "   Офлайн-проверка. Проверяю статус локального модуля ЧЗ. ";
    HttpResponse status = m_client.Send(request);
    // No answer at all returns 3 with the client's error; result.code stays 0 because status is 0
    // then.
    if (!status.Answered()) {
        result.code = status.status;
        result.text = Lines({kCannot, OneLine(status.error), kInstalled, QString(), kImpossible});
        m_log.Add({QString(), statusNote + " Ошибка выполнения запроса: " + status.error});
        return 3;
    }
    // An HTTP error status returns 7 with the module's body as the reason, and this path adds no
    // note of its own to the log.
    if (status.status >= 400) {
        result.code = status.status;
        result.text = Lines({kCannot, OneLine(QString::fromUtf8(status.body)), QString(), kImpossible});
        return 7;
    }
    const QString state = GetJsonValue("status", QString::fromUtf8(status.body));
    // Only "ready", in any case and with spaces ignored, lets the code be posted; anything else,
    // including a missing key, returns 4.
    if (state.trimmed().compare("ready", Qt::CaseInsensitive) != 0) {
        result.text = Lines({kCannot, "Текущий статус ''ЛМ ЧЗ '' - " + state, QString(), kImpossible});
        return 4;
    }

    request.method = "POST";
    request.url = host + "/api/v2/cis/outCheck";
    // The identification code goes through marking::EscapeMarkCode before it is put inside the
    // JSON string.
    request.body = "{\"cis_list\":[{\"cis\":\"" +
                   QByteArray::fromStdString(marking::EscapeMarkCode(identCode.toStdString())) + "\"}]}";
    const QString checkNote = Now("dd.MM.yyyy hh.mm.ss.zzz") + " офлайн-проверка " + request.url + "  " +
                              QString::fromUtf8(request.body);
    const HttpResponse check = m_client.Send(request);
    if (!check.Answered()) {
        result.code = check.status;
        result.text = Lines(
            {"Не могу выполнить офлайн-проверку.", OneLine(check.error), kInstalled, QString(), kImpossible});
        m_log.Add({QString(), checkNote + " Ошибка выполнения запроса: " + check.error});
        return 3;
    }
    if (check.status >= 400) {
        result.code = check.status;
        result.text = Lines({kCannot, OneLine(QString::fromUtf8(check.body)), QString(), kImpossible});
        return 7;
    }
    // Any status below 400 other than 200 is also reported as a module error.
    if (check.status != 200) {
        result.text = Lines({"Не могу выполнить офлайн-проверку.",
                             "Локальный модуль ЧЗ вернул ошибку " + QString::number(check.status), QString(),
                             kImpossible});
        return 7;
    }
    const QString body = QString::fromUtf8(check.body);
    // isBlocked must be readable by Boolean; an absent or odd value returns 2 instead of allowing
    // the sale.
    const std::optional<bool> blocked = Boolean(GetJsonValue("isBlocked", body));
    if (!blocked) {
        result.text = Lines({kCannot, "Некорректное значение ключа 'isBlocked' в ответе от ''ЛМ ЧЗ''.",
                             QString(), kImpossible});
        return 2;
    }
    if (*blocked) {
        result.text = Lines({"Результат офлайн-проверки:",
                             "КИ " + GetJsonValue("cis", body) + " заблокирован по решению ОГВ.", QString(),
                             kImpossible});
        return 1;
    }
    // The requisite is built only when the answer names a request id; otherwise the sale is still
    // allowed, without one.
    if (const QString reqId = GetJsonValue("reqId", body); !reqId.trimmed().isEmpty())
        result.requisite = "UUID=" + reqId + "&Time=" + GetJsonValue("reqTimestamp", body) +
                           "&Inst=" + GetJsonValue("inst", body) + "&Ver=" + GetJsonValue("version", body);
    return 0;
}

} // namespace orkal::net
