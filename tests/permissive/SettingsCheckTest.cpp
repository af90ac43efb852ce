// The settings dialog's check of the marking API settings against the simulator.
#include "permissive/SettingsCheck.h"

#include "PermissiveFixture.h"
#include "net/HttpClient.h"
#include "net/OfflineCodeCheck.h"
#include "permissive/CdnRefresh.h"

#include <QElapsedTimer>

using namespace orkal;
using namespace orkal::testing;
using permissive::CheckCdnSettings;

// Uses the fixture to start the simulator and read its settings; these checks are called with a
// client and values directly, not through the service.
class SettingsCheck : public PermissiveFixture {};

TEST_F(SettingsCheck, ListsTheHostsWithTheirTimesOrSaysWhatWentWrong) {
    Start({});
    net::HttpClient client;
    const QString host = options.host, url = options.url;

    // Lists the simulator's three hosts with their delays. cdn02, with 20, is listed second, so
    // the list is not sorted by delay.
    const auto listed = CheckCdnSettings(client, host, url, "test-token", 1500);
    EXPECT_TRUE(listed.ok);
    EXPECT_EQ(listed.text, "Информация по CDN-площадкам.\r\n"
                           "1.  " +
                               host +
                               "/cdn01   Delay:  40\r\n"
                               "2.  " +
                               host +
                               "/cdn02   Delay:  20\r\n"
                               "3.  " +
                               host + "/cdn03   Delay:  30");

    // A wrong token gives the authorisation message.
    const auto unauthorised = CheckCdnSettings(client, host, url, "wrong", 1500);
    EXPECT_FALSE(unauthorised.ok);
    EXPECT_EQ(unauthorised.text,
              "Ошибка авторизации.\r\nПроверьте настройки подключения и повторите попытку.");

    // A wrong API path gives the message that the host list was not received, naming the host and
    // url settings.
    const auto wrongPath = CheckCdnSettings(client, host, "/api/v3", "test-token", 1500);
    EXPECT_FALSE(wrongPath.ok);
    EXPECT_EQ(wrongPath.text,
              "Список CDN-площадок НЕ получен.\r\nПроверьте настройки подключения (хост ЧЗ, url api).");

    // Nothing listens on loopback port 1, so the connection fails. Only the text's start and end
    // are fixed, since the middle carries the transport's own error.
    const auto unreachable = CheckCdnSettings(client, "http://127.0.0.1:1", url, "test-token", 1500);
    EXPECT_FALSE(unreachable.ok);
    EXPECT_TRUE(unreachable.text.startsWith(
        "При запросе на получение списка доступных CDN-площадок\r\nпроизошла ошибка:\r\n"))
        << unreachable.text.toStdString();
    EXPECT_TRUE(unreachable.text.endsWith(
        "Проверьте настройки соединения, наличие интернета\r\nи повторите попытку."));
    EXPECT_TRUE(db.Rows("SELECT CDN_NAME FROM CDN_AREAS").isEmpty()) << "the check stores no hosts";
}

TEST_F(SettingsCheck, ServerTroubleAndAFailedHealthCheckAreReported) {
    struct Case {
        json fault;
        QString text;
    } const cases[] = {
        {{{"endpoint", "cdn/info"}, {"status", 503}},
         "Похоже, проблемы на стороне сервера.\r\nПовторите попытку через некоторое время."},
        {{{"endpoint", "cdn/health/check"}, {"host", "/cdn02"}, {"action", "close"}},
         "При запросе состояния CDN-площадок произошла ошибка.\r\nПовторите попытку.\r\n"
         "Возможно, проблемы на стороне сервера."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault.dump());
        // Stopped first so that Start brings up a simulator with only this case's fault.
        sim.Stop();
        Start({{"faults", {c.fault}}});
        net::HttpClient client;
        const auto report = CheckCdnSettings(client, options.host, options.url, "test-token", 1500);
        EXPECT_FALSE(report.ok);
        EXPECT_EQ(report.text, c.text);
    }
}

