// The marking API simulator as the workstation meets it: the real program on loopback ports, spoken to
// over HTTP(S) by a real client.
#include "emulators/MarkApiSimulator.h"
#include "support/PollUntil.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <regex>
#include <set>
#include <sstream>
#include <sys/wait.h>

using orkal::testing::MarkApiSimulator;
using json = nlohmann::json;

namespace {

// This is the default API path; the command-line test shows that --api-path replaces it.
const std::string kApi = "/api/v4/true-api";
// This is the token the requests carry when the config sets no token of its own.
const std::string kToken = "test-token";
// This is the ASCII group separator (0x1D), which splits a code's identification part from its
// tail.
const char kGs = '\x1d';
// A dairy code with its crypto tail, a pack of cigarettes (29 characters), a code of another GTIN.
const std::string kMilk = std::string("0104670540176099215'W9Um") + kGs + "93dGVz";
const std::string kCigarettes = "00000046238740U4\"wbD+AADKAbcd";
// The rules below match this code through the 14 digits that follow its leading "01".
const std::string kOther = std::string("0104600439931256215Ab12Cd34Ef56") + kGs + "93AbCd";

// Builds a header map holding only X-API-KEY, which is set to the default token unless another is
// given.
httplib::Headers ApiKey(const std::string& token = kToken) {
    return {{"X-API-KEY", token}};
}

// httplib builds the Authorization header with the Basic scheme from the login and password.
httplib::Headers Basic(const std::string& login, const std::string& password) {
    return {httplib::make_basic_authentication_header(login, password)};
}

// Dereferences r, so call it only after checking that the result exists. json::parse throws if the
// body is not JSON.
json Body(const httplib::Result& r) {
    return json::parse(r->body);
}

// The host prefix goes in front of the API path, so a listed host such as "/cdn01" can be
// targeted. An empty prefix means the bare address.
httplib::Result CheckCode(httplib::Client& client, const std::string& code, const std::string& host = "") {
    return client.Post(host + kApi + "/codes/check", ApiKey(), json{{"codes", {code}}}.dump(),
                       "application/json");
}

// Sends cis_list as an array of objects, each with a cis field. admin/admin are the credentials
// the tests use when the config sets no module login.
httplib::Result OutCheck(httplib::Client& client, const std::string& cis) {
    return client.Post("/api/v2/cis/outCheck", Basic("admin", "admin"),
                       json{{"cis_list", {{{"cis", cis}}}}}.dump(), "application/json;charset=utf-8");
}

// Reads the whole file as bytes. If the file cannot be opened this returns an empty string, which
// json::parse then rejects by throwing.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Falls back to the current directory when ORKAL_SOURCE_DIR is not set.
json SampleAnswer(const std::string& name) {
    const char* source = std::getenv("ORKAL_SOURCE_DIR");
    return json::parse(
        ReadFile(std::string(source != nullptr ? source : ".") + "/tests/data/marking-api/" + name));
}

// The api and lm clients exist only after Start, so every test that uses them must call Start
// first.
class MarkApiSimTest : public ::testing::Test {
protected:
    // Starts the program, then points one client at each of its two ports. The 5 s connect and 10
    // s read timeouts make a hung server fail the test instead of stalling it.
    void Start(const std::string& config = {}, std::vector<std::string> args = {}) {
        sim.Start({config, std::move(args)});
        api = std::make_unique<httplib::Client>("127.0.0.1", sim.ApiPort());
        lm = std::make_unique<httplib::Client>("127.0.0.1", sim.LmPort());
        for (auto* c : {api.get(), lm.get()}) {
            c->set_connection_timeout(5);
            c->set_read_timeout(10);
        }
    }

