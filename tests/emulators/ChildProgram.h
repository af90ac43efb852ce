#pragma once
// What the simulator launchers share: starting a program of the build as a child, waiting until it
// has written the port it listens on, and ending it.
#include <string>
#include <sys/types.h>
#include <vector>

namespace orkal::testing {

std::string ReadTextFile(const std::string& path);
// Writes a non-empty configuration text to folder/config.json and adds "--config" and its path.
void AddConfigFile(std::vector<std::string>& args, const std::string& folder, const std::string& config);
// Starts args[0] with the rest as its arguments, its output appended to outputPath; throws when it
// cannot be started.
pid_t SpawnProgram(std::vector<std::string> args, const std::string& outputPath);
// Polls until the program has written a whole line to portFile and returns it. Throws, naming the
// program and quoting its output, when it exits first or does not listen within ten seconds (it is
// then killed); pid is -1 afterwards in both cases.
std::string WaitForPortLine(pid_t& pid, const std::string& portFile, const std::string& name,
                            const std::string& outputPath);
// The exit status of a program that should end by itself; -1 when it did not within the time (it
// is then killed).
int WaitForExit(pid_t pid, int timeoutMs);
// Sends the signal and reaps the program; pid becomes -1. Nothing when none runs.
void EndProgram(pid_t& pid, int signal);
// Whether the program still runs; pid becomes -1 once it has ended.
bool ProgramRunning(pid_t& pid);

} // namespace orkal::testing
