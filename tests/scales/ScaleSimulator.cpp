#include "ScaleSimulator.h"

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
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

std::string ScaleSimulatorProgram() {
    const char* dir = std::getenv("ORKAL_BIN_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/scale_pos2m";
}

ScaleSimulator::ScaleSimulator(std::vector<std::string> args) {
    std::string pattern = (std::filesystem::temp_directory_path() / "scale_pos2m.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    m_root = pattern;
    const std::string pathFile = m_root + "/path";
    const std::string weightFile = m_root + "/weight";
    std::vector<std::string> all{ScaleSimulatorProgram(), "--path-file", pathFile, "--weight-file",
                                 weightFile};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string errPath = m_root + "/stderr.txt";
    m_pid = ::fork();
    if (m_pid == 0) {
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (err >= 0) {
            ::dup2(err, 1);
            ::dup2(err, 2);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (m_pid < 0)
        throw std::runtime_error("cannot start scale_pos2m");
    bool exited = false;
    const bool ready = PollUntil(
        [&] {
            int status = 0;
            exited = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
            m_path = ReadFile(pathFile);
            return exited || (!m_path.empty() && m_path.back() == '\n');
        },
        std::chrono::seconds(10), std::chrono::milliseconds(5));
    if (exited || !ready) {
        if (!exited)
            Stop();
        m_pid = -1;
        throw std::runtime_error("scale_pos2m did not start: " + ReadFile(errPath));
    }
    m_path.pop_back();
}

ScaleSimulator::~ScaleSimulator() {
    Stop();
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
}

void ScaleSimulator::SetWeight(int grams) {
    const std::string file = m_root + "/weight";
    {
        std::ofstream out(file + ".tmp", std::ios::trunc);
        out << grams << '\n';
    }
    std::filesystem::rename(file + ".tmp", file);
}

void ScaleSimulator::Stop() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
}

} // namespace orkal::testing
