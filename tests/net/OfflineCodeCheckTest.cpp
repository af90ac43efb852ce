// The offline check against a local module served by a real HTTP server on a loopback port.
#include "net/OfflineCodeCheck.h"

#include "net/HttpClient.h"
#include "net/HttpExchangeLog.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <thread>

using namespace orkal;
using net::OfflineCodeCheck;
using net::PanelColour;

namespace {

// A code with a group separator, character 29, before its tail; the check sends only what comes
// before the separator.
const QString kMilk = QString("0104610053149777215d/wuU") + QChar(29) + "93dGVz";
// Twenty-nine characters with no separator at all; the check sends only its first 21.
const QString kTobaccoPack = "04601653035829H;dV)bFABVUdGVz";

// A local module: its status, and its verdict on every code it is asked about.
class LocalModule {
public:
    std::string status = R"({"status":"ready","version":"1.2"})";
    int statusCode = 200;
    // %CIS% marks where the code goes in the answer; the route replaces its first occurrence,
    // which is 5 characters long, with echo.
    std::string verdict =
        R"({"cis":"%CIS%","isBlocked":false,"reqId":"r-7","reqTimestamp":1773404760587,"inst":"i-3","version":"1.2"})";
    int checkCode = 200;

    // The port is bound before the thread starts, so Host is valid as soon as construction ends,
    // and any request made before the thread accepts waits in the backlog.
    LocalModule() {
        m_server.Get("/api/v2/status", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.status = statusCode;
            res.set_content(status, "application/json");
        });
        m_server.Post("/api/v2/cis/outCheck", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.status = checkCode;
            std::string body = verdict;
            const auto at = body.find("%CIS%");
            if (at != std::string::npos)
                body.replace(at, 5, "echo");
            res.set_content(body, "application/json");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // A stop before the thread runs its loop would be lost and the loop would never end.
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~LocalModule() {
        m_server.stop();
        m_thread.join();
    }
    QString Host() const { return QString("http://127.0.0.1:%1").arg(m_port); }
    // Returns a copy taken under the lock, because the server thread appends from its handlers
    // while the test reads.
    std::vector<httplib::Request> Requests() {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    void Record(const httplib::Request& req) {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(req);
    }
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<httplib::Request> m_requests;
};

class OfflineCheck : public ::testing::Test {
protected:
    // Each call builds a fresh OfflineCodeCheck on the shared client and log. Its panel callback
    // appends every message in order, tagged with its colour, so a test can compare the whole
    // sequence or only the last line.
    net::OfflineCheckResult Check(const QString& code) {
        OfflineCodeCheck check(client, log, [this](const QString& text, PanelColour colour) {
            panel << text + (colour == PanelColour::Green ? " [green]"
                             : colour == PanelColour::Red ? " [red]"
                                                          : "");
        });
        return check.Check(code, access);
    }

    // Declared before access, so it is constructed first and already has its port when access is
    // initialised from its Host.
    LocalModule module;
    net::HttpExchangeLog log;
    net::HttpClient client;
    net::LocalModuleAccess access{module.Host(), "admin", "s3cret"};
    QStringList panel;
};

TEST_F(OfflineCheck, AnUnblockedCodeIsSoldWithTheModulesRequisite) {
    const auto r = Check(kMilk);
    EXPECT_TRUE(r.allowed);
    EXPECT_EQ(r.exchange, 0);
    // The requisite joins reqId, reqTimestamp, inst and version from the answer, in that order,
    // under the names UUID, Time, Inst and Ver.
    EXPECT_EQ(r.requisite, "UUID=r-7&Time=1773404760587&Inst=i-3&Ver=1.2");
    EXPECT_EQ(panel,
              QStringList({"Выполняю офлайн-проверку КМ", "Офлайн-проверка: продажа РАЗРЕШЕНА [green]"}));
    const auto requests = module.Requests();
    // One status request, then one check request. The check's body carries the code with its slash
    // escaped as \/ in the JSON.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].get_header_value("Authorization"), "Basic YWRtaW46czNjcmV0");
    EXPECT_EQ(requests[1].get_header_value("User-Agent"), "po orkal-m");
    // Only the identification part, before the group separator, is sent.
    EXPECT_EQ(requests[1].body, R"({"cis_list":[{"cis":"0104610053149777215d\/wuU"}]})");

    // A tobacco pack sends its first 21 characters.
    Check(kTobaccoPack);
    // Twenty-one characters of the pack code, with no separator to cut at.
    EXPECT_EQ(module.Requests().back().body, R"({"cis_list":[{"cis":"04601653035829H;dV)bF"}]})");
}

TEST_F(OfflineCheck, VerdictsAndFailuresOfTheModule) {
    const QString impossible = "\r\n\r\nПродажа товара НЕВОЗМОЖНА !";
    const struct {
        const char* name;
        std::string status;
        int statusCode;
        std::string verdict;
        int checkCode;
        int exchange;
        QString text;
        QString lastPanel;
    } cases[] = {
        {"blocked", R"({"status":"READY"})", 200, R"({"cis":"X1","isBlocked":true})", 200, 1,
         "Результат офлайн-проверки:\r\nКИ X1 заблокирован по решению ОГВ." + impossible,
         "Офлайн-проверка: продажа ЗАПРЕЩЕНА [red]"},
        {"blocked as a number", R"({"status":"ready"})", 200, R"({"cis":"X1","isBlocked":1})", 200, 1,
         "Результат офлайн-проверки:\r\nКИ X1 заблокирован по решению ОГВ." + impossible,
         "Офлайн-проверка: продажа ЗАПРЕЩЕНА [red]"},
        {"zero is not blocked", R"({"status":"ready"})", 200, R"({"isBlocked":0,"reqId":"r-9"})", 200, 0, "",
         "Офлайн-проверка: продажа РАЗРЕШЕНА [green]"},
        {"a word is no answer", R"({"status":"ready"})", 200, R"({"isBlocked":"yes"})", 200, 2,
         "Не могу выполнить офлайн-проверку КИ.\r\nНекорректное значение ключа 'isBlocked' в ответе от ''ЛМ "
         "ЧЗ''." +
             impossible,
         "Офлайн-проверка: результат не получен [red]"},
        {"not ready", R"({"status":"initialization"})", 200, "", 200, 4,
         "Не могу выполнить офлайн-проверку КИ.\r\nТекущий статус ''ЛМ ЧЗ '' - initialization" + impossible,
         "Выполняю офлайн-проверку КМ"},
        {"status refused", "{\"error\":\"bad\ncredentials\"}", 401, "", 200, 7,
         "Не могу выполнить офлайн-проверку КИ.\r\n{\"error\":\"bad credentials\"}" + impossible,
         "Офлайн-проверка: результат не получен [red]"},
        {"check failed", R"({"status":"ready"})", 200, R"({"error":"internal"})", 500, 7,
         "Не могу выполнить офлайн-проверку КИ.\r\n{\"error\":\"internal\"}" + impossible,
         "Офлайн-проверка: результат не получен [red]"},
        {"check answered otherwise", R"({"status":"ready"})", 200, "{}", 202, 7,
         "Не могу выполнить офлайн-проверку.\r\nЛокальный модуль ЧЗ вернул ошибку 202" + impossible,
         "Офлайн-проверка: результат не получен [red]"},
    };
    // Each case reconfigures the same module before checking. The sale is allowed exactly when
    // exchange is 0, and only then is there a requisite. The status is matched regardless of
    // letter case. isBlocked accepts 1 and 0 but not a word. A status that is not ready leaves the
    // starting message last on the panel. A newline in an error body becomes a space in the text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        module.status = c.status;
        module.statusCode = c.statusCode;
        module.verdict = c.verdict;
        module.checkCode = c.checkCode;
        panel.clear();
        const auto r = Check(kMilk);
        EXPECT_EQ(r.exchange, c.exchange);
        EXPECT_EQ(r.allowed, c.exchange == 0);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(panel.last(), c.lastPanel);
        EXPECT_EQ(r.requisite.isEmpty(), c.exchange != 0);
    }

