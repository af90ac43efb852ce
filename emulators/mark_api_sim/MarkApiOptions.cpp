/*
 * Builds the mark API simulator's SimOptions from its command line and optional JSON configuration
 * files. It also gives the helpers that pick a GTIN or an identification part out of a marking
 * code. ParseCommandLine starts from the SimOptions defaults, applies each --config file through
 * ApplyConfig, then the remaining options, then checks the options that depend on each other.
 * ApplyConfig refuses unknown keys at every level and hands hosts, the local module, code outcomes
 * and faults to one reader each. Every reader fails through Fail with the place where the mistake
 * stands, such as "codes.rules[2]".
 */
#include "emulators/mark_api_sim/MarkApiOptions.h"

#include "emulators/common/CommandLine.h"
#include "emulators/common/ConfigReading.h"

#include <cctype>
#include <map>
#include <set>
#include <stdexcept>

namespace orkal::markapisim {

namespace {

using emulators::Read;
using emulators::RefuseUnknownKeys;

[[noreturn]] void Fail(const std::string& what) {
    emulators::FailConfig(what);
}

// An absent key leaves the value as it is, null clears it, and an integer sets it in kopecks. A
// rule can therefore drop a price set in codes.default. Values such as 12.5 or "125" fail.
void ReadPrice(const Json& object, const char* key, std::optional<long long>& out, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return;
    }
    if (it->is_null()) {
        out.reset();
    } else if (it->is_number_integer()) {
        out = it->get<long long>();
    } else {
        Fail("\"" + std::string(key) + "\" must be a whole number of kopecks or null in " + where);
    }
}

// The keys an outcome object may carry. For rules, ReadOutcome adds "code" and "gtin".
const std::set<std::string> kOutcomeKeys{"found",      "valid",      "utilised",    "verified",   "sold",
                                         "isBlocked",  "realizable", "grayZone",    "isTracking", "errorCode",
                                         "ogvs",       "groupIds",   "packageType", "mrp",        "smp",
                                         "expireDate", "lmIsBlocked"};

// Starts from the outcome it is given rather than from defaults, so a rule changes only the keys
// it names on top of codes.default.
CodeOutcome ReadOutcome(const Json& j, CodeOutcome o, const std::string& where,
                        const std::set<std::string>& extraKeys = {}) {
    if (!j.is_object()) {
        Fail(where + " must be an object");
    }
    std::set<std::string> known = kOutcomeKeys;
    known.insert(extraKeys.begin(), extraKeys.end());
    RefuseUnknownKeys(j, known, where);
    Read(j, "found", o.found, where);
    Read(j, "valid", o.valid, where);
    Read(j, "utilised", o.utilised, where);
    Read(j, "verified", o.verified, where);
    Read(j, "sold", o.sold, where);
    Read(j, "isBlocked", o.isBlocked, where);
    Read(j, "realizable", o.realizable, where);
    Read(j, "grayZone", o.grayZone, where);
    Read(j, "isTracking", o.isTracking, where);
    Read(j, "errorCode", o.errorCode, where);
    Read(j, "ogvs", o.ogvs, where);
    Read(j, "groupIds", o.groupIds, where);
    Read(j, "packageType", o.packageType, where);
    Read(j, "expireDate", o.expireDate, where);
    ReadPrice(j, "mrp", o.mrp, where);
    ReadPrice(j, "smp", o.smp, where);
    // Copied as any JSON value, matching the field's Json type, so no type is checked here.
    if (j.contains("lmIsBlocked")) {
        o.lmIsBlocked = j["lmIsBlocked"];
    }
    return o;
}

// Maps an endpoint path, as written in a fault, to Endpoint; "*" matches every endpoint.
Endpoint ParseEndpoint(const std::string& text, const std::string& where) {
    static const std::map<std::string, Endpoint> kEndpoints{{"*", Endpoint::Any},
                                                            {"cdn/info", Endpoint::CdnInfo},
                                                            {"cdn/health/check", Endpoint::HealthCheck},
                                                            {"codes/check", Endpoint::CodesCheck},
                                                            {"lm/status", Endpoint::LmStatus},
                                                            {"lm/outCheck", Endpoint::LmOutCheck}};
    const auto it = kEndpoints.find(text);
    if (it == kEndpoints.end()) {
        Fail(where + ": unknown endpoint \"" + text +
             "\" (*, cdn/info, cdn/health/check, codes/check, lm/status, lm/outCheck)");
    }
    return it->second;
}

FaultRule ReadFault(const Json& j, const std::string& where) {
    if (!j.is_object()) {
        Fail(where + " must be an object");
    }
    RefuseUnknownKeys(
        j, {"endpoint", "code", "gtin", "host", "action", "status", "body", "delayMs", "times", "after"},
        where);
    FaultRule f;
    // When keys are absent, the endpoint is "*", the action is "status", and the rest keep the
    // FaultRule defaults (status 500, times -1, after 0).
    std::string endpoint = "*";
    Read(j, "endpoint", endpoint, where);
    f.endpoint = ParseEndpoint(endpoint, where);
    Read(j, "code", f.code, where);
    Read(j, "gtin", f.gtin, where);
    // Read into a plain string first. An absent "host" keeps the optional empty, matching any
    // host, while "host": "" selects the bare address.
    if (j.contains("host")) {
        std::string host;
        Read(j, "host", host, where);
        f.host = host;
    }
    std::string action = "status";
    Read(j, "action", action, where);
    static const std::map<std::string, FaultAction> kActions{
        {"status", FaultAction::Status}, {"delay", FaultAction::Delay}, {"close", FaultAction::Close}};
    const auto it = kActions.find(action);
    if (it == kActions.end()) {
        Fail(where + ": unknown action \"" + action + "\" (status, delay, close)");
    }
    f.action = it->second;
    Read(j, "status", f.status, where);
    if (j.contains("body")) {
        // body may be any JSON; left null, the default answer body is used.
        f.body = j["body"];
    }
    Read(j, "delayMs", f.delayMs, where);
    Read(j, "times", f.times, where);
    Read(j, "after", f.after, where);
    // The status range is checked only for Status faults, so a Delay or Close fault may carry any
    // status.
    if (f.action == FaultAction::Status && (f.status < 100 || f.status > 599)) {
        Fail(where + ": status must be 100..599");
    }
    if (f.delayMs < 0 || f.after < 0) {
        Fail(where + ": delayMs and after must not be negative");
    }
    // {"action":"delay"} alone fails here, while {"action":"delay","delayMs":250} passes.
    if (f.action == FaultAction::Delay && f.delayMs == 0) {
        Fail(where + ": a delay fault needs a positive \"delayMs\"");
    }
    return f;
}

void ReadCodes(const Json& j, SimOptions& o) {
    if (!j.is_object()) {
        Fail("\"codes\" must be an object");
    }
    RefuseUnknownKeys(j, {"default", "rules"}, "codes");
    // The default is read before the rules whatever order the keys have in the file, so each rule
    // starts from the final default.
    if (j.contains("default")) {
        o.codeDefault = ReadOutcome(j["default"], o.codeDefault, "codes.default");
    }
    if (j.contains("rules")) {
        if (!j["rules"].is_array()) {
            Fail("codes.rules must be an array");
        }
        int index = 0;
        for (const Json& entry : j["rules"]) {
            const std::string where = "codes.rules[" + std::to_string(index++) + "]";
            CodeRule rule;
            // "code" and "gtin" are passed as extra keys so they get through ReadOutcome's
            // unknown-key check.
            rule.outcome = ReadOutcome(entry, o.codeDefault, where, {"code", "gtin"});
            Read(entry, "code", rule.code, where);
            Read(entry, "gtin", rule.gtin, where);
            // A rule needs exactly one selector: both empty fails, and so does
            // {"code":"X","gtin":"Y"}.
            if (rule.code.empty() == rule.gtin.empty()) {
                Fail(where + " needs exactly one of \"code\" and \"gtin\"");
            }
            // Rules are appended, so rules from several --config files add up in file order.
            o.codeRules.push_back(std::move(rule));
        }
    }
}

void ReadHosts(const Json& j, SimOptions& o) {
    if (!j.is_array()) {
        Fail("\"hosts\" must be an array");
    }
    // A "hosts" array replaces the three default hosts entirely, and an empty array leaves none.
    o.hosts.clear();
    int index = 0;
    for (const Json& entry : j) {
        const std::string where = "hosts[" + std::to_string(index++) + "]";
        if (!entry.is_object()) {
            Fail(where + " must be an object");
        }
        RefuseUnknownKeys(entry, {"prefix", "url", "avgTimeMs"}, where);
        CdnHost host;
        Read(entry, "prefix", host.prefix, where);
        Read(entry, "url", host.url, where);
        Read(entry, "avgTimeMs", host.avgTimeMs, where);
        // Each entry is either a local prefix or a literal url, never both.
        if (host.prefix.empty() == host.url.empty()) {
            Fail(where + " needs exactly one of \"prefix\" and \"url\"");
        }
        // A prefix like "/cdn07" is accepted; "cdn07" and "/cdn/07" fail.
        if (!host.prefix.empty() &&
            (host.prefix[0] != '/' || host.prefix.find('/', 1) != std::string::npos)) {
            Fail(where + ": a prefix is one path segment beginning with \"/\"");
        }
        o.hosts.push_back(std::move(host));
    }
}

void ReadLocalModule(const Json& j, SimOptions& o) {
    if (!j.is_object()) {
        Fail("\"localModule\" must be an object");
    }
    RefuseUnknownKeys(j, {"login", "password", "status", "version", "inst", "lastSync"}, "localModule");
    Read(j, "login", o.lmLogin, "localModule");
    Read(j, "password", o.lmPassword, "localModule");
    Read(j, "status", o.lmStatus, "localModule");
    Read(j, "version", o.lmVersion, "localModule");
    Read(j, "inst", o.lmInst, "localModule");
    Read(j, "lastSync", o.lmLastSync, "localModule");
}

// Every caller passes bounds that fit in int, so the narrowing cast keeps the value.
int ParseInt(const std::string& option, const std::string& text, long long min, long long max) {
    return static_cast<int>(emulators::ParseWholeNumber(option, text, min, max));
}

// "/api/v4/true-api" passes; "api", "/api/" and the empty string fail.
std::string CheckedApiPath(const std::string& path) {
    if (path.empty() || path[0] != '/' || path.back() == '/') {
        Fail("the API path must begin with \"/\" and not end with it, got \"" + path + "\"");
    }
    return path;
}

// Makes two-digit prefixes with avgTimeMs of 10 ms per step. A count of 3 gives /cdn01 at 10 ms,
// /cdn02 at 20 ms and /cdn03 at 30 ms. The caller allows counts up to 99.
std::vector<CdnHost> NumberedHosts(int count) {
    std::vector<CdnHost> hosts;
    for (int i = 1; i <= count; ++i) {
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        hosts.push_back({"/cdn" + n, "", 10 * i});
    }
    return hosts;
}

} // namespace

