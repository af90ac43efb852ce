// The table of option names and the defaults readers assume.
#include "db/OptionNames.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace orkal::db;

TEST(OptionNames, EachNameOnceAndStorable) {
    QSet<QString> seen;
    for (const OptionName& o : OptionNameTable()) {
        const QString name = QString::fromLatin1(o.name);
        // The store compares names upper-cased, so two spellings of one name would share a row.
        EXPECT_FALSE(seen.contains(name.toUpper())) << o.name;
        seen.insert(name.toUpper());
        EXPECT_LE(name.size(), 30) << o.name; // the width of OPTION_NAME
        EXPECT_NE(o.meaning, nullptr) << o.name;
        EXPECT_EQ(FindOptionName(name), &o) << o.name;
    }
}

TEST(OptionNames, DefaultsAsReadersAssumeThem) {
    struct Case {
        const char* name;
        const char* readDefault;
    } const cases[] = {
        {"APITimeout", "1500"},
        {"apitimeout  ", "1500"}, // as the store finds it: any case, trailing blanks ignored
        {"OperDefault", "1"},
        {"APICheck", "0"},
        {"WriteLog", "0"},
        {"TimeZone", "0"},
        {"ScaleTimeout", "25"},
        {"ScaleProtocol", "0"},
        // None: a missing value means "not set" and each reader decides.
        {"Port", ""},
        {"TaxSystem", ""},
        {"PayTypeDefault", ""},
        {"Email", ""},
        // Offered by the settings dialog only; an empty stored value stays empty for readers.
        {"APIURL", ""},
        {"LMHost", ""},
        {"NoSuchOption", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OptionDefault(c.name), c.readDefault) << c.name;
    EXPECT_STREQ(FindOptionName("apiurl")->offeredValue, "/api/v4/true-api");
    EXPECT_STREQ(FindOptionName("LMHOST")->offeredValue, "http://127.0.0.1:5995");
}
