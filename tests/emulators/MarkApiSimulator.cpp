/*
 * Runs the mark_api_sim program as a child process for tests, each instance owning a temporary
 * folder under /tmp that holds the port files, the combined output file and the request record.
 * Start and RunToExit both stop any earlier child and then go through Spawn. Spawn asks for port 0
 * on both listeners, so the program picks free ports and writes them to files. Start reads those
 * ports back, and Requests parses the record file. The destructor stops the child and removes the
 * folder, ignoring errors.
 */
#include "emulators/MarkApiSimulator.h"

#include "emulators/ChildProgram.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace orkal::testing {

namespace {

std::string ReadFile(const std::string& path) {
    return ReadTextFile(path);
}

} // namespace

// Uses ORKAL_BIN_DIR when it is set, else the current directory. For example,
// ORKAL_BIN_DIR=/build/bin gives /build/bin/mark_api_sim.
std::string MarkApiSimulatorProgram() {
    const char* dir = std::getenv("ORKAL_BIN_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/mark_api_sim";
}

MarkApiSimulator::MarkApiSimulator() {
    // mkdtemp rewrites the six X's in place, so the pattern must be a writable array, not a
    // pointer to a literal.
    char pattern[] = "/tmp/mark_api_sim-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    m_root = pattern;
}

MarkApiSimulator::~MarkApiSimulator() {
    Stop();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_root, ec);
}

pid_t MarkApiSimulator::Spawn(const Launch& launch) {
    // Old port files are deleted first so that the wait cannot pick up a port written by a
    // previous run.
    std::filesystem::remove(m_root + "/port");
    std::filesystem::remove(m_root + "/lmport");
    std::vector<std::string> args{MarkApiSimulatorProgram(),
                                  "--port",
                                  "0",
                                  "--port-file",
                                  m_root + "/port",
                                  "--lm-port",
                                  "0",
                                  "--lm-port-file",
                                  m_root + "/lmport",
                                  "--record-requests",
                                  RequestFile()};
    AddConfigFile(args, m_root, launch.config);
    // The caller's options go last, after the fixed ones and whatever AddConfigFile appends.
    args.insert(args.end(), launch.args.begin(), launch.args.end());
    return SpawnProgram(args, m_root + "/output.txt");
}

void MarkApiSimulator::Start(const Launch& launch) {
    Stop();
    m_pid = Spawn(launch);
    // The module's port is written before the API's, so the API's port file means both listen.
    m_apiPort = static_cast<std::uint16_t>(
        std::stoi(WaitForPortLine(m_pid, m_root + "/port", "mark_api_sim", m_root + "/output.txt")));
    // There is no wait here, because of the write order noted above. std::stoi throws if the file
    // is empty or not a number.
    m_lmPort = static_cast<std::uint16_t>(std::stoi(ReadFile(m_root + "/lmport")));
}

int MarkApiSimulator::RunToExit(const Launch& launch, int timeoutMs) {
    Stop();
    // The spawned pid goes straight to WaitForExit and is not stored in m_pid, so Stop and Running
    // do not see this child.
    return WaitForExit(Spawn(launch), timeoutMs);
}

void MarkApiSimulator::Stop() {
    EndProgram(m_pid, SIGTERM);
}

bool MarkApiSimulator::Running() {
    return ProgramRunning(m_pid);
}

std::string MarkApiSimulator::Output() const {
    return ReadFile(m_root + "/output.txt");
}

std::vector<nlohmann::json> MarkApiSimulator::Requests() const {
    std::vector<nlohmann::json> records;
    std::istringstream lines(ReadFile(RequestFile()));
    // Blank lines are skipped; any other line that is not valid JSON makes json::parse throw.
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            records.push_back(nlohmann::json::parse(line));
        }
    }
    return records;
}

} // namespace orkal::testing