    // sim is declared before the clients, so the clients are destroyed before the simulator they
    // talk to.
    MarkApiSimulator sim;
    std::unique_ptr<httplib::Client> api;
    std::unique_ptr<httplib::Client> lm;
};

TEST_F(MarkApiSimTest, DirectoryListsHostsOnItselfAndEachReportsItsOwnHealth) {
    // Hosts given with a prefix are served by the simulator itself. A host given by url is listed
    // exactly as written.
    Start(R"({"hosts": [{"prefix": "/cdn01", "avgTimeMs": 70}, {"prefix": "/cdn02", "avgTimeMs": 15},
                        {"url": "https://unreachable.example:1"}],
             "directoryAvgTimeMs": 5})");
    const auto info = api->Get(kApi + "/cdn/info", ApiKey());
    ASSERT_TRUE(info);
    ASSERT_EQ(info->status, 200);
    const json body = Body(info);
    EXPECT_EQ(body["code"], 0);
    EXPECT_EQ(body["description"], "ok");
    // Each prefixed host appears in the directory as this base address followed by its prefix.
    const std::string base = "http://127.0.0.1:" + std::to_string(sim.ApiPort());
    ASSERT_EQ(body["hosts"], json::parse(R"([{"host": ")" + base + R"(/cdn01"}, {"host": ")" + base +
                                         R"(/cdn02"}, {"host": "https://unreachable.example:1"}])"));

    // Every listed host of the simulator answers at <host> + API path, and tells its own time.
    const std::vector<std::pair<std::string, int>> health{{"/cdn01", 70}, {"/cdn02", 15}, {"", 5}};
    for (const auto& [prefix, avg] : health) {
        const auto r = api->Get(prefix + kApi + "/cdn/health/check", ApiKey());
        ASSERT_TRUE(r) << prefix;
        EXPECT_EQ(r->status, 200) << prefix;
        EXPECT_EQ(Body(r), json({{"code", 0}, {"description", "ok"}, {"avgTimeMs", avg}})) << prefix;
    }
    // A host that is not in the directory is not there, and neither is another path.
    for (const std::string& path : std::vector<std::string>{
             "/cdn09" + kApi + "/cdn/health/check", "/api/v3/true-api/cdn/info", kApi + "/codes/checks"}) {
        const auto r = api->Get(path, ApiKey());
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
    }
}

TEST_F(MarkApiSimTest, NumberOfHostsAndApiPathComeFromTheCommandLine) {
    // The --hosts, --api-path and --token options replace the defaults for hosts, path and token.
    Start({}, {"--hosts", "5", "--api-path", "/v9/api", "--token", "other"});
    const auto info = api->Get("/v9/api/cdn/info", ApiKey("other"));
    ASSERT_TRUE(info);
    ASSERT_EQ(info->status, 200);
    const json hosts = Body(info)["hosts"];
    // With --hosts 5 the hosts run /cdn01 to /cdn05, so index 4 is /cdn05.
    ASSERT_EQ(hosts.size(), 5u);
    EXPECT_EQ(hosts[4]["host"], "http://127.0.0.1:" + std::to_string(sim.ApiPort()) + "/cdn05");
    const auto health = api->Get("/cdn05/v9/api/cdn/health/check", ApiKey("other"));
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    // Once --api-path is given, the default path is no longer served.
    const auto defaultPath = api->Get(kApi + "/cdn/info", ApiKey("other"));
    ASSERT_TRUE(defaultPath);
    EXPECT_EQ(defaultPath->status, 404);
}

