#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace orkal::markapisim {

using Json = nlohmann::json;
// Answers keep their keys in the order written: the workstation finds a key by its first occurrence
// in the text, so the order is part of the answer.
using Answer = nlohmann::ordered_json;

// What the marking system says about one code, online and through the local module.
struct CodeOutcome {
    bool found = true;
    bool valid = true;
    bool utilised = true;
    bool verified = true;
    bool sold = false;
    bool isBlocked = false;
    bool realizable = true;
    bool grayZone = false;
    bool isTracking = false;
    int errorCode = 0;
    std::vector<std::string> ogvs;
    std::vector<int> groupIds;
    std::string packageType = "UNIT";
    std::optional<long long> mrp; // kopecks
    std::optional<long long> smp; // kopecks
    std::string expireDate;       // "yyyy-MM-ddTHH:mm:ss.SSSZ"; empty = not in the answer
    Json lmIsBlocked = false;     // the local module's "isBlocked", any JSON value
};

// Outcome for codes equal to `code` (or whose identification part it is) or, when `code` is empty,
// for codes carrying `gtin`.
struct CodeRule {
    std::string code;
    std::string gtin;
    CodeOutcome outcome;
};

enum class Endpoint { Any, CdnInfo, HealthCheck, CodesCheck, LmStatus, LmOutCheck };

enum class FaultAction {
    Status, // answer `status` with `body` instead of the real answer
    Delay,  // answer for real, `delayMs` late
    Close,  // close the connection without answering
};

struct FaultRule {
    Endpoint endpoint = Endpoint::Any;
    std::string code;                // only requests about this code (its identification part for the module)
    std::string gtin;                // only requests about codes of this GTIN
    std::optional<std::string> host; // only requests to this CDN host prefix ("" = the bare address)
    FaultAction action = FaultAction::Status;
    int status = 500;
    Json body;       // null = {"code": status, "description": ...} (module: errorCode/reason)
    int delayMs = 0; // Status and Close wait this long too
    int times = -1;  // how often it fires; -1 = always
    int after = 0;   // matching requests let through before it fires
};

// One entry of the CDN directory: a path prefix on the simulator itself, or a literal URL.
struct CdnHost {
    std::string prefix; // "/cdn01": the host is <own base URL>/cdn01
    std::string url;    // when set, listed as is (and never served here)
    int avgTimeMs = 0;  // what its health check reports
};

struct SimOptions {
    std::string bindAddress = "127.0.0.1";
    int port = 0;    // 0 = any free port
    int lmPort = -1; // -1 = the local module on the API port; 0 = any free port
    std::string portFile;
    std::string lmPortFile;
    std::string certFile; // both set: HTTPS
    std::string keyFile;
    bool lmTls = false; // the module's own port over HTTPS too
    std::string recordFile;

    std::string apiPath = "/api/v4/true-api";
    std::string token = "test-token";
    std::vector<CdnHost> hosts{{"/cdn01", "", 40}, {"/cdn02", "", 20}, {"/cdn03", "", 30}};
    int directoryAvgTimeMs = 10; // health check of the bare address

    std::string lmLogin = "admin";
    std::string lmPassword = "admin";
    std::string lmStatus = "ready";
    std::string lmVersion = "2.0.0";
    std::string lmInst = "5b1c3d2e-0a4f-4c6b-9e8d-7f6a5b4c3d2e";
    long long lmLastSync = 0; // ms since 1970; 0 = the time the simulator started

    CodeOutcome codeDefault;
    std::vector<CodeRule> codeRules;
    std::vector<FaultRule> faults;
};

// Reads a configuration (JSON) over the given options. Throws std::runtime_error naming the problem;
// unknown keys are refused so that a typo does not silently do nothing.
void ApplyConfig(const std::string& jsonText, SimOptions& options);
void ApplyConfigFile(const std::string& path, SimOptions& options);

// Defaults, then --config, then the other options. Throws std::runtime_error on a bad argument.
SimOptions ParseCommandLine(int argc, const char* const* argv, bool* help);
const char* CommandLineHelp();

// The GTIN a code carries: after "01" in a formatted code, else the leading 14 digits of a pack code.
std::string GtinOf(const std::string& code);
// What the local module is asked about: the first 21 characters of a 29-character code, else the
// code up to its first GS.
std::string IdentificationPart(const std::string& code);

} // namespace orkal::markapisim
