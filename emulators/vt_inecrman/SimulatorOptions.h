#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orkal::driversim {

// What the simulated marking system and fiscal storage say about one code.
struct MarkingOutcome {
    bool offline = false;          // the register works without the marking system
    int checkResult = 0;           // fiscal storage check: 0 checked, 1..4 not checked and why
    bool isValid = true;           // fiscal storage verdict when checkResult is 0
    int onlineResult = 0;          // "result" of the online check
    std::string onlineDescription; // its "description"
    int mcCheckResultRaw = 15;     // tag 2106 after the online check
    int delayMs = 300;             // time until the online check completes
};

// Outcome for codes equal to `code` or, when `code` is empty, for codes carrying `gtin`.
struct MarkingRule {
    std::string code;
    std::string gtin;
    MarkingOutcome outcome;
    bool ownDelay = false; // delayMs given for this rule, so --marking-delay leaves it alone
};

enum class FaultAction {
    Error,    // answer result/description instead of running the command
    Delay,    // run the command, answer after delayMs
    Close,    // close the connection without answering
    NotJson,  // answer with a body that is not JSON
    NoResult, // answer with a JSON object that has no "result"
};

struct FaultRule {
    std::string command; // "*" matches every command
    FaultAction action = FaultAction::Error;
    int result = 0;
    std::string description;
    int delayMs = 0;
    int times = -1;       // how often it fires; -1 = always
    int after = 0;        // matching commands let through before it fires
    bool execute = false; // Close/NotJson/NoResult: run the command before failing the answer
};

struct SimulatorOptions {
    // Listening
    std::uint16_t port = 50009; // 0 = any free port
    std::string portFile;       // where the chosen port is written once listening
    int maxConnections = 256;
    std::uint32_t maxBody = 1u << 20;
    int idleTimeoutMs = 120000;
    int frameTimeoutMs = 10000;
    bool recordRequests = false; // every whole request body goes to requests.jsonl

    // The register
    std::string stateDir = "vt_inecrman-state";
    std::string registerPort = "com3";
    std::string model = "Меркурий-185Ф";
    std::string kktNum = "00106712345678";
    std::string fnNum = "7380440700123456";
    std::string regNum = "0006432109012345";
    std::string organization = "ООО Ромашка";
    std::string organizationInn = "7701234567";
    std::string address = "г. Москва, ул. Тверская, д. 1";
    long long clockOffsetSeconds = 0;
    int sessionIdleSeconds = 300; // an abandoned session frees the port after this
    bool syncWrites = true;       // fsync fiscal documents and shift changes
    // The first receipt of a closed shift opens it in the receipt's cashier's name, as registers
    // set up for it do; otherwise a receipt needs an open shift.
    bool autoOpenShift = false;

    MarkingOutcome markingDefault;
    std::vector<MarkingRule> markingRules;
    std::vector<FaultRule> faults;
};

// Reads a configuration file (JSON) over the given options. Throws std::runtime_error naming the
// problem; unknown keys are refused so that a typo does not silently do nothing.
void ApplyConfigFile(const std::string& path, SimulatorOptions& options);
void ApplyConfig(const std::string& jsonText, SimulatorOptions& options);

// Parses the command line (defaults, then --config, then the other options). Throws
// std::runtime_error on a bad argument. Sets *help when --help was given.
SimulatorOptions ParseCommandLine(int argc, const char* const* argv, bool* help);

const char* CommandLineHelp();

} // namespace orkal::driversim
