/*
 * Implements the framed TCP client and the process launcher used by the simulator tests. A
 * DriverConnection sends bodies behind a 4-byte big-endian length and reads answers the same way,
 * with each read bounded by one deadline through WaitReadable and ReadExactly. SimulatorProcess
 * creates a temporary root folder, spawns vt_inecrman on port 0 with its state folder and optional
 * config, reads back the port it chose, and later reads the files the program writes into the
 * state folder. Start stops any earlier run first, and the destructor stops the program before
 * removing the root.
 */
#include "emulators/DriverSimulator.h"

#include "emulators/ChildProgram.h"
#include "support/PollUntil.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orkal::testing {

namespace {

using Clock = std::chrono::steady_clock;

// A missing file reads as an empty string.
std::string ReadFile(const std::string& path) {
    return ReadTextFile(path);
}

bool WaitReadable(int fd, Clock::time_point deadline) {
    for (;;) {
        // Remaining time is recomputed on each pass, so retries after EINTR still end at the
        // original deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        const int rc = poll(&p, 1, static_cast<int>(left));
        // Also true when poll reports a hang-up or error; the following recv then sees the close.
        if (rc > 0) {
            return true;
        }
        if (rc < 0 && errno != EINTR) {
            return false;
        }
    }
}

// Reads exactly n bytes; false on close, error or time-out.
bool ReadExactly(int fd, char* out, std::size_t n, Clock::time_point deadline) {
    // The deadline covers all partial reads together, not each recv.
    std::size_t got = 0;
    while (got < n) {
        if (!WaitReadable(fd, deadline)) {
            return false;
        }
        const ssize_t r = recv(fd, out + got, n - got, 0);
        if (r <= 0) {
            if (r < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        got += static_cast<std::size_t>(r);
    }
    return true;
}

} // namespace

std::string SimulatorProgram() {
    const char* dir = std::getenv("ORKAL_BIN_DIR");
    // Without ORKAL_BIN_DIR the program is looked for in the working directory.
    return std::string(dir != nullptr ? dir : ".") + "/vt_inecrman";
}

std::string DriverFrame(std::string_view body) {
    // The length is cut to 32 bits and written most significant byte first: a 300-byte body gets
    // the header bytes 0, 0, 1, 44.
    const auto n = static_cast<std::uint32_t>(body.size());
    std::string frame{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                      static_cast<char>(n)};
    frame.append(body);
    return frame;
}

DriverConnection::DriverConnection(std::uint16_t port) {
    // SOCK_CLOEXEC keeps test sockets out of programs spawned later by fork and execv.
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_fd < 0 || connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // The message is built before close so errno still describes the failed call.
        const std::string message = std::string("cannot connect to the driver: ") + std::strerror(errno);
        if (m_fd >= 0) {
            close(m_fd);
        }
        throw std::runtime_error(message);
    }
    const int one = 1;
    // Without Nagle's delay a small frame goes out at once instead of waiting for more data.
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

DriverConnection::~DriverConnection() {
    close(m_fd);
}

void DriverConnection::SendRaw(std::string_view bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error instead of a SIGPIPE that would
        // end the test process.
        const ssize_t n = send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            throw std::runtime_error("cannot send to the driver");
        }
        sent += static_cast<std::size_t>(n);
    }
}

std::optional<std::string> DriverConnection::ReadBody(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    unsigned char header[4];
    if (!ReadExactly(m_fd, reinterpret_cast<char*>(header), 4, deadline)) {
        return std::nullopt;
    }
    // Reassembles the big-endian length written by DriverFrame.
    const std::uint32_t n = (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) |
                            (std::uint32_t{header[2]} << 8) | header[3];
    // The body shares the header's deadline, so timeoutMs bounds the whole answer.
    std::string body(n, '\0');
    if (!ReadExactly(m_fd, body.data(), n, deadline)) {
        return std::nullopt;
    }
    return body;
}

json DriverConnection::Exchange(const json& request, int timeoutMs) {
    SendBody(request.dump());
    const auto body = ReadBody(timeoutMs);
    if (!body) {
        throw std::runtime_error("no answer to " + request.dump());
    }
    return json::parse(*body);
}

