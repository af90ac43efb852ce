#include "emulators/MarkApiSimulator.h"

#include "support/PollUntil.h"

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
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

std::string MarkApiSimulatorProgram() {
    const char* dir = std::getenv("ORKAL_BIN_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/mark_api_sim";
}

MarkApiSimulator::MarkApiSimulator() {
    char pattern[] = "/tmp/mark_api_sim-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    m_root = pattern;
}

MarkApiSimulator::~MarkApiSimulator() {
    Stop();
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
}

pid_t MarkApiSimulator::Spawn(const Launch& launch) {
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
    if (!launch.config.empty()) {
        const std::string configPath = m_root + "/config.json";
        std::ofstream(configPath, std::ios::binary | std::ios::trunc) << launch.config;
        args.push_back("--config");
        args.push_back(configPath);
    }
    args.insert(args.end(), launch.args.begin(), launch.args.end());
    const std::string outPath = m_root + "/output.txt";

    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) {
        throw std::runtime_error("cannot start mark_api_sim");
    }
    return pid;
}

void MarkApiSimulator::Start(const Launch& launch) {
    Stop();
    m_pid = Spawn(launch);
    // The module's port is written before the API's, so the API's port file means both listen.
    bool exited = false;
    std::string portText;
    const bool listening = PollUntil(
        [&] {
            int status = 0;
            exited = waitpid(m_pid, &status, WNOHANG) == m_pid;
            portText = ReadFile(m_root + "/port");
            return exited || (!portText.empty() && portText.back() == '\n');
        },
        std::chrono::seconds(10), std::chrono::milliseconds(5));
    if (exited) {
        m_pid = -1;
        throw std::runtime_error("mark_api_sim exited at start: " + Output());
    }
    if (!listening) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        throw std::runtime_error("mark_api_sim did not start listening");
    }
    m_apiPort = static_cast<std::uint16_t>(std::stoi(portText));
    m_lmPort = static_cast<std::uint16_t>(std::stoi(ReadFile(m_root + "/lmport")));
}

int MarkApiSimulator::RunToExit(const Launch& launch, int timeoutMs) {
    Stop();
    const pid_t pid = Spawn(launch);
    int status = 0;
    if (PollUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::milliseconds(timeoutMs),
                  std::chrono::milliseconds(5))) {
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

void MarkApiSimulator::Stop() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
}

bool MarkApiSimulator::Running() {
    if (m_pid <= 0) {
        return false;
    }
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
    }
    return true;
}

std::string MarkApiSimulator::Output() const {
    return ReadFile(m_root + "/output.txt");
}

std::vector<nlohmann::json> MarkApiSimulator::Requests() const {
    std::vector<nlohmann::json> records;
    std::istringstream lines(ReadFile(RequestFile()));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            records.push_back(nlohmann::json::parse(line));
        }
    }
    return records;
}

} // namespace orkal::testing
