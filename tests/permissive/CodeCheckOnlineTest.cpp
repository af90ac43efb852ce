// The online check of one code against the marking API simulator: hosts, verdicts, retries, the
// budget, faults of the answer and of the connection.
#include "PermissiveFixture.h"
#include "net/HttpExchangeLog.h"
#include "permissive/CdnRefresh.h"

#include <QElapsedTimer>
#include <QProcess>

using namespace orkal;
using namespace orkal::testing;
using permissive::OnlineCheck;
namespace result = permissive::result;

namespace {

using json = nlohmann::json;

// The first host answers its health check slowest and the second fastest.
json HostOrder() {
    // With no delay of its own, /cdn02 answers first, so the ranking these tests expect is /cdn02,
    // /cdn03, /cdn01.
    return json::array(
        {{{"endpoint", "cdn/health/check"}, {"host", "/cdn01"}, {"action", "delay"}, {"delayMs", 150}},
         {{"endpoint", "cdn/health/check"}, {"host", "/cdn03"}, {"action", "delay"}, {"delayMs", 60}}});
}

// Appends the given faults after the host order, so every test using it keeps the same ranking,
// and wraps them under the faults key in the form Start takes.
json WithFaults(json faults) {
    json all = HostOrder();
    for (json& f : faults)
        all.push_back(f);
    return {{"faults", all}};
}

// Joins every entry's lines into one text, so a test can search for a note wherever it landed.
QString LogText(net::HttpExchangeLog& log) {
    QStringList lines;
    for (const auto& entry : log.Entries())
        lines << entry;
    return lines.join('\n');
}

const net::CheckedUnit kShoes{5, 0, "89.90"}; // mark type 5: shoes

} // namespace

class CodeCheckOnline : public PermissiveFixture {};

TEST_F(CodeCheckOnline, TheRefreshedListIsUsedAtOnceAndTheFastestHostAnswers) {
    // The refresh ranks hosts by how fast their health checks answer, so the rows sorted by
    // CDN_DELAY_EX and the current host both put /cdn02 first.
    Start(WithFaults(json::array()));
    Refresh();
    EXPECT_EQ(service->LastRefresh().code, 0) << service->LastRefresh().text.toStdString();
    EXPECT_EQ(service->CurrentHost(), options.host + "/cdn02");
    EXPECT_EQ(
        db.Rows("SELECT CDN_NAME, CDN_DELAY FROM CDN_AREAS ORDER BY CDN_DELAY_EX"),
        (QStringList{options.host + "/cdn02|20", options.host + "/cdn03|30", options.host + "/cdn01|40"}));

    const OnlineCheck check = service->CheckCodeOnline(CodeOf("04600000000097"), kShoes);
    EXPECT_EQ(check.result, 0);
    EXPECT_TRUE(check.verdict.requisite.startsWith("UUID=")) << check.verdict.requisite.toStdString();
    // Unlike the offline check, this requisite carries only the request id and its time stamp.
    EXPECT_EQ(check.verdict.requisite, "UUID=" + check.verdict.reqId + "&Time=" + check.verdict.reqTimestamp);
    EXPECT_FALSE(check.verdict.reqId.isEmpty());
    const auto requests = CodeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(HostOf(requests[0]), "/cdn02");
    EXPECT_EQ(requests[0]["auth"], "ok");
    // The whole code goes out, group separator and tail included.
    EXPECT_EQ(json::parse(requests[0]["body"].get<std::string>())["codes"][0],
              "0104600000000097215abcdefghijk\x1d"
              "93dGVz");

    // A fresh list is kept on the next start: no second directory request.
    const auto directoryRequests = [this] {
        int n = 0;
        for (const json& r : Requests())
            n += r.value("path", "").ends_with("/cdn/info");
        return n;
    };
    // Counts requests whose path ends in /cdn/info, the directory of hosts, before and after a
    // second refresh.
    const int before = directoryRequests();
    // The list stored by the first refresh is recent, so it is reused: no directory request, and
    // the current host stays /cdn02.
    Refresh();
    EXPECT_EQ(directoryRequests(), before);
    EXPECT_EQ(service->CurrentHost(), options.host + "/cdn02");
}

