/*
 * Runs a built program as a child process for the simulator tests and tracks it by pid.
 * SpawnProgram forks and execs it with its output appended to a file. WaitForPortLine then polls
 * until the child has written a complete port line, EndProgram signals and reaps it, and
 * WaitForExit collects the status of one that ends by itself. The pid is passed by reference and
 * set to -1 once the child is reaped, so later calls see that nothing runs.
 */
#include "emulators/ChildProgram.h"

#include "support/PollUntil.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace orkal::testing {

std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void AddConfigFile(std::vector<std::string>& args, const std::string& folder, const std::string& config) {
    if (config.empty())
        return;
    const std::string path = folder + "/config.json";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << config;
    args.push_back("--config");
    args.push_back(path);
}

pid_t SpawnProgram(std::vector<std::string> args, const std::string& outputPath) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // In the child only; appending keeps the output of earlier starts in the same file.
        const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit stops the child from going on into the parent's
        // code and destructors.
        _exit(127);
    }
    if (pid < 0)
        throw std::runtime_error("cannot start " + args.front());
    return pid;
}

std::string WaitForPortLine(pid_t& pid, const std::string& portFile, const std::string& name,
                            const std::string& outputPath) {
    bool exited = false;
    std::string portText;
    const bool listening = PollUntil(
        [&] {
            int status = 0;
            exited = waitpid(pid, &status, WNOHANG) == pid;
            portText = ReadTextFile(portFile);
            // A trailing newline marks the port line as complete, so a half-written file is not
            // taken for a port.
            return exited || (!portText.empty() && portText.back() == '\n');
        },
        std::chrono::seconds(10), std::chrono::milliseconds(5));
    if (exited) {
        // waitpid has already reaped the child.
        pid = -1;
        throw std::runtime_error(name + " exited at start: " + ReadTextFile(outputPath));
    }
    if (!listening) {
        EndProgram(pid, SIGKILL);
        throw std::runtime_error(name + " did not start listening");
    }
    return portText;
}

int WaitForExit(pid_t pid, int timeoutMs) {
    int status = 0;
    if (PollUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::milliseconds(timeoutMs),
                  std::chrono::milliseconds(5)))
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

void EndProgram(pid_t& pid, int signal) {
    if (pid > 0) {
        kill(pid, signal);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

bool ProgramRunning(pid_t& pid) {
    if (pid <= 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return false;
    }
    return true;
}

} // namespace orkal::testing