TEST_F(SettingsCheck, TheLocalModuleTellsItsVersionStateAndLastSynchronisation) {
    // 2026-03-01 12:34:56.789 UTC
    Start({{"localModule", {{"version", "2.1.7"}, {"lastSync", 1772368496789LL}}}});
    net::HttpClient client;
    // The login's surrounding spaces do not stop the check from succeeding.
    const net::LocalModuleAccess access{options.lmHost, " admin ", "admin"};
    const auto ready = permissive::CheckLocalModuleSettings(client, access);
    EXPECT_TRUE(ready.ok);
    EXPECT_EQ(ready.text, "Версия ПО 'Локальный модуль':  2.1.7\r\nСтатус:    ready\r\n"
                          "Время последней синхронизации(UTM):   01.03.2026  12:34:56");
    // The last request is the module's status call, which must carry the User-Agent "orkal".
    const json status = Requests().back();
    EXPECT_EQ(status.value("path", ""), "/api/v2/status");
    EXPECT_EQ(status["headers"].value("User-Agent", ""), "orkal") << status.dump();

    client.Disconnect(); // the simulator then stops without waiting out the kept connection
    sim.Stop();
    // An empty version is shown as "unknown", and a module that is still initialising is reported
    // as ok, with no synchronisation line.
    Start({{"localModule", {{"status", "initialization"}, {"version", ""}}}});
    const auto starting = permissive::CheckLocalModuleSettings(client, {options.lmHost, "admin", "admin"});
    EXPECT_TRUE(starting.ok);
    EXPECT_EQ(starting.text, "Версия ПО 'Локальный модуль':  unknown\r\nСтатус:    initialization");

    // A wrong password yields the HTTP code, error code and description lines.
    const auto refused =
        permissive::CheckLocalModuleSettings(client, {options.lmHost, "admin", "wrong password"});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, "Ошибка при выполнении запроса.\r\n\r\nHTTP-код:  401\r\nКод ошибки:  401\r\n"
                            "Описание:  unauthorized");
}

TEST_F(SettingsCheck, ALocalModuleThatNeverAnswersEndsWithinTheBudget) {
    // Delays the status answer by 8 s, well beyond the 1.5 s budget passed below.
    Start({{"faults", {{{"endpoint", "lm/status"}, {"action", "delay"}, {"delayMs", 8000}}}}});
    net::HttpClient client;
    QElapsedTimer timer;
    timer.start();
    const auto silent =
        permissive::CheckLocalModuleSettings(client, {options.lmHost, "admin", "admin"}, 1500);
    EXPECT_LT(timer.elapsed(), 10000) << "the check waits no longer than its budget and a little";
    EXPECT_FALSE(silent.ok);
    EXPECT_TRUE(
        silent.text.startsWith("Ошибка при выполнении запроса.\r\n"
                               "Убедитесь, что программа 'Локальный модуль' установлена и работает,\r\n"
                               "проверьте введенные данные и повторите попытку.\r\nКод ошибки:  0\r\n"))
        << silent.text.toStdString();
    // More than 160 characters means the failure's own text follows the fixed prefix.
    EXPECT_GT(silent.text.size(), 160) << "the failure's own words follow";
}

TEST_F(SettingsCheck, TheTokenGoesToNoPlainHttpHostButThisMachine) {
    Start({});
    net::HttpClient client;
    const auto remote = CheckCdnSettings(client, "http://192.0.2.1:8080", options.url, "test-token", 1500);
    EXPECT_FALSE(remote.ok);
    EXPECT_TRUE(remote.text.contains("https://")) << remote.text.toStdString();
    EXPECT_TRUE(Requests().empty()) << "nothing was sent anywhere";

    // The directory may list a host that would get the token in the clear: it is left out.
    EXPECT_EQ(permissive::DirectoryHosts(R"({"hosts":[{"host":"http://cdn.example.ru"},{"host":"https://a"},)"
                                         R"({"host":"http://localhost:8780"}]})"),
              (QStringList{"https://a", "http://localhost:8780"}));
}