TEST_F(CodeCheckOnline, EachRuleOfTheVerdictRefusesWithItsText) {
    json rules = json::array({
        {{"gtin", "04600000000011"}, {"found", false}},
        {{"gtin", "04600000000028"}, {"utilised", false}},
        {{"gtin", "04600000000035"}, {"verified", false}},
        {{"gtin", "04600000000042"}, {"sold", true}},
        {{"gtin", "04600000000059"}, {"isBlocked", true}, {"ogvs", {"FNS"}}},
        {{"gtin", "04600000000066"}, {"realizable", false}},
        {{"gtin", "04600000000073"}, {"realizable", false}, {"grayZone", true}},
        {{"gtin", "04600000000080"}, {"smp", 11000}},
        {{"gtin", "04600000000103"}, {"mrp", 50000}},
        {{"gtin", "04600000000110"}, {"expireDate", "2024-01-31T10:00:00.000Z"}},
    });
    // Every code is valid by default; each rule picks one GTIN and overrides one or two fields of
    // its answer.
    Start({{"codes",
            {{"default", {{"found", true}, {"utilised", true}, {"verified", true}, {"realizable", true}}},
             {"rules", rules}}}});
    Refresh();
    struct Case {
        const char* gtin;
        net::CheckedUnit unit;
        int verdict;
        QString refusal;
    } const cases[] = {
        {"04600000000011", kShoes, 1, "КМ не найден в БД ГИС МТ."},
        {"04600000000028", kShoes, 3, "КМ эмитирован, но нет информации о его нанесении."},
        {"04600000000035", kShoes, 4, "Не пройдена криптографическая проверка КМ."},
        {"04600000000042", kShoes, 5, "Код идентификации выведен из оборота."},
        {"04600000000059", kShoes, 6, "Продажа заблокирована по решению ОГВ: \"FNS\""},
        {"04600000000066", kShoes, 7, "Отсутствует информация о вводе КМ в оборот."},
        {"04600000000066", {4, 1, "150.00"}, 7, "Отсутствует информация о вводе КМ в оборот."},
        {"04600000000073", {4, 1, "150.00"}, 0, ""}, // tobacco in the grey zone
        {"04600000000073", kShoes, 7, "Отсутствует информация о вводе КМ в оборот."},
        {"04600000000080",
         {4, 10, "1000.00"},
         9,
         "Недопустимая цена продажи.\r\nЦена товара из марки меньше\r\nдопустимой минимальной цены."},
        {"04600000000080", {4, 10, "1200.00"}, 0, ""},
        {"04600000000103",
         {16, 0, "400.00"},
         9,
         "Недопустимая цена продажи.\r\nЦена товара меньше допустимой минимальной цены."},
        {"04600000000103", {16, 0, "500.00"}, 0, ""},
        {"04600000000110", {13, 0, "50.00"}, 10, "Истек срок годности товара."},
        {"04600000000110", kShoes, 0, ""}, // shoes have no checked shelf life
        {"04600000000097", kShoes, 0, ""},
    };
    // The same GTIN can give different results for different units. A grey-zone code is refused
    // for shoes but passes as type 4. smp 11000 refuses 1000.00 and passes 1200.00. mrp 50000
    // refuses 400.00 and passes 500.00. A past expiry date refuses type 13 but not shoes.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gtin) + " as type " + std::to_string(c.unit.markType));
        const OnlineCheck check = service->CheckCodeOnline(CodeOf(c.gtin), c.unit);
        EXPECT_EQ(check.result, c.verdict);
        EXPECT_EQ(check.verdict.refusals.join("|"), c.refusal);
        // A requisite exists only for verdict 0, so no refused code yields one.
        EXPECT_EQ(check.verdict.requisite.isEmpty(), c.verdict != 0);
    }
}