TEST_F(MarkApiSimTest, RequestsWithoutTheRightCredentialsAreRefused) {
    // The password contains a colon. The cases check that only the exact login and password pair
    // is accepted.
    Start(R"({"token": "secret-token", "localModule": {"login": "kassa", "password": "pa:ss"}})");
    struct Case {
        const char* what;
        httplib::Client* client;
        std::string method;
        std::string path;
        httplib::Headers headers;
        int status;
    };
    const std::string codes = json{{"codes", {kMilk}}}.dump();
    // The module is asked about the code only up to GS.
    const std::string cisList = json{{"cis_list", {{{"cis", "0104670540176099215'W9Um"}}}}}.dump();
    // The cases show that the key is compared with case, that the default token stops working once
    // another is configured, and that the API key does not open the module.
    const std::vector<Case> cases{
        {"directory without a key", api.get(), "GET", kApi + "/cdn/info", {}, 401},
        {"directory, wrong key", api.get(), "GET", kApi + "/cdn/info", ApiKey("test-token"), 401},
        {"directory, key of another case", api.get(), "GET", kApi + "/cdn/info", ApiKey("SECRET-TOKEN"), 401},
        {"directory, right key", api.get(), "GET", kApi + "/cdn/info", ApiKey("secret-token"), 200},
        {"health, wrong key", api.get(), "GET", "/cdn01" + kApi + "/cdn/health/check", ApiKey("x"), 401},
        {"code check without a key", api.get(), "POST", kApi + "/codes/check", {}, 401},
        {"code check, right key", api.get(), "POST", kApi + "/codes/check", ApiKey("secret-token"), 200},
        {"module status without credentials", lm.get(), "GET", "/api/v2/status", {}, 401},
        {"module status, wrong password", lm.get(), "GET", "/api/v2/status", Basic("kassa", "pa:sS"), 401},
        {"module status, the API key", lm.get(), "GET", "/api/v2/status", ApiKey("secret-token"), 401},
        {"module status, right", lm.get(), "GET", "/api/v2/status", Basic("kassa", "pa:ss"), 200},
        {"module check, wrong login", lm.get(), "POST", "/api/v2/cis/outCheck", Basic("admin", "pa:ss"), 401},
        {"module check, right", lm.get(), "POST", "/api/v2/cis/outCheck", Basic("kassa", "pa:ss"), 200},
    };
    for (const Case& c : cases) {
        // Requests to outCheck get the cis_list body; every other POST gets the codes body.
        const auto r = c.method == "GET"
                           ? c.client->Get(c.path, c.headers)
                           : c.client->Post(c.path, c.headers,
                                            c.path.find("outCheck") != std::string::npos ? cisList : codes,
                                            "application/json");
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, c.status) << c.what;
    }
    // The module's refusal is in its own error shape, which the settings check reads.
    const auto refused = lm->Get("/api/v2/status", Basic("kassa", "wrong"));
    ASSERT_TRUE(refused);
    // The API's answers use code and description, while the module refuses with errorCode and
    // reason.
    EXPECT_EQ(Body(refused)["errorCode"], 401);
    EXPECT_TRUE(Body(refused).contains("reason"));
}

