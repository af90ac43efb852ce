/*
 * Builds SimulatorOptions from defaults, an optional JSON configuration file and command-line
 * flags. ApplyConfig parses the whole text and refuses keys it does not know. It then reads each
 * known key over the current value, so absent keys keep what they had, and checks ranges
 * afterwards. Marking outcomes and fault rules go through their own readers, which apply the same
 * refuse-then-read-then-check order to each entry. ParseCommandLine applies every --config before
 * any other flag, so a flag wins over a file whatever its place on the line.
 */
#include "emulators/vt_inecrman/SimulatorOptions.h"

#include "emulators/common/CommandLine.h"
#include "emulators/common/ConfigReading.h"
#include "emulators/vt_inecrman/Json.h"

#include <map>
#include <set>
#include <stdexcept>

namespace orkal::driversim {

namespace {

using emulators::Read;
using emulators::RefuseUnknownKeys;

// Every configuration error found in this file goes through here; being noreturn lets each check
// below stand without an else branch or a dummy return.
[[noreturn]] void Fail(const std::string& what) {
    emulators::FailConfig(what);
}

// The outcome comes in by value as a starting point: keys present overwrite its fields, absent
// keys keep them. extraKeys lets a caller admit keys it reads itself, such as "code" and "gtin"
// for marking.codes entries.
MarkingOutcome ReadOutcome(const Json& j, MarkingOutcome outcome, const std::string& where,
                           const std::set<std::string>& extraKeys = {}) {
    if (!j.is_object()) {
        Fail(where + " must be an object");
    }
    std::set<std::string> known{"offline",           "checkResult",      "isValid", "onlineResult",
                                "onlineDescription", "mcCheckResultRaw", "delayMs"};
    known.insert(extraKeys.begin(), extraKeys.end());
    RefuseUnknownKeys(j, known, where);
    Read(j, "offline", outcome.offline, where);
    Read(j, "checkResult", outcome.checkResult, where);
    Read(j, "isValid", outcome.isValid, where);
    Read(j, "onlineResult", outcome.onlineResult, where);
    Read(j, "onlineDescription", outcome.onlineDescription, where);
    Read(j, "mcCheckResultRaw", outcome.mcCheckResultRaw, where);
    Read(j, "delayMs", outcome.delayMs, where);
    // Only delayMs is range-checked here; the other outcome fields are stored as read.
    if (outcome.delayMs < 0) {
        Fail("delayMs must not be negative in " + where);
    }
    return outcome;
}

// Names must match exactly, including case, so "Delay" is refused; the table is built once on
// first use.
FaultAction ParseAction(const std::string& text) {
    static const std::map<std::string, FaultAction> kActions{{"error", FaultAction::Error},
                                                             {"delay", FaultAction::Delay},
                                                             {"close", FaultAction::Close},
                                                             {"notJson", FaultAction::NotJson},
                                                             {"noResult", FaultAction::NoResult}};
    const auto it = kActions.find(text);
    if (it == kActions.end()) {
        Fail("unknown fault action \"" + text + "\" (error, delay, close, notJson, noResult)");
    }
    return it->second;
}

// A fault rule starts from FaultRule's defaults, so a rule that omits "times" fires every time and
// one that omits "after" fires from the first matching command.
FaultRule ReadFault(const Json& j, const std::string& where) {
    if (!j.is_object()) {
        Fail(where + " must be an object");
    }
    RefuseUnknownKeys(
        j, {"command", "action", "result", "description", "delayMs", "times", "after", "execute"}, where);
    FaultRule f;
    Read(j, "command", f.command, where);
    // An empty name is refused; "*" is the way to match every command.
    if (f.command.empty()) {
        Fail(where + " needs \"command\" (a command name or \"*\")");
    }
    // The action defaults to "error" when the key is absent, so a rule giving only {"command":
    // "X"} is an error fault and is then refused at the check below because its result stays 0.
    std::string action = "error";
    Read(j, "action", action, where);
    f.action = ParseAction(action);
    Read(j, "result", f.result, where);
    Read(j, "description", f.description, where);
    Read(j, "delayMs", f.delayMs, where);
    Read(j, "times", f.times, where);
    Read(j, "after", f.after, where);
    Read(j, "execute", f.execute, where);
    if (f.action == FaultAction::Error && f.result == 0) {
        Fail(where + ": an error fault needs a non-zero \"result\"");
    }
    if (f.delayMs < 0) {
        Fail(where + ": delayMs must not be negative");
    }
    if (f.after < 0) {
        Fail(where + ": after must not be negative");
    }
    return f;
}

// "default" is read before "codes" whatever their order in the JSON, so every code entry starts
// from the default as this file left it. Rules are appended to markingRules, so with several
// --config files the rules of all of them accumulate.
void ReadMarking(const Json& j, SimulatorOptions& options) {
    if (!j.is_object()) {
        Fail("\"marking\" must be an object");
    }
    RefuseUnknownKeys(j, {"default", "codes"}, "marking");
    if (j.contains("default")) {
        options.markingDefault = ReadOutcome(j["default"], options.markingDefault, "marking.default");
    }
    if (j.contains("codes")) {
        if (!j["codes"].is_array()) {
            Fail("marking.codes must be an array");
        }
        int index = 0;
        for (const Json& entry : j["codes"]) {
            const std::string where = "marking.codes[" + std::to_string(index++) + "]";
            MarkingRule rule;
            // Example: with marking.default giving delayMs 500, an entry {"gtin": "X"} without
            // delayMs gets 500 and every other field of the default.
            rule.outcome = ReadOutcome(entry, options.markingDefault, where, {"code", "gtin"});
            Read(entry, "code", rule.code, where);
            Read(entry, "gtin", rule.gtin, where);
            // Presence of the key is what counts, not its value: an entry that repeats the
            // default's delay still keeps it against --marking-delay.
            rule.ownDelay = entry.contains("delayMs");
            // The two emptiness tests are equal when both fields are empty or both are set; both
            // cases are refused.
            if (rule.code.empty() == rule.gtin.empty()) {
                Fail(where + " needs exactly one of \"code\" and \"gtin\"");
            }
            options.markingRules.push_back(std::move(rule));
        }
    }
}

int ParseInt(const std::string& option, const std::string& text, long long min, long long max) {
    return static_cast<int>(emulators::ParseWholeNumber(option, text, min, max));
}

} // namespace

// Parsing with exceptions turned off yields a discarded value on a syntax error, so bad syntax and
// a top level that is not an object get the same message.
void ApplyConfig(const std::string& jsonText, SimulatorOptions& o) {
    const Json j = Json::parse(jsonText, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Fail("the file is not a JSON object");
    }
    RefuseUnknownKeys(j,
                      {"port", "maxConnections", "maxBody", "idleTimeoutMs", "frameTimeoutMs", "registerPort",
                       "model", "kktNum", "fnNum", "regNum", "organization", "organizationInn", "address",
                       "clockOffsetSeconds", "sessionIdleSeconds", "syncWrites", "autoOpenShift", "marking",
                       "faults"},
                      "the file");
    const std::string where = "the file";
    // The port is read into an int first so that a value such as 70000 is refused here instead of
    // wrapping to 4464 in the uint16_t cast.
    int port = o.port;
    Read(j, "port", port, where);
    if (port < 0 || port > 65535) {
        Fail("port must be 0..65535");
    }
    o.port = static_cast<std::uint16_t>(port);
    Read(j, "maxConnections", o.maxConnections, where);
    Read(j, "maxBody", o.maxBody, where);
    Read(j, "idleTimeoutMs", o.idleTimeoutMs, where);
    Read(j, "frameTimeoutMs", o.frameTimeoutMs, where);
    Read(j, "registerPort", o.registerPort, where);
    Read(j, "model", o.model, where);
    Read(j, "kktNum", o.kktNum, where);
    Read(j, "fnNum", o.fnNum, where);
    Read(j, "regNum", o.regNum, where);
    Read(j, "organization", o.organization, where);
    Read(j, "organizationInn", o.organizationInn, where);
    Read(j, "address", o.address, where);
    Read(j, "clockOffsetSeconds", o.clockOffsetSeconds, where);
    Read(j, "sessionIdleSeconds", o.sessionIdleSeconds, where);
    Read(j, "syncWrites", o.syncWrites, where);
    Read(j, "autoOpenShift", o.autoOpenShift, where);
    // Checked after all reads, so the values tested are the final ones from defaults, earlier
    // files and this one.
    if (o.maxConnections < 1 || o.idleTimeoutMs < 1 || o.frameTimeoutMs < 1 || o.sessionIdleSeconds < 1) {
        Fail("maxConnections, idleTimeoutMs, frameTimeoutMs and sessionIdleSeconds must be positive");
    }
    if (j.contains("marking")) {
        ReadMarking(j["marking"], o);
    }
    // The fault list is assigned as a whole rather than appended to.
    o.faults = emulators::ReadFaultList(j, ReadFault);
}

void ApplyConfigFile(const std::string& path, SimulatorOptions& options) {
    ApplyConfig(emulators::ReadConfigText(path), options);
}

const char* CommandLineHelp() {
    return "vt_inecrman - fiscal register driver service with a simulated register\n"
           "\n"
           "  --port N              listen on 127.0.0.1:N (default 50009; 0 = any free port)\n"
           "  --port-file FILE      write the port in FILE once listening\n"
           "  --state DIR           state folder: register state, tape.txt, journal.jsonl, service.log\n"
           "                        (created when missing; default ./vt_inecrman-state)\n"
           "  --config FILE         JSON configuration: register data, marking outcomes, faults\n"
           "  --register-port NAME  serial port the register answers on (default com3)\n"
           "  --clock-offset SEC    register clock = system clock + SEC seconds\n"
           "  --marking-delay MS    time until an online marking check completes (default 300)\n"
           "  --record-requests     write every request body received to requests.jsonl\n"
           "                        in the state folder, one JSON string a line\n"
           "  --auto-open-shift     the first receipt of a closed shift opens it\n"
           "  --help                this text\n";
}

SimulatorOptions ParseCommandLine(int argc, const char* const* argv, bool* help) {
    const emulators::GivenOptions given =
        emulators::SplitCommandLine(argc, argv,
                                    {"--port", "--port-file", "--state", "--config", "--register-port",
                                     "--clock-offset", "--marking-delay"},
                                    {"--record-requests", "--auto-open-shift"}, help);

    SimulatorOptions o;
    // First pass: every --config file in command-line order, so a later file overrides an earlier
    // one key by key and the flags below override them all.
    for (const auto& [name, value] : given) {
        if (name == "--config") {
            ApplyConfigFile(value, o);
        }
    }
    for (const auto& [name, value] : given) {
        if (name == "--port") {
            o.port = static_cast<std::uint16_t>(ParseInt(name, value, 0, 65535));
        } else if (name == "--port-file") {
            o.portFile = value;
        } else if (name == "--state") {
            o.stateDir = value;
        } else if (name == "--register-port") {
            o.registerPort = value;
        } else if (name == "--clock-offset") {
            // The range is a hundred years of 365 days either way, in seconds.
            o.clockOffsetSeconds = ParseInt(name, value, -100 * 365 * 86400LL, 100 * 365 * 86400LL);
        } else if (name == "--record-requests") {
            o.recordRequests = true;
        } else if (name == "--auto-open-shift") {
            o.autoOpenShift = true;
        } else if (name == "--marking-delay") {
            o.markingDefault.delayMs = ParseInt(name, value, 0, 3600 * 1000);
            for (MarkingRule& rule : o.markingRules) {
                if (!rule.ownDelay) {
                    rule.outcome.delayMs = o.markingDefault.delayMs;
                }
            }
        }
    }
    return o;
}

} // namespace orkal::driversim
