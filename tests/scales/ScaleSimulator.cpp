/*
 * Runs the scale_pos2m simulator as a child process inside a fresh temporary folder, giving it a
 * file to write its port path to and a file to read its weight from. The constructor waits until
 * the path has been written, SetWeight replaces the weight file, and destruction stops the child
 * before removing the folder.
 */
#include "ScaleSimulator.h"

#include "emulators/ChildProgram.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace orkal::testing {

// The program is looked for in ORKAL_BIN_DIR, or in the current directory when that variable is
// unset.
std::string ScaleSimulatorProgram() {
    const char* dir = std::getenv("ORKAL_BIN_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/scale_pos2m";
}

ScaleSimulator::ScaleSimulator(std::vector<std::string> args) {
    // mkdtemp replaces the XXXXXX in the buffer itself, so pattern then holds the new folder's
    // name.
    std::string pattern = (std::filesystem::temp_directory_path() / "scale_pos2m.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    m_root = pattern;
    const std::string pathFile = m_root + "/path";
    const std::string weightFile = m_root + "/weight";
    std::vector<std::string> all{ScaleSimulatorProgram(), "--path-file", pathFile, "--weight-file",
                                 weightFile};
    all.insert(all.end(), args.begin(), args.end());
    const std::string outputPath = m_root + "/stderr.txt";
    m_pid = SpawnProgram(std::move(all), outputPath);
    m_path = WaitForPortLine(m_pid, pathFile, "scale_pos2m", outputPath);
    // The final character of the line that was read is dropped, leaving the path alone.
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
        // The weight goes to a separate file and is renamed over the real one, so the simulator
        // never reads a half-written value.
        std::ofstream out(file + ".tmp", std::ios::trunc);
        out << grams << '\n';
    }
    std::filesystem::rename(file + ".tmp", file);
}

void ScaleSimulator::Stop() {
    EndProgram(m_pid, SIGTERM);
}

} // namespace orkal::testing
