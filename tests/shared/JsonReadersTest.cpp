/*
 * Checks readers that find a key anywhere in a JSON text. GetJsonValue gives a scalar as written
 * or a container as compact JSON; GetJsonObject gives only an object; GetJsonArray gives the text
 * between an array's brackets. A text that is not one complete JSON document gives an empty result
 * from all three. IsTrueText accepts only the word true.
 */
#include "shared/JsonReaders.h"

#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace orkal::shared {
namespace {

// Literals are read as UTF-8 so that Cyrillic keys and values compare correctly.
QString Q(const char* text) {
    return QString::fromUtf8(text);
}

// Numbers keep their written form (1.50, 1E5, a value past 64 bits), strings are unescaped, and
// null and booleans come back as words. A missing key gives empty. Only whole keys match, objects
// and arrays are searched at any depth, and the first match in document order wins.
TEST(GetJsonValue, ReadsScalarsAsWritten) {
    struct Case {
        const char* key;
        const char* text;
        const char* value;
    };
    const Case cases[] = {
        {"result", R"({"result": 0, "description": ""})", "0"},
        {"result", R"({"result":-5,"description":"Нет бумаги"})", "-5"},
        {"description", R"({"result":-5,"description":"Нет бумаги"})", "Нет бумаги"},
        {"price", R"({"price": 1.50})", "1.50"},
        {"big", R"({"big": 18446744073709551615})", "18446744073709551615"},
        {"exp", R"({"exp": 1E5})", "1E5"},
        {"flag", R"({"flag": true})", "true"},
        {"sessionKey", R"({"sessionKey": null})", "null"},
        {"text", R"({"text": "a, b} c"})", "a, b} c"},
        {"text", R"({"text": "say \"hi\" \\ \u001d \u0416"})", "say \"hi\" \\ \x1d Ж"},
        {"text", R"({"text": "  blanks kept  "})", "  blanks kept  "},
        {"missing", R"({"result": 0})", ""},
        {"result", R"({"description": "result: 7", "result": 3})", "3"},     // letters inside a value
        {"result", R"({"resultCode": 9, "result": 4})", "4"},                // letters inside a key
        {"checkResult", R"({"result":0,"fnCheck":{"checkResult":2}})", "2"}, // at any depth
        {"result", R"({"list":[{"result":1}],"result":0})", "1"},            // first in document order
        {"isValid", R"({"fnCheck":{"isValid":false}})", "false"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetJsonValue(Q(c.key), Q(c.text)), Q(c.value)) << c.key << " in " << c.text;
    }
}

// A container comes back without whitespace, but numbers inside it keep their written form, so
// 1.50 stays 1.50.
TEST(GetJsonValue, GivesContainersAsJsonText) {
    EXPECT_EQ(GetJsonValue("onlineCheck", R"({"onlineCheck": {"result": 0, "mrp": 1.50, "a": [1, "x"]}})"),
              R"({"result":0,"mrp":1.50,"a":[1,"x"]})");
    EXPECT_EQ(GetJsonValue("codes", R"({"codes": [{"cis": "0104"}, 2]})"), R"([{"cis":"0104"},2])");
}

// A broken document gives nothing even when the key looked for sits in a well-formed part before
// the break.
TEST(JsonReaders, TextThatIsNotJsonGivesNothing) {
    const char* const texts[] = {
        "",
        "ККТ: внутренняя ошибка <not json>",
        R"({"result": 0)",               // cut short
        R"({"result": 0} trailing)",     // more after the object
        R"({"result": 0, "result2": })", // broken after the key looked for
    };
    for (const char* text : texts) {
        EXPECT_EQ(GetJsonValue("result", Q(text)), "") << text;
        EXPECT_EQ(GetJsonObject("result", Q(text)), "") << text;
        EXPECT_EQ(GetJsonArray("result", Q(text)), "") << text;
    }
}

// Only an object value counts, so null or an array under the key gives empty. A key name inside a
// string value is not a match, and an empty object comes back as "{}".
TEST(GetJsonObject, TakesTheWholeNestedObject) {
    struct Case {
        const char* key;
        const char* text;
        const char* object;
    };
    const Case cases[] = {
        {"onlineCheck", R"({"onlineCheck": {"result": 0, "inner": {"a": "}"}, "mcCheckResultRaw": 15}})",
         R"({"result":0,"inner":{"a":"}"},"mcCheckResultRaw":15})"},
        {"onlineCheck", R"({"result":0,"isCompleted":false,"onlineCheck":null})", ""},
        {"onlineCheck", R"({"onlineCheck": [1]})", ""},
        {"onlineCheck", R"({"note": "onlineCheck", "onlineCheck": {}})", "{}"},
        {"fnCheck", R"({"result":0})", ""},
        {"cashierInfo", R"({"cashierInfo":{"cashierName":"Зайцева Н.В."}})",
         R"({"cashierName":"Зайцева Н.В."})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetJsonObject(Q(c.key), Q(c.text)), Q(c.object)) << c.key << " in " << c.text;
    }
}

// The outer brackets are dropped and the elements are joined by commas without spaces. An empty
// array, a non-array value and a missing key all give empty, so a caller cannot tell them apart.
TEST(GetJsonArray, TakesTheTextBetweenTheOuterBrackets) {
    struct Case {
        const char* key;
        const char* text;
        const char* inner;
    };
    const Case cases[] = {
        {"hosts", R"({"code":0,"hosts":[{"host":"https://cdn01.example"},{"host":"https://cdn02.example"}]})",
         R"({"host":"https://cdn01.example"},{"host":"https://cdn02.example"})"},
        {"groupIds", R"({"codes":[{"groupIds":[8, 15],"ogvs":[]}]})", "8,15"},
        {"ogvs", R"({"codes":[{"groupIds":[8],"ogvs":[]}]})", ""},
        {"items", R"({"items":["a]", ["b"]]})", R"("a]",["b"])"},
        {"hosts", R"({"hosts":"none"})", ""},
        {"hosts", R"({"code":0})", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetJsonArray(Q(c.key), Q(c.text)), Q(c.inner)) << c.key << " in " << c.text;
    }
}

// Array inner text needs its brackets back before it can be searched again, while a container from
// GetJsonValue is already JSON that can be searched directly.
TEST(JsonReaders, ReadAContainerTheyGaveBack) {
    // Callers read further keys from an object or array text taken out of an answer.
    const QString answer = Q(R"({"codes":[{"cis":"01046","valid":true,"mrp":12000}],"reqId":"r-1"})");
    const QString codes = GetJsonArray("codes", answer);
    EXPECT_EQ(GetJsonValue("mrp", "[" + codes + "]"), "12000");
    EXPECT_EQ(GetJsonValue("valid", GetJsonValue("codes", answer)), "true");
}

} // namespace
} // namespace orkal::shared

// Case and surrounding blanks are ignored, but 1, yes, a longer word or a quoted true followed by
// more text are all rejected.
TEST(JsonReaders, OnlyTheLiteralTrueReadsAsTrue) {
    for (const char* text : {"true", "TRUE", " True "})
        EXPECT_TRUE(orkal::shared::IsTrueText(text)) << text;
    for (const char* text : {"false", "1", "yes", "", "truee", "\"true\"x"})
        EXPECT_FALSE(orkal::shared::IsTrueText(text)) << text;
}
