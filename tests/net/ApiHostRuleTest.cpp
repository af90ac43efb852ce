// Which addresses may receive the marking system's token.
#include "net/ApiHostRule.h"

#include <gtest/gtest.h>

using orkal::net::ApiHostRefusal;
using orkal::net::IsLoopbackUrl;

TEST(ApiHostRule, HttpsAnywhereAndPlainHttpOnlyOnThisMachine) {
    struct Case {
        const char* url;
        bool allowed;
    } const cases[] = {
        {"https://cdn.crpt.ru", true},
        {" https://cdn01.example.ru:8443/ ", true},
        {"HTTPS://CDN.EXAMPLE.RU", true},
        {"http://127.0.0.1:8780", true},
        {"http://127.9.8.7", true},
        {"http://localhost:5995", true},
        {"http://LOCALHOST", true},
        {"http://[::1]:8780", true},
        {"http://cdn.crpt.ru", false},
        {"http://192.168.1.10:5995", false},
        {"http://128.0.0.1", false},
        {"http://127.0.0.1.example.ru", false}, // a name that only starts like loopback
        {"http://localhost.example.ru", false},
        {"ftp://127.0.0.1", false},
        {"cdn.crpt.ru", false}, // no scheme
        {"127.0.0.1:8780", false},
        {"https://", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const QString refusal = ApiHostRefusal(c.url);
        EXPECT_EQ(refusal.isEmpty(), c.allowed) << c.url << ": " << refusal.toStdString();
    }
    EXPECT_TRUE(ApiHostRefusal("cdn.crpt.ru").contains("https://"));
    EXPECT_TRUE(ApiHostRefusal("http://10.0.0.5").contains("127.0.0.1"));
}

TEST(ApiHostRule, LoopbackNamesAndAddresses) {
    EXPECT_TRUE(IsLoopbackUrl("http://127.0.0.1:1"));
    EXPECT_TRUE(IsLoopbackUrl("https://localhost"));
    EXPECT_TRUE(IsLoopbackUrl("http://[::1]"));
    // 256 is no IPv4 octet, so the host is not read as a loopback address; IsLoopbackUrl itself
    // accepts either scheme.
    EXPECT_FALSE(IsLoopbackUrl("http://127.0.0.256"));
    EXPECT_FALSE(IsLoopbackUrl("http://[::2]"));
}