// Two shapes are tried in order. "01" followed by 14 digits gives those digits:
// "0112345678901234xyz" gives "12345678901234". Otherwise, 14 leading digits are returned, and
// anything else gives an empty string.
std::string GtinOf(const std::string& code) {
    const auto digits = [&](std::size_t from, std::size_t n) {
        // Positions past the end count as not digits, so short codes fall through instead of being
        // read beyond their length.
        if (code.size() < from + n) {
            return false;
        }
        for (std::size_t i = from; i < from + n; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(code[i]))) {
                return false;
            }
        }
        return true;
    };
    // A 14-digit code such as "01234567890123" fails this test, because it needs 16 characters,
    // and is taken whole below.
    if (code.compare(0, 2, "01") == 0 && digits(2, 14)) {
        return code.substr(2, 14);
    }
    if (digits(0, 14)) {
        return code.substr(0, 14);
    }
    return {};
}

// A 29-character code gives its first 21 characters. Any other length is cut before the first GS
// (0x1D), and a code without a GS comes back whole.
std::string IdentificationPart(const std::string& code) {
    if (code.size() == 29) {
        return code.substr(0, 21);
    }
    return code.substr(0, code.find('\x1d'));
}

void ApplyConfig(const std::string& jsonText, SimOptions& o) {
    // Parsing without exceptions marks invalid JSON as discarded, so a syntax error fails with the
    // same message as a non-object.
    const Json j = Json::parse(jsonText, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Fail("the file is not a JSON object");
    }
    const std::string where = "the file";
    RefuseUnknownKeys(j,
                      {"port", "lmPort", "apiPath", "token", "hosts", "directoryAvgTimeMs", "localModule",
                       "codes", "faults"},
                      where);
    Read(j, "port", o.port, where);
    Read(j, "lmPort", o.lmPort, where);
    // Both ranges are checked after both reads, so a file may set either port alone. An lmPort of
    // -1 comes only from the default or a file, since --lm-port takes 0..65535.
    if (o.port < 0 || o.port > 65535 || o.lmPort < -1 || o.lmPort > 65535) {
        Fail("port must be 0..65535 and lmPort -1..65535");
    }
    Read(j, "apiPath", o.apiPath, where);
    // Checked even when the file has no "apiPath", which checks the current value again.
    o.apiPath = CheckedApiPath(o.apiPath);
    Read(j, "token", o.token, where);
    Read(j, "directoryAvgTimeMs", o.directoryAvgTimeMs, where);
    if (j.contains("hosts")) {
        ReadHosts(j["hosts"], o);
    }
    if (j.contains("localModule")) {
        ReadLocalModule(j["localModule"], o);
    }
    if (j.contains("codes")) {
        ReadCodes(j["codes"], o);
    }
    // Assigned, not appended: the fault list becomes this file's, and it is empty when the file
    // has no "faults" key.
    o.faults = emulators::ReadFaultList(j, ReadFault);
}

