/*
 * Tests RunMarkFormatCommand, which formats one scanned code for a given type and prints a single
 * JSON line on the output stream. The tests pass string streams, so the exit code, the output and
 * the error text can all be inspected. An accepted code and a refused code both exit with 0 and
 * print the same eight keys. Bad arguments exit with 2, print nothing on the output stream and
 * write a usage line to the error stream.
 */
#include "marking/MarkFormatCommand.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace orkal::marking {
namespace {

struct CommandRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Both streams are captured in full, so a test can also require that one of them stays empty.
CommandRun RunCommand(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = RunMarkFormatCommand(args, out, err);
    return {exitCode, out.str(), err.str()};
}

// The two inputs differ only in how the GS is written: escaped on the command line, in either
// letter case, or as the real byte. Both must give identical JSON. Checking the JSON size pins the
// set of keys at eight. The price is read from the digits after "8005": "199000" gives 1990.00.
TEST(MarkFormatCommand, PrintsWhatTheEntryDialogGetsForAnAcceptedCode) {
    // GS typed as \u001d on the command line, and as a real GS.
    for (const std::string code :
         {"010461013628057121/798DM%\\u001d8005199000\\u001D93dGVz", "010461013628057121/798DM%\x1d"
                                                                     "8005199000\x1d"
                                                                     "93dGVz"}) {
        const CommandRun run = RunCommand({"4", code});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.back(), '\n');
        const auto json = nlohmann::json::parse(run.out);
        EXPECT_EQ(json.size(), 8U);
        EXPECT_EQ(json.at("failed"), 0);
        EXPECT_EQ(json.at("formatted"), "010461013628057121/798DM%\x1d"
                                        "8005199000\x1d"
                                        "93dGVz");
        EXPECT_EQ(json.at("escaped"), "010461013628057121\\/798DM%\\u001d8005199000\\u001d93dGVz");
        EXPECT_EQ(json.at("gtin"), "04610136280571");
        EXPECT_EQ(json.at("serial"), "/798DM%");
        EXPECT_EQ(json.at("packUnits"), 10);
        EXPECT_EQ(json.at("weight"), "");
        EXPECT_EQ(json.at("mrp"), "1990.00");
    }
    // GS is written as \u001d in the output.
    EXPECT_NE(RunCommand({"13", "0104610053149777215d/wuU93dGVz3103000450"})
                  .out.find(R"(wuU\u001d93dGVz\u001d3103000450","escaped":)"),
              std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(RunCommand({"13", "0104610053149777215d/wuU93dGVz3103000450"}).out)
                  .at("weight"),
              "0.450");
}

// Type 13 takes no separators, so the escaped GS gets the code refused. The refusal is still a
// normal result: exit code 0, and every key appears in a fixed order with empty or zero values.
TEST(MarkFormatCommand, PrintsARefusalAndStillSucceeds) {
    const CommandRun run = RunCommand({"13", "0104610053149777215d/wuU\\u001d93dGVz"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(
        run.out,
        R"({"failed":1,"formatted":"","escaped":"","gtin":"","serial":"","packUnits":0,"weight":"","mrp":""})"
        "\n");
}

// The command needs exactly a TYPE and a CODE. TYPE must be a whole decimal number within 0..255,
// so "4x", "256" and "-1" are rejected like a name or a missing argument.
TEST(MarkFormatCommand, RejectsWrongArgumentsWithUsage) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"4"},
                                                 {"4", "x", "y"},
                                                 {"tobacco", "x"},
                                                 {"4x", "x"},
                                                 {"256", "x"},
                                                 {"-1", "x"}}) {
        const CommandRun run = RunCommand(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("usage: orkal-tool mark-format TYPE CODE"), std::string::npos);
    }
}

} // namespace
} // namespace orkal::marking