TEST_F(MarkApiSimTest, CodeCheckAnswersWithTheScriptedFlagsOfTheCodeOrItsGtin) {
    // A rule matches either by GTIN or by the exact full code, GS included. Fields a rule leaves
    // out fall back to the default or to baseline values. The fourth code matches no rule at all.
    Start(R"({"codes": {
        "default": {"groupIds": [8]},
        "rules": [
          {"gtin": "04600439931256", "sold": true, "realizable": false, "groupIds": [13],
           "expireDate": "2024-01-31T10:00:00.000Z"},
          {"code": "00000046238740U4\"wbD+AADKAbcd", "isBlocked": true, "ogvs": ["FNS", "RPN"],
           "grayZone": true, "mrp": 20000, "smp": 15000, "groupIds": [3]},
          {"code": "0104670540176099215'W9Um\u001d93dGVz", "found": false, "utilised": false,
           "verified": false, "errorCode": 10}
        ]}})");
    struct Case {
        std::string code;
        json expected; // keys that must have these values
        std::vector<std::string> absent;
    };
    // For kMilk, the rule sets no sold or groupIds, so these come from the baseline and the
    // default. printView and gtin are derived from the code: the part up to GS, and the 14 digits
    // after "01". For the pack code, gtin is its first 14 characters and printView is the whole
    // code.
    const std::vector<Case> cases{
        {kMilk,
         {{"found", false},
          {"utilised", false},
          {"verified", false},
          {"errorCode", 10},
          {"sold", false},
          {"gtin", "04670540176099"},
          {"printView", "0104670540176099215'W9Um"},
          {"groupIds", {8}}},
         {"mrp", "smp", "expireDate"}},
        {kOther,
         {{"found", true},
          {"sold", true},
          {"realizable", false},
          {"groupIds", {13}},
          {"expireDate", "2024-01-31T10:00:00.000Z"},
          {"isBlocked", false},
          {"ogvs", json::array()}},
         {"mrp", "smp"}},
        {kCigarettes,
         {{"isBlocked", true},
          {"ogvs", {"FNS", "RPN"}},
          {"grayZone", true},
          {"mrp", 20000},
          {"smp", 15000},
          {"gtin", "00000046238740"},
          {"printView", kCigarettes},
          {"packageType", "UNIT"}},
         {"expireDate"}},
        {"0104600000000007215abc",
         {{"found", true},
          {"utilised", true},
          {"verified", true},
          {"realizable", true},
          {"sold", false},
          {"isBlocked", false},
          {"grayZone", false},
          {"errorCode", 0},
          {"groupIds", {8}}},
         {"mrp", "smp", "expireDate"}},
    };
    // Checks for a version-4 UUID: the third group starts with 4 and the fourth with 8, 9, a or b.
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> reqIds;
    for (const Case& c : cases) {
        // This is milliseconds since the epoch taken just before the request. reqTimestamp must
        // fall within the next 60 s.
        const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        const auto r = CheckCode(*api, c.code);
        ASSERT_TRUE(r) << c.code;
        ASSERT_EQ(r->status, 200) << c.code;
        // The workstation reads keys by their first occurrence: the answer's own "code" comes first.
        EXPECT_EQ(r->body.rfind("{\"code\":0,", 0), 0u) << r->body;
        const json body = Body(r);
        EXPECT_EQ(body["description"], "ok");
        ASSERT_EQ(body["codes"].size(), 1u);
        const json& answer = body["codes"][0];
        EXPECT_EQ(answer["cis"], c.code) << "the code comes back as sent, GS included";
        for (const auto& [key, value] : c.expected.items()) {
            EXPECT_EQ(answer[key], value) << c.code << " " << key;
        }
        for (const std::string& key : c.absent) {
            EXPECT_FALSE(answer.contains(key)) << c.code << " " << key;
        }
        const std::string reqId = body["reqId"];
        EXPECT_TRUE(std::regex_match(reqId, uuid)) << reqId;
        reqIds.insert(reqId);
        const long long stamp = body["reqTimestamp"];
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, before + 60000);
    }
    // The set drops duplicates, so the sizes match only if no reqId repeated.
    EXPECT_EQ(reqIds.size(), cases.size()) << "every answer has its own reqId";
}

TEST_F(MarkApiSimTest, CodeCheckAnswerHasTheShapeOfARealOne) {
    // Scripted to what the real service said about this code; the simulator must say it the same way.
    const json sample = SampleAnswer("trueapi_codes_check_response_milk_not_utilised.from_esm.json");
    Start(R"({"codes": {"rules": [{"gtin": "04670540176099", "realizable": false, "utilised": false,
                                    "groupIds": [8]}]}})");
    // The request sends the sample's own cis, so both answers describe the same code.
    const auto r = CheckCode(*api, sample["codes"][0]["cis"]);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    const json body = Body(r);
    for (const auto& [key, value] : sample.items()) {
        ASSERT_TRUE(body.contains(key)) << key;
        // Codes are compared field by field below. reqId and reqTimestamp differ on every request,
        // so only their presence is checked.
        if (key != "codes" && key != "reqId" && key != "reqTimestamp") {
            EXPECT_EQ(body[key], value) << key;
        }
    }
    const json& expected = sample["codes"][0];
    const json& got = body["codes"][0];
    for (const auto& [key, value] : expected.items()) {
        if (key == "producerInn") {
            continue; // who made the goods is not part of the simulation
        }
        EXPECT_EQ(got[key], value) << key;
    }
}