void ApplyConfigFile(const std::string& path, SimOptions& options) {
    ApplyConfig(emulators::ReadConfigText(path), options);
}

const char* CommandLineHelp() {
    return "mark_api_sim - the marking system's online API and its local module, simulated\n"
           "\n"
           "  --port N              API port on 127.0.0.1 (default 0 = any free port)\n"
           "  --port-file FILE      write the API port in FILE once listening\n"
           "  --lm-port N           local module port (default: the API port; 0 = any free port)\n"
           "  --lm-port-file FILE   write the local module port in FILE once listening\n"
           "  --config FILE         JSON configuration: hosts, local module, code outcomes, faults\n"
           "  --token TEXT          the X-API-KEY every API request must carry (default test-token)\n"
           "  --api-path PATH       API path (default /api/v4/true-api)\n"
           "  --hosts N             N CDN hosts /cdn01../cdnNN on the simulator itself\n"
           "  --lm-login TEXT       local module login (default admin)\n"
           "  --lm-password TEXT    local module password (default admin)\n"
           "  --cert FILE --key FILE  serve the API over HTTPS with this certificate (PEM)\n"
           "  --lm-tls              the local module's own port over HTTPS too\n"
           "  --record-requests FILE  append every request to FILE as one JSON line\n"
           "                        (X-API-KEY and Authorization masked)\n"
           "  --help                this text\n";
}