TEST_F(CodeCheckOnline, TwoTooManyRequestsSwitchToTheNextHostAndBlockTheFirst) {
    // Every check sent to /cdn02 answers 429; the other hosts answer normally.
    Start(WithFaults({{{"endpoint", "codes/check"}, {"host", "/cdn02"}, {"status", 429}}}));
    Refresh();
    ASSERT_EQ(service->CurrentHost(), options.host + "/cdn02");
    const OnlineCheck check = service->CheckCodeOnline(CodeOf("04600000000097"), kShoes);
    EXPECT_EQ(check.result, 0);
    std::vector<std::string> hosts;
    for (const json& r : CodeRequests())
        hosts.push_back(HostOf(r));
    // Two 429s on the same host come before the switch, hence two requests to /cdn02 and then one
    // to /cdn03, the next in the ranking.
    EXPECT_EQ(hosts, (std::vector<std::string>{"/cdn02", "/cdn02", "/cdn03"}));
    EXPECT_EQ(service->CurrentHost(), options.host + "/cdn03");
    EXPECT_EQ(db.Rows("SELECT CDN_NAME FROM CDN_AREAS WHERE CDN_BLOCKED = 1"),
              QStringList{options.host + "/cdn02"});
    EXPECT_TRUE(LogText(service->Log()).contains("  Переключение на другую CDN-площадку"));

    // Every host refusing: all are blocked and the check ends without a free host.
    EXPECT_EQ(service->NextCdnHost(service->CurrentHost()), options.host + "/cdn01");
    EXPECT_EQ(service->NextCdnHost(service->CurrentHost()), "");
    EXPECT_EQ(service->CheckCodeOnline(CodeOf("04600000000097"), kShoes).result, result::kNoFreeHost);
}