TEST_F(MarkApiSimTest, MalformedCodeRequestsAreAnsweredWith400) {
    Start();
    // The bodies are: empty, not JSON, missing codes, an empty array, a string in place of an
    // array, and a non-string element.
    for (const std::string body :
         {"", "not json", "{}", R"({"codes": []})", R"({"codes": "010"})", R"({"codes": [1]})"}) {
        const auto r = api->Post(kApi + "/codes/check", ApiKey(), body, "application/json");
        ASSERT_TRUE(r) << body;
        EXPECT_EQ(r->status, 400) << body;
    }
    for (const std::string body :
         {"", R"({"cis_list": []})", R"({"cis_list": ["010"]})", R"({"cis": "010"})"}) {
        const auto r = lm->Post("/api/v2/cis/outCheck", Basic("admin", "admin"), body, "application/json");
        ASSERT_TRUE(r) << body;
        EXPECT_EQ(r->status, 400) << body;
    }
    // The wrong method is refused too, not answered as if it were right.
    const auto get = api->Get(kApi + "/codes/check", ApiKey());
    ASSERT_TRUE(get);
    // 405 means Method Not Allowed.
    EXPECT_EQ(get->status, 405);
}

TEST_F(MarkApiSimTest, ScriptedStatusesAnswerInsteadOfTheCheck) {
    // A rule picks its requests by endpoint and, optionally, by code or GTIN. A body given as an
    // object is sent serialised, and a string is sent as written. Without a body, the simulator
    // sends its own short JSON in the shape that endpoint uses.
    Start(R"({"faults": [
        {"endpoint": "codes/check", "code": "0104670540176099215'W9Um\u001d93dGVz", "status": 203},
        {"endpoint": "codes/check", "gtin": "04600439931256", "status": 500, "body": {"code": 5000}},
        {"endpoint": "codes/check", "code": "00000046238740U4\"wbD+AADKAbcd", "status": 429},
        {"endpoint": "cdn/info", "status": 400, "body": "plain words"},
        {"endpoint": "lm/status", "status": 503}
    ]})");
    struct Case {
        const char* what;
        std::function<httplib::Result()> request;
        int status;
        std::string body;
    };
    const std::vector<Case> cases{
        {"code of the 203 rule", [&] { return CheckCode(*api, kMilk); }, 203,
         R"({"code":203,"description":"simulated answer"})"},
        {"GTIN of the 5000 rule", [&] { return CheckCode(*api, kOther); }, 500, R"({"code":5000})"},
        {"code of the 429 rule", [&] { return CheckCode(*api, kCigarettes); }, 429,
         R"({"code":429,"description":"simulated answer"})"},
        {"directory", [&] { return api->Get(kApi + "/cdn/info", ApiKey()); }, 400, "plain words"},
        {"module status", [&] { return lm->Get("/api/v2/status", Basic("admin", "admin")); }, 503,
         R"({"errorCode":503,"reason":"simulated answer"})"},
    };
    // The bodies are compared as exact text, so key order and spacing count.
    for (const Case& c : cases) {
        const auto result = c.request();
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->status, c.status) << c.what;
        EXPECT_EQ(result->body, c.body) << c.what;
    }
    // Codes no rule names, and endpoints no rule names, answer for real.
    const auto other = CheckCode(*api, "0104600000000007215abc");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200);
    const auto health = api->Get("/cdn01" + kApi + "/cdn/health/check", ApiKey());
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
}

TEST_F(MarkApiSimTest, FaultCountersLetThroughThenFireAFewTimesOnTheirOwnHost) {
    // The /cdn01 rule lets one request through and then fires twice. The /cdn02 rule fires once,
    // straight away.
    Start(R"({"faults": [
        {"endpoint": "codes/check", "host": "/cdn01", "status": 429, "after": 1, "times": 2},
        {"endpoint": "codes/check", "host": "/cdn02", "status": 500, "body": {"code": 5000}, "times": 1}
    ]})");
    // Records -1 when no response arrives, so a dropped request still takes its place in the list.
    const auto statuses = [&](const std::string& host, int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            const auto r = CheckCode(*api, kMilk, host);
            out.push_back(r ? r->status : -1);
        }
        return out;
    };
    // Request 1 passes because of "after", requests 2 and 3 fire, and request 4 finds the rule
    // spent.
    EXPECT_EQ(statuses("/cdn01", 4), (std::vector<int>{200, 429, 429, 200}));
    EXPECT_EQ(statuses("/cdn02", 2), (std::vector<int>{500, 200}));
    // Neither rule names the bare address, so its requests are never faulted.
    EXPECT_EQ(statuses("", 1), (std::vector<int>{200})) << "the bare address is a host of its own";
}

