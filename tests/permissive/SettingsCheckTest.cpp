// The settings dialog's check of the marking API settings against the simulator.
#include "permissive/SettingsCheck.h"

#include "PermissiveFixture.h"
#include "net/HttpClient.h"

using namespace orkal;
using namespace orkal::testing;
using permissive::CheckCdnSettings;

class SettingsCheck : public PermissiveFixture {};

TEST_F(SettingsCheck, ListsTheHostsWithTheirTimesOrSaysWhatWentWrong) {
    Start({});
    net::HttpClient client;
    const QString host = options.host, url = options.url;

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

    const auto unauthorised = CheckCdnSettings(client, host, url, "wrong", 1500);
    EXPECT_FALSE(unauthorised.ok);
    EXPECT_EQ(unauthorised.text,
              "Ошибка авторизации.\r\nПроверьте настройки подключения и повторите попытку.");

    const auto wrongPath = CheckCdnSettings(client, host, "/api/v3", "test-token", 1500);
    EXPECT_FALSE(wrongPath.ok);
    EXPECT_EQ(wrongPath.text,
              "Список CDN-площадок НЕ получен.\r\nПроверьте настройки подключения (хост ЧЗ, url api).");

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
        sim.Stop();
        Start({{"faults", {c.fault}}});
        net::HttpClient client;
        const auto report = CheckCdnSettings(client, options.host, options.url, "test-token", 1500);
        EXPECT_FALSE(report.ok);
        EXPECT_EQ(report.text, c.text);
    }
}