TEST_F(CodeCheckOnline, ServerErrorsRetryOnceThenSwitchUnlessTheServerSaysItIsBusy) {
    struct Case {
        const char* name;
        json fault;
        int result;
        std::vector<std::string> hosts;
    } const cases[] = {
        {"code 5000 twice: no result, the host is kept",
         {{"endpoint", "codes/check"}, {"status", 500}, {"body", {{"code", 5000}, {"description", "busy"}}}},
         result::kServerBusy,
         {"/cdn02", "/cdn02"}},
        {"code 5000 once, then an answer",
         {{"endpoint", "codes/check"}, {"status", 503}, {"body", {{"code", 5000}}}, {"times", 1}},
         0,
         {"/cdn02", "/cdn02"}},
        {"another server error twice: the next host",
         {{"endpoint", "codes/check"}, {"host", "/cdn02"}, {"status", 502}, {"body", "bad gateway"}},
         0,
         {"/cdn02", "/cdn02", "/cdn03"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stopping the simulator and deleting CDN_UPDATE makes the next refresh fetch a new list;
        // a recent stored list would otherwise be reused, as the first test shows.
        sim.Stop();
        db.Exec("DELETE FROM CDN_UPDATE");
        Start(WithFaults({c.fault}));
        Refresh();
        // Code 5000 in a server error's body is retried on the same host and, when it repeats,
        // gives kServerBusy without switching. times 1 limits the fault to the first answer. Any
        // other server error, retried once, moves on to /cdn03.
        EXPECT_EQ(service->CheckCodeOnline(CodeOf("04600000000097"), kShoes).result, c.result);
        std::vector<std::string> hosts;
        for (const json& r : CodeRequests())
            hosts.push_back(HostOf(r));
        EXPECT_EQ(hosts, c.hosts);
    }
}

TEST_F(CodeCheckOnline, AnswersThatEndTheCheck) {
    struct Case {
        int status;
        json body;
        int result;
        const char* note; // what the log keeps of it
    } const cases[] = {
        {203, {{"code", 203}}, result::kEmergency, ""},
        {400, {{"code", 400}}, result::kBadRequest, "  Ошибка в запросе "},
        {404, "no such path", result::kRequestError, ""},
        {451, {{"code", 451}}, result::kRequestError, ""},
        {302, "moved", result::kNoAnswer, ""},
    };
    // None of these statuses is retried. Each ends the check after a single request with its own
    // result, and the answer's status stays on the check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        sim.Stop();
        db.Exec("DELETE FROM CDN_UPDATE");
        Start(WithFaults({{{"endpoint", "codes/check"}, {"status", c.status}, {"body", c.body}}}));
        Refresh();
        const OnlineCheck check = service->CheckCodeOnline(CodeOf("04600000000097"), kShoes);
        EXPECT_EQ(check.result, c.result);
        EXPECT_EQ(check.answer.status, c.status);
        EXPECT_EQ(CodeRequests().size(), 1u) << "no retry";
        if (*c.note) {
            EXPECT_TRUE(LogText(service->Log()).contains(c.note)) << LogText(service->Log()).toStdString();
        }
        // For a request error the body is kept exactly as the server sent it: the raw text for a
        // string, the serialised JSON otherwise.
        if (c.result == result::kRequestError) {
            EXPECT_EQ(check.answer.body.toStdString(),
                      c.body.is_string() ? c.body.get<std::string>() : c.body.dump());
        }
    }
}

TEST_F(CodeCheckOnline, ARejectedTokenIsUnauthorisedAndAnEmptyOneSendsNothing) {
    Start({});
    Refresh();
    ASSERT_FALSE(service->CurrentHost().isEmpty());
    options.token = "wrong-token";
    // The new token only takes effect through SetOptions.
    service->SetOptions(options);
    const OnlineCheck refused = service->CheckCodeOnline(CodeOf("04600000000097"), kShoes);
    EXPECT_EQ(refused.result, result::kUnauthorised);
    EXPECT_TRUE(LogText(service->Log()).contains("  Ошибка авторизации"));
    ASSERT_EQ(CodeRequests().size(), 1u);
    // The simulator received the request and rejected its token, so there is exactly one request.
    EXPECT_EQ(CodeRequests()[0]["auth"], "refused");

    options.token = "   ";
    service->SetOptions(options);
    // A token made only of blanks counts as empty and gives kNoToken, with nothing sent.
    EXPECT_EQ(service->CheckCodeOnline(CodeOf("04600000000097"), kShoes).result, result::kNoToken);
    EXPECT_EQ(CodeRequests().size(), 1u) << "an empty token never sends a request";
}

TEST_F(CodeCheckOnline, TheBudgetCoversEveryAttemptAndASlowAnswerIsAbandoned) {
    // Each 429 takes 600 ms: two on the first host and a third on the next run past 1500 ms.
    Start(WithFaults({{{"endpoint", "codes/check"}, {"status", 429}, {"delayMs", 600}}}));
    Refresh();
    QElapsedTimer timer;
    timer.start();
    const OnlineCheck check = service->CheckCodeOnline(CodeOf("04600000000097"), kShoes);
    EXPECT_EQ(check.result, result::kTimedOut);
    // Attempts of 600 ms each would end near 600, 1200 and 1800 ms. The bounds show the whole run
    // is held to one budget, counted once for all the attempts.
    EXPECT_GE(timer.elapsed(), 1500);
    EXPECT_LT(timer.elapsed(), 3000) << "the budget is not restarted per attempt";
    const QString log = LogText(service->Log());
    EXPECT_TRUE(log.contains("  Переключение на другую CDN-площадку")) << log.toStdString();
    EXPECT_TRUE(log.contains("  Истекло время ожидания ответа от ГИС МТ")) << log.toStdString();

    // The abandoned request holds the API until it has ended; the next check then goes through.
    sim.Stop();
    Start({{"faults",
            json::array(
                {{{"endpoint", "codes/check"}, {"action", "delay"}, {"delayMs", 2500}, {"times", 1}}})}});
    // With times 1, only the first check request is delayed, by 2500 ms.
    db.Exec("DELETE FROM CDN_UPDATE");
    Refresh();
    timer.restart();
    EXPECT_EQ(service->CheckCodeOnline(CodeOf("04600000000097"), kShoes).result, result::kTimedOut);
    // The check gives up before the slow answer arrives, and ApiBusy stays true while that request
    // is still open.
    EXPECT_LT(timer.elapsed(), 2500);
    EXPECT_TRUE(service->ApiBusy());
    // The second request is not delayed, so this check returns 0.
    EXPECT_EQ(service->CheckCodeOnline(CodeOf("04600000000097"), kShoes).result, 0);
}

TEST_F(CodeCheckOnline, OddAnswersAreReadWithoutHarm) {
    // A valid verdict padded with 5 MB of filler, to show that a large answer is read whole and
    // its fields are still found.
    json big = {
        {"codes",
         {{{"cis", "x"}, {"found", true}, {"utilised", true}, {"verified", true}, {"realizable", true}}}},
        {"reqId", "r-1"},
        {"reqTimestamp", 1},
        {"pad", std::string(5 * 1024 * 1024, 'x')}};
    // Each fault is tied to one GTIN, so each code below meets its own odd answer.
    Start(WithFaults(
        {{{"endpoint", "codes/check"}, {"gtin", "04600000000097"}, {"status", 200}, {"body", big}},
         {{"endpoint", "codes/check"},
          {"gtin", "04600000000011"},
          {"status", 200},
          {"body", {{"code", 0}, {"codes", {json::object()}}, {"reqId", "r-2"}}}},
         {{"endpoint", "codes/check"}, {"gtin", "04600000000028"}, {"status", 200}, {"body", "{not json"}},
         {{"endpoint", "codes/check"}, {"gtin", "04600000000035"}, {"action", "close"}}}));
    Refresh();
    const OnlineCheck large = service->CheckCodeOnline(CodeOf("04600000000097"), kShoes);
    EXPECT_EQ(large.result, 0) << "a 5 MB answer is read whole";
    EXPECT_EQ(large.verdict.requisite, "UUID=r-1&Time=1");
    // An entry with no fields and a body that is not JSON are both read as a code not found,
    // result 1, rather than as an error.
    EXPECT_EQ(service->CheckCodeOnline(CodeOf("04600000000011"), kShoes).result, 1) << "no fields: not found";
    EXPECT_EQ(service->CheckCodeOnline(CodeOf("04600000000028"), kShoes).result, 1)
        << "unreadable: not found";
    // The close action drops the connection without any answer, which gives kNoAnswer and a note
    // in the log.
    const OnlineCheck dropped = service->CheckCodeOnline(CodeOf("04600000000035"), kShoes);
    EXPECT_EQ(dropped.result, result::kNoAnswer) << "a dropped connection gives no result";
    EXPECT_TRUE(LogText(service->Log()).contains("  Ошибка при выполнении запроса"))
        << LogText(service->Log()).toStdString();
}

TEST_F(CodeCheckOnline, AFailedRefreshKeepsTheListAndSaysWhy) {
    struct Case {
        const char* name;
        json fault;
        int code;
        QString text;
    } const cases[] = {
        {"directory refused", {{"endpoint", "cdn/info"}, {"status", 503}}, 503, ""},
        {"empty list",
         {{"endpoint", "cdn/info"}, {"status", 200}, {"body", {{"hosts", json::array()}}}},
         -1,
         "Список CDN-площадок пуст.\r\nВозможно, проблемы на стороне Оператора ИСМ."},
        {"a host's health fails",
         {{"endpoint", "cdn/health/check"}, {"host", "/cdn03"}, {"status", 500}},
         500,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.Stop();
        db.Exec("DELETE FROM CDN_UPDATE");
        // Seeds a day-old update row holding one host. The directory is still asked, as the 503
        // code shows, and each fault must leave this row and the current host as they were.
        db.Exec("INSERT INTO CDN_UPDATE (TIMEUPDATE) VALUES (?)", {QDateTime::currentDateTime().addDays(-1)});
        db.Exec(
            "INSERT INTO CDN_AREAS (ID_UPDATE, CDN_NAME, CDN_DELAY_EX) SELECT ID_RECORD, 'https://kept', 5 "
            "FROM CDN_UPDATE");
        Start({{"faults", {c.fault}}});
        Refresh();
        // The code is the failing status, or -1 with an explanatory text when the list comes back
        // empty.
        EXPECT_EQ(service->LastRefresh().code, c.code);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(service->LastRefresh().text, c.text);
        }
        EXPECT_EQ(db.Rows("SELECT CDN_NAME FROM CDN_AREAS"), QStringList{"https://kept"});
        EXPECT_EQ(service->CurrentHost(), "https://kept");
    }
    // Blanks after the colons break nothing: the directory's answer is read as JSON.
    EXPECT_EQ(
        permissive::DirectoryHosts(R"({ "hosts" : [ { "host" : "https://a" } , {"host": "https://b"} ] })"),
        (QStringList{"https://a", "https://b"}));
}

TEST_F(CodeCheckOnline, AWrongCertificateIsRefusedWithAClearMessage) {
    const std::string cert = sim.Folder() + "/cert.pem", key = sim.Folder() + "/key.pem";
    ASSERT_EQ(QProcess::execute("openssl",
                                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                 QString::fromStdString(key), "-out", QString::fromStdString(cert), "-days",
                                 "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}),
              0);
    // Not trusted: the refresh says why, and no code ever reaches the host.
    Start({}, {"--cert", cert, "--key", key}, {}, "https");
    // Over TLS the refresh fails with code -1 and a text that names the certificate.
    Refresh();
    EXPECT_EQ(service->LastRefresh().code, -1);
    EXPECT_TRUE(service->LastRefresh().text.contains("certificate", Qt::CaseInsensitive))
        << service->LastRefresh().text.toStdString();
    // A current update row holding the host is written by hand, so this refresh keeps it and the
    // check reaches the TLS step.
    db.Exec("INSERT INTO CDN_UPDATE (TIMEUPDATE) VALUES (?)", {QDateTime::currentDateTime()});
    db.Exec(
        "INSERT INTO CDN_AREAS (ID_UPDATE, CDN_NAME, CDN_DELAY_EX) SELECT ID_RECORD, ?, 1 FROM CDN_UPDATE",
        {options.host + "/cdn01"});
    Refresh();
    ASSERT_EQ(service->CurrentHost(), options.host + "/cdn01");
    const OnlineCheck untrusted = service->CheckCodeOnline(CodeOf("04600000000097"), kShoes);
    EXPECT_EQ(untrusted.result, result::kNoAnswer);
    EXPECT_TRUE(untrusted.answer.detail.contains("certificate", Qt::CaseInsensitive))
        << untrusted.answer.detail.toStdString();
    // The connection is refused at the certificate, so the simulator records no code request.
    EXPECT_TRUE(CodeRequests().empty());

    // Trusted through the added authority: the same host answers.
    sim.Stop();
    db.Exec("DELETE FROM CDN_UPDATE");
    // The certificate itself is added as a trusted authority, and the same setup now refreshes and
    // checks successfully.
    Start({}, {"--cert", cert, "--key", key}, net::TlsTrust{QString::fromStdString(cert)}, "https");
    Refresh();
    EXPECT_EQ(service->LastRefresh().code, 0) << service->LastRefresh().text.toStdString();
    EXPECT_EQ(service->CheckCodeOnline(CodeOf("04600000000097"), kShoes).result, 0);
}