TEST_F(MarkApiSimTest, DelayedAnswerComesLateAndACloseFaultLeavesNoAnswer) {
    // The delay rule names no code, so it fires on the first codes/check, the one for kMilk. The
    // close rule for the pack code then meets the next request.
    Start(R"({"faults": [
        {"endpoint": "codes/check", "action": "delay", "delayMs": 400, "times": 1},
        {"endpoint": "lm/outCheck", "action": "close", "times": 1},
        {"endpoint": "codes/check", "code": "00000046238740U4\"wbD+AADKAbcd", "action": "close", "times": 1}
    ]})");
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto late = CheckCode(*api, kMilk);
    const auto elapsed = Clock::now() - start;
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 200) << "a delay answers for real";
    EXPECT_GE(elapsed, std::chrono::milliseconds(400));

    const auto closedApi = CheckCode(*api, kCigarettes);
    // A closed connection gives httplib no response at all, so the Result tests false.
    EXPECT_FALSE(closedApi) << "no status line, no body";
    const auto closedLm = OutCheck(*lm, "0104670540176099215'W9Um");
    EXPECT_FALSE(closedLm);

    // Each fired once: the same requests now answer at once.
    const auto again = Clock::now();
    const auto prompt = CheckCode(*api, kCigarettes);
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->status, 200);
    // Finishing in under 400 ms shows that the delay rule does not fire a second time.
    EXPECT_LT(Clock::now() - again, std::chrono::milliseconds(400));
    const auto lmAgain = OutCheck(*lm, "0104670540176099215'W9Um");
    ASSERT_TRUE(lmAgain);
    EXPECT_EQ(lmAgain->status, 200);
}

TEST_F(MarkApiSimTest, ReadTimeOutShorterThanTheDelayGetsNothing) {
    Start(R"({"faults": [{"endpoint": "lm/status", "action": "delay", "delayMs": 3000}]})");
    // 0 s plus 200000 µs makes a 200 ms read timeout.
    lm->set_read_timeout(0, 200000);
    const auto r = lm->Get("/api/v2/status", Basic("admin", "admin"));
    // The client gives up long before the 3000 ms delay ends, so no answer comes back.
    EXPECT_FALSE(r);
    // Stopping does not wait for the delay to run out.
    const auto start = std::chrono::steady_clock::now();
    // Stopping finishes within 2.5 s even though the delay is still pending.
    sim.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
}

