#include "MarkCodeSamples.h"
#include "marking/FormatMarkCode.h"
#include "marking/MarkCodeParts.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace orkal::marking {
namespace {

using test::WithoutGs;

struct RealCode {
    std::string group;
    std::string code;
    std::string caseId;
};

// Public marking codes from tests/data, found through the source folder.
class RealCodes : public testing::Test {
protected:
    void SetUp() override {
        const char* sourceDir = std::getenv("ORKAL_SOURCE_DIR");
        if (sourceDir == nullptr) {
            GTEST_SKIP() << "ORKAL_SOURCE_DIR is not set (run through ctest)";
        }
        const std::string path = std::string(sourceDir) + "/tests/data/marking/marking_codes.json";
        std::ifstream file(path);
        ASSERT_TRUE(file) << path;
        for (const auto& entry : nlohmann::json::parse(file)) {
            m_codes.push_back({entry.at("group").get<std::string>(), entry.at("code").get<std::string>(),
                               entry.value("case", std::string{})});
        }
        ASSERT_FALSE(m_codes.empty());
    }

    std::vector<RealCode> m_codes;
};

const std::map<std::string, int> kGroupTypes = {
    {"tobacco_pack", 4},  {"tobacco_block", 4},   {"shoes", 5},
    {"gs1_88_crypto", 5}, {"cameras", 8},         {"perfume", 9},
    {"tyres", 10},        {"light_industry", 11}, {"light_industry_or_shoes", 11},
    {"alt_tobacco", 12},  {"dairy", 13},          {"water", 15},
    {"nicotine", 16},     {"beer", 17},           {"bad", 19},
    {"antiseptics", 20},  {"soft_drinks", 23},    {"beer_nonalcoholic", 25},
    {"bicycles", 27},
};

// Real codes whose layout is none their type accepts (the text identifies the code).
const std::vector<std::string> kRefusedLayouts = {
    "ymxGZZnG838XW",  // shoes: element 240 between serial and "91"
    "TB6qQHbmOTZBf",  // shoes: element 240 between serial and "91"
    "N4N57RSCBUZTQ",  // shoes: elements 240 and 17 between serial and "91"
    "e,s;r!t%BroGd",  // light industry: bytes outside ASCII where GS and "91" belong
    "5Ky5oR",         // dairy: "93" with three characters
    "5TXpf?A.tXlJ;Z", // cameras: type 8 is refused by the formatters
};

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool HasRefusedLayout(const RealCode& code) {
    for (const std::string& part : kRefusedLayouts) {
        if (Contains(code.code, part)) {
            return true;
        }
    }
    return false;
}

// Dairy and water layouts take no separators, so their codes are accepted only as scanners deliver
// them without GS.
bool IsSeparatedDairyOrWater(const RealCode& code) {
    return (code.group == "dairy" || code.group == "water") && Contains(code.code, "\x1d");
}

TEST_F(RealCodes, CodeOfAGroupIsAcceptedByItsMarkTypeWhenItsLayoutIsAccepted) {
    for (const RealCode& real : m_codes) {
        const auto type = kGroupTypes.find(real.group);
        if (type == kGroupTypes.end()) {
            continue;
        }
        SCOPED_TRACE(real.group + ": " + real.code);
        const bool accepted = !HasRefusedLayout(real) && !IsSeparatedDairyOrWater(real);
        const MarkFormatValues values = FormatScannedMarkCode(real.code, type->second);
        EXPECT_EQ(values.MarkFormatFailed, accepted ? 0 : 1);
        if (!accepted) {
            EXPECT_EQ(values.FormattedMarkCode, "");
            continue;
        }
        const auto parts = CutMarkCode(type->second, values.FormattedMarkCode);
        ASSERT_TRUE(parts.has_value());
        const bool packCode = real.code.size() == 29;
        EXPECT_EQ(parts->ScannedGTIN, real.code.substr(packCode ? 0 : 2, 14));
        EXPECT_EQ(values.FormattedMarkCode.substr(0, 16), real.code.substr(0, 16));
    }
}

TEST_F(RealCodes, CodeWithoutSeparatorsFormatsLikeTheSameCodeWithThem) {
    for (const RealCode& real : m_codes) {
        const auto type = kGroupTypes.find(real.group);
        if (type == kGroupTypes.end() || !Contains(real.code, "\x1d") || HasRefusedLayout(real)) {
            continue;
        }
        SCOPED_TRACE(real.group + ": " + real.code);
        const std::string withoutGs =
            FormatScannedMarkCode(WithoutGs(real.code), type->second).FormattedMarkCode;
        if (IsSeparatedDairyOrWater(real)) {
            EXPECT_EQ(withoutGs, real.code); // the separators come back where the code had them
        } else if (Contains(real.code, "923zbrLA==")) {
            // A tobacco block code with further data: nothing tells where a GS stood inside that data,
            // so only the GS before it comes back.
            EXPECT_EQ(withoutGs, real.code.substr(0, 54) + "24014276281");
        } else {
            EXPECT_EQ(withoutGs, FormatScannedMarkCode(real.code, type->second).FormattedMarkCode);
            EXPECT_NE(withoutGs, "");
        }
    }
}

TEST_F(RealCodes, InvalidCodesAreRefusedByEveryType) {
    // The volume element "335" + one character + six digits is not checked further, so these two
    // library-invalid beer codes fit the beer layout or the alternative-tobacco layout with further data.
    const std::map<std::string, std::set<int>> acceptedAnyway = {
        {"\x1d"
         "3356123456",
         {12, 17}},
        {"\x1d"
         "335112345",
         {12}},
    };
    for (const RealCode& real : m_codes) {
        if (real.group != "invalid" && real.group != "fur" && !real.group.starts_with("egais")) {
            continue;
        }
        std::set<int> expected;
        for (const auto& [part, types] : acceptedAnyway) {
            if (real.code.ends_with(part)) {
                expected = types;
            }
        }
        for (int markType = 0; markType < 256; ++markType) {
            SCOPED_TRACE(real.group + ": " + real.code + ", type " + std::to_string(markType));
            EXPECT_EQ(FormatScannedMarkCode(real.code, markType).MarkFormatFailed,
                      expected.contains(markType) ? 0 : 1);
        }
    }
}

TEST_F(RealCodes, TobaccoCodesGivePackUnitsAndMaximumRetailPrice) {
    // Cases 5.10 and 5.11 sell a pack below 100 and above 135 roubles. The block codes of cases 5.3 and 5.9
    // carry 090000 and 180000, read as kopecks.
    const std::map<std::string, std::pair<int, std::string>> expected = {
        {"5.10", {1, "81.00"}},
        {"5.11", {1, "145.00"}},
        {"5.3", {10, "900.00"}},
        {"5.9", {10, "1800.00"}},
    };
    std::size_t seen = 0;
    for (const RealCode& real : m_codes) {
        const auto found = expected.find(real.caseId);
        if (found == expected.end()) {
            continue;
        }
        SCOPED_TRACE(real.code);
        ++seen;
        const MarkFormatValues values = FormatScannedMarkCode(real.code, 4);
        EXPECT_EQ(values.PackUnitsInCode, found->second.first);
        const auto parts = CutMarkCode(4, values.FormattedMarkCode);
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(parts->MRPFromCode, found->second.second);
    }
    EXPECT_EQ(seen, expected.size());
}

} // namespace
} // namespace orkal::marking