bool DriverConnection::WaitClosed(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[4096];
    for (;;) {
        if (!WaitReadable(m_fd, deadline)) {
            return false;
        }
        const ssize_t n = recv(m_fd, buf, sizeof buf, 0);
        // Data is read and dropped until recv reports an orderly close (0) or an error such as a
        // reset; EINTR retries.
        if (n == 0 || (n < 0 && errno != EINTR)) {
            return true;
        }
    }
}

SimulatorProcess::SimulatorProcess(std::string stateDir) {
    char pattern[] = "/tmp/vt_inecrman-test-XXXXXX";
    // mkdtemp fills in the XXXXXX of pattern in place.
    if (mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    m_root = pattern;
    // Only a state folder made here lies inside m_root and is removed with it; a given folder is
    // outside the fresh root and survives.
    m_ownState = stateDir.empty();
    m_stateDir = m_ownState ? m_root + "/state" : stateDir;
}

SimulatorProcess::~SimulatorProcess() {
    // Stopping first keeps the program from writing into the folder while it is removed; removal
    // errors are ignored.
    Stop();
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
}

pid_t SimulatorProcess::Spawn(const Launch& launch) {
    const std::string portFile = m_root + "/port";
    // A port file left by an earlier start would otherwise be read as the new port.
    std::filesystem::remove(portFile);
    // Port 0 lets the program choose a free port, which it writes to the port file.
    std::vector<std::string> args{SimulatorProgram(), "--port",  "0",       "--port-file",
                                  portFile,           "--state", m_stateDir};
    AddConfigFile(args, m_root, launch.config);
    args.insert(args.end(), launch.args.begin(), launch.args.end());
    return SpawnProgram(args, m_root + "/stderr.txt");
}

void SimulatorProcess::Start(const Launch& launch) {
    Stop();
    m_pid = Spawn(launch);
    // stoi ignores the trailing newline of the port line.
    m_port = static_cast<std::uint16_t>(
        std::stoi(WaitForPortLine(m_pid, m_root + "/port", "vt_inecrman", m_root + "/stderr.txt")));
}

int SimulatorProcess::RunToExit(const Launch& launch, int timeoutMs) {
    Stop();
    // The child is never stored in m_pid: WaitForExit reaps it, or kills it after the time-out.
    return WaitForExit(Spawn(launch), timeoutMs);
}

void SimulatorProcess::Stop() {
    EndProgram(m_pid, SIGTERM);
}

void SimulatorProcess::Kill() {
    EndProgram(m_pid, SIGKILL);
}

bool SimulatorProcess::Running() {
    return ProgramRunning(m_pid);
}

json SimulatorProcess::Exchange(const json& request) {
    // A fresh connection per call, closed when c goes out of scope.
    DriverConnection c(m_port);
    return c.Exchange(request);
}

std::string SimulatorProcess::OpenSession() {
    const json answer = Exchange({{"sessionKey", nullptr},
                                  {"command", "OpenSession"},
                                  {"portName", "com3"},
                                  {"baudRate", 115200},
                                  {"model", "185F"}});
    if (answer.value("result", -1) != 0) {
        throw std::runtime_error("OpenSession refused: " + answer.dump());
    }
    // at throws if an accepted answer has no sessionKey.
    return answer.at("sessionKey").get<std::string>();
}

std::vector<json> SimulatorProcess::Journal() const {
    std::vector<json> docs;
    // One JSON document per line; blank lines are skipped.
    std::istringstream lines(ReadFile(m_stateDir + "/journal.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            docs.push_back(json::parse(line));
        }
    }
    return docs;
}

std::vector<std::string> SimulatorProcess::Requests() const {
    std::vector<std::string> bodies;
    std::istringstream lines(ReadFile(m_stateDir + "/requests.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            // Each line is a JSON string holding one raw request body.
            bodies.push_back(json::parse(line).get<std::string>());
        }
    }
    return bodies;
}

std::string SimulatorProcess::Tape() const {
    return ReadFile(m_stateDir + "/tape.txt");
}
std::string SimulatorProcess::Log() const {
    return ReadFile(m_stateDir + "/service.log");
}
json SimulatorProcess::State() const {
    return json::parse(ReadFile(m_stateDir + "/state.json"));
}

} // namespace orkal::testing