TEST_F(MarkApiSimTest, LocalModuleReportsItsStatusAndBlocksByIdentificationCode) {
    // lmIsBlocked values of any JSON type come back as given. A code that no rule names gets
    // false.
    Start(R"({"localModule": {"status": "sync_error", "version": "2.1.7", "inst": "abc-1",
                              "lastSync": 1717000000000},
              "codes": {"rules": [
                {"code": "0104670540176099215'W9Um\u001d93dGVz", "lmIsBlocked": true},
                {"code": "00000046238740U4\"wbD+AADKAbcd", "lmIsBlocked": "yes"},
                {"gtin": "04600439931256", "lmIsBlocked": 0}
              ]}})");
    const auto status = lm->Get("/api/v2/status", Basic("admin", "admin"));
    ASSERT_TRUE(status);
    ASSERT_EQ(status->status, 200);
    const json s = Body(status);
    EXPECT_EQ(s["status"], "sync_error");
    EXPECT_EQ(s["version"], "2.1.7");
    EXPECT_EQ(s["lastSync"], 1717000000000LL);
    EXPECT_EQ(s["inst"], "abc-1");

    // The module is asked about the identification part: up to GS, or 21 characters of a pack code.
    const std::vector<std::pair<std::string, json>> cases{
        {"0104670540176099215'W9Um", true},
        {"00000046238740U4\"wbD+", "yes"},
        {"0104600439931256215Ab12Cd34Ef56", 0},
        {"0104600000000007215abc", false},
    };
    // The rules are written with full codes, yet the module is asked only the identification part
    // and still finds them.
    for (const auto& [cis, blocked] : cases) {
        const auto r = OutCheck(*lm, cis);
        ASSERT_TRUE(r) << cis;
        ASSERT_EQ(r->status, 200) << cis;
        EXPECT_EQ(r->body.rfind("{\"code\":0,", 0), 0u) << r->body;
        const json body = Body(r);
        EXPECT_EQ(body["cis"], cis);
        EXPECT_EQ(body["isBlocked"], blocked) << cis;
        EXPECT_EQ(body["inst"], "abc-1");
        EXPECT_EQ(body["version"], "2.1.7");
        EXPECT_TRUE(body["reqId"].is_string());
        EXPECT_TRUE(body["reqTimestamp"].is_number_integer());
    }
    // The module is not the API: its paths are not served on the API's port.
    const auto wrongPort = api->Get("/api/v2/status", Basic("admin", "admin"));
    ASSERT_TRUE(wrongPort);
    EXPECT_EQ(wrongPort->status, 404);
}

TEST_F(MarkApiSimTest, RecordHoldsEveryRequestWithCredentialsMasked) {
    Start(R"({"token": "tok-7f3e9a", "localModule": {"login": "kassa", "password": "pw-91c2"}})");
    // The extra headers show that headers without credentials are recorded unchanged.
    const httplib::Headers apiHeaders{
        {"X-API-KEY", "tok-7f3e9a"}, {"User-Agent", "po orkal"}, {"Connection", "keep-alive"}};
    const std::string body = json{{"codes", {kMilk}}}.dump();
    ASSERT_TRUE(api->Post("/cdn02" + kApi + "/codes/check", apiHeaders, body, "application/json"));
    ASSERT_TRUE(api->Get(kApi + "/cdn/info", ApiKey("wrong-key")));
    ASSERT_TRUE(lm->Get("/api/v2/status", Basic("kassa", "pw-91c2")));

    // There is one record per request, in the order sent, including the refused one.
    const std::vector<json> records = sim.Requests();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]["server"], "api");
    EXPECT_EQ(records[0]["method"], "POST");
    EXPECT_EQ(records[0]["path"], "/cdn02" + kApi + "/codes/check");
    EXPECT_EQ(records[0]["body"], body);
    EXPECT_EQ(json::parse(records[0]["body"].get<std::string>())["codes"][0], kMilk);
    // Credential headers are stored as "***", whatever their value.
    EXPECT_EQ(records[0]["headers"]["X-API-KEY"], "***");
    EXPECT_EQ(records[0]["headers"]["User-Agent"], "po orkal");
    // Content-Type comes from the content-type argument that httplib sends.
    EXPECT_EQ(records[0]["headers"]["Content-Type"], "application/json");
    EXPECT_EQ(records[0]["auth"], "ok");
    EXPECT_EQ(records[1]["auth"], "refused");
    EXPECT_EQ(records[2]["server"], "lm");
    EXPECT_EQ(records[2]["headers"]["Authorization"], "***");
    EXPECT_EQ(records[2]["auth"], "ok");
    for (const json& r : records) {
        EXPECT_FALSE(r["headers"].contains("REMOTE_ADDR")) << "only what the client sent";
    }
    // The file on disk must not contain any of these strings either.
    const std::string text = ReadFile(sim.RequestFile());
    for (const std::string secret : {"tok-7f3e9a", "wrong-key", "pw-91c2", "a2Aeg0P9mUnjYTRrRf=="}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
}