    // An allowed sale whose answer names no request has no requisite to put in the receipt.
    module.status = R"({"status":"ready"})";
    module.statusCode = 200;
    module.verdict = R"({"isBlocked":false})";
    module.checkCode = 200;
    // The verdict has no reqId, reqTimestamp, inst or version, yet it still allows the sale.
    const auto unnamed = Check(kMilk);
    EXPECT_TRUE(unnamed.allowed);
    EXPECT_TRUE(unnamed.requisite.isEmpty()) << unnamed.requisite.toStdString();
}

TEST_F(OfflineCheck, NothingIsAskedWithoutSettingsOrWithABadCode) {
    // A password made only of blanks counts as missing. That gives exchange 6, a single log entry
    // whose second line names the field, and no request.
    access.password = "  ";
    auto r = Check(kMilk);
    EXPECT_EQ(r.exchange, 6);
    EXPECT_EQ(r.text,
              "Не могу выполнить офлайн-проверку КИ.\r\nНекорректные параметры для соединения с ЛМ ЧЗ:\r\n"
              "Пароль: ??? \r\n\r\nПродажа товара НЕВОЗМОЖНА !");
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_TRUE(log.Entries()[0][1].endsWith("ЛМ ЧЗ.  Пароль: ???"));

    access.password = "s3cret";
    // Sixteen characters give exchange -1 for the format, and so does a 31-character string that
    // lacks the identifiers the check needs.
    r = Check("0104610053149777");
    EXPECT_EQ(r.exchange, -1);
    EXPECT_EQ(r.text,
              "Не могу выполнить офлайн-проверку КИ.\r\nНекорректный формат КМ 0104610053149777\r\n\r\n"
              "Продажа товара НЕВОЗМОЖНА !");
    r = Check(QString(31, 'A'));
    EXPECT_EQ(r.exchange, -1);
    EXPECT_TRUE(r.text.contains("Отсутствуют необходимые идентификаторы применения."));
    EXPECT_EQ(panel.last(), "Офлайн-проверка:error [red]");
    // Neither the settings error nor the format errors reach the module.
    EXPECT_TRUE(module.Requests().empty());
}

TEST_F(OfflineCheck, AModuleThatIsNotThereIsNoAnswerAndANoteInTheLog) {
    // Port 1 refuses the connection, so the status request gets no answer at all. That is exchange
    // 3, and the last log entry records the failed request.
    access.host = "http://127.0.0.1:1";
    const auto r = Check(kMilk);
    EXPECT_EQ(r.exchange, 3);
    EXPECT_TRUE(r.text.startsWith("Не могу выполнить офлайн-проверку КИ.\r\n"));
    EXPECT_TRUE(r.text.contains("Убедитесь, что ПО ''Локальный модуль ЧЗ'' установлено и работает"));
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_TRUE(log.Entries().back()[1].contains(
        "Проверяю статус локального модуля ЧЗ.  Ошибка выполнения запроса: "));
}

} // namespace
