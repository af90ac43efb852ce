// Linked into every test program: tells tests where the sources and the built programs are,
// keeps windows offscreen and the data folder inside the build. Values already set in the environment win.
#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("ORKAL_SOURCE_DIR", ORKAL_SOURCE_DIR_DEFAULT, 0);
        setenv("ORKAL_BIN_DIR", ORKAL_BIN_DIR_DEFAULT, 0);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // What the code under test writes to the data folder (the day log) stays in the build.
        setenv("ORKAL_DATA_DIR", ORKAL_BIN_DIR_DEFAULT "/../test-data", 0);
    }
} const g_testEnvironment;

} // namespace