TEST_F(MarkApiSimTest, ServesHttpsWithTheGivenCertificate) {
    // The certificate and key are written into the simulator's own folder.
    const std::string cert = sim.Folder() + "/cert.pem";
    const std::string key = sim.Folder() + "/key.pem";
    // Creates a self-signed certificate with no passphrase. The IP subjectAltName lets
    // verification accept 127.0.0.1.
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + key + " -out " + cert +
        " -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 2>/dev/null";
    // std::system returns 0 only if openssl succeeded; its error output is discarded.
    ASSERT_EQ(std::system(command.c_str()), 0);
    Start({}, {"--cert", cert, "--key", key});

    httplib::SSLClient tls("127.0.0.1", sim.ApiPort());
    // The self-signed certificate serves as its own CA.
    tls.set_ca_cert_path(cert.c_str());
    tls.enable_server_certificate_verification(true);
    const auto info = tls.Get(kApi + "/cdn/info", ApiKey());
    // If there is no response, the httplib error is printed as text.
    ASSERT_TRUE(info) << httplib::to_string(info.error());
    ASSERT_EQ(info->status, 200);
    // The hosts it lists are reached the same way.
    EXPECT_EQ(Body(info)["hosts"][0]["host"],
              "https://127.0.0.1:" + std::to_string(sim.ApiPort()) + "/cdn01");
    const auto check = tls.Post("/cdn01" + kApi + "/codes/check", ApiKey(), json{{"codes", {kMilk}}}.dump(),
                                "application/json");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->status, 200);

    // Plain HTTP on the same port gets no answer; the module keeps plain HTTP on its own port.
    const auto plain = api->Get(kApi + "/cdn/info", ApiKey());
    // Plain HTTP may either fail outright or get a non-200 answer, and the check accepts both.
    EXPECT_FALSE(plain && plain->status == 200);
    const auto module = lm->Get("/api/v2/status", Basic("admin", "admin"));
    ASSERT_TRUE(module);
    EXPECT_EQ(module->status, 200);
}

TEST_F(MarkApiSimTest, BadConfigurationsStopTheProgramWithTheReason) {
    struct Case {
        std::string config;
        std::vector<std::string> args;
        std::string reason;
    };
    // Each case pairs a bad config or bad arguments with text that the program must print before
    // exiting.
    const std::vector<Case> cases{
        {R"({"tokn": "x"})", {}, "unknown key \"tokn\""},
        {R"({"codes": {"rules": [{"code": "010", "gtin": "04600439931256"}]}})", {}, "exactly one of"},
        {R"({"codes": {"default": {"solde": true}}})", {}, "unknown key \"solde\""},
        {R"({"faults": [{"endpoint": "codes", "status": 500}]})", {}, "unknown endpoint \"codes\""},
        {R"({"faults": [{"action": "drop"}]})", {}, "unknown action \"drop\""},
        {R"({"faults": [{"status": 42}]})", {}, "status must be"},
        {R"({"hosts": [{"prefix": "cdn01"}]})", {}, "one path segment"},
        {R"({"codes": {"default": {"mrp": "200"}}})", {}, "kopecks"},
        {"[1, 2]", {}, "not a JSON object"},
        {{}, {"--cert", "/nonexistent.pem"}, "--cert and --key go together"},
        {{}, {"--cert", "/nonexistent.pem", "--key", "/nonexistent.key"}, "cannot use the certificate"},
        {{}, {"--hosts", "0"}, "--hosts"},
        {{}, {"--frobnicate"}, "unknown option --frobnicate"},
    };
    for (const Case& c : cases) {
        // RunToExit waits for the program to end and returns its exit code, which must be nonzero.
        const int code = sim.RunToExit({c.config, c.args});
        EXPECT_NE(code, 0) << c.reason;
        EXPECT_NE(sim.Output().find(c.reason), std::string::npos) << sim.Output();
        // Deletes the output file after each case, so the next run does not start with the
        // previous run's file.
        std::remove((sim.Folder() + "/output.txt").c_str());
    }
}

} // namespace
