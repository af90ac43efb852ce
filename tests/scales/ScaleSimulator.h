#pragma once

// Starts the real scale_pos2m on a pseudo-terminal of its own and tells where it listens.

#include <string>
#include <sys/types.h>
#include <vector>

namespace orkal::testing {

class ScaleSimulator {
public:
    // Options as the program takes them ("--weight", "1234", "--fault", "late", ...).
    explicit ScaleSimulator(std::vector<std::string> args = {});
    ~ScaleSimulator();
    ScaleSimulator(const ScaleSimulator&) = delete;
    ScaleSimulator& operator=(const ScaleSimulator&) = delete;

    // The terminal's device path, as the workstation is told to use it.
    const std::string& DevicePath() const { return m_path; }
    // The weight of the next answers; the program reads it again for every request.
    void SetWeight(int grams);
    void Stop();

private:
    std::string m_root;
    std::string m_path;
    pid_t m_pid = -1;
};

// Path of the built program.
std::string ScaleSimulatorProgram();

} // namespace orkal::testing