SimOptions ParseCommandLine(int argc, const char* const* argv, bool* help) {
    const emulators::GivenOptions given = emulators::SplitCommandLine(
        argc, argv,
        {"--port", "--port-file", "--lm-port", "--lm-port-file", "--config", "--token", "--api-path",
         "--hosts", "--lm-login", "--cert", "--key", "--lm-password", "--record-requests"},
        {"--lm-tls"}, help);

    SimOptions o;
    // All --config files are applied first, in the order given, so every other option overrides
    // the files wherever it stands on the line.
    for (const auto& [name, value] : given) {
        if (name == "--config") {
            ApplyConfigFile(value, o);
        }
    }
    // The remaining options are applied in order, so a repeated option keeps its last value.
    // --hosts replaces any host list from a file.
    for (const auto& [name, value] : given) {
        if (name == "--port") {
            o.port = ParseInt(name, value, 0, 65535);
        } else if (name == "--port-file") {
            o.portFile = value;
        } else if (name == "--lm-port") {
            o.lmPort = ParseInt(name, value, 0, 65535);
        } else if (name == "--lm-port-file") {
            o.lmPortFile = value;
        } else if (name == "--token") {
            o.token = value;
        } else if (name == "--api-path") {
            o.apiPath = CheckedApiPath(value);
        } else if (name == "--hosts") {
            o.hosts = NumberedHosts(ParseInt(name, value, 1, 99));
        } else if (name == "--lm-login") {
            o.lmLogin = value;
        } else if (name == "--lm-password") {
            o.lmPassword = value;
        } else if (name == "--cert") {
            o.certFile = value;
        } else if (name == "--key") {
            o.keyFile = value;
        } else if (name == "--lm-tls") {
            o.lmTls = true;
        } else if (name == "--record-requests") {
            o.recordFile = value;
        }
    }
    // Checked after all sources are merged. A certificate needs its key, local-module TLS needs
    // both, and a local-module port file needs lmPort other than -1, so that the module has a port
    // of its own.
    if (o.certFile.empty() != o.keyFile.empty()) {
        throw std::runtime_error("--cert and --key go together");
    }
    if (o.lmTls && o.certFile.empty()) {
        throw std::runtime_error("--lm-tls needs --cert and --key");
    }
    if (!o.lmPortFile.empty() && o.lmPort < 0) {
        throw std::runtime_error("--lm-port-file needs --lm-port");
    }
    return o;
}

} // namespace orkal::markapisim
