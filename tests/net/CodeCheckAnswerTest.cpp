// The marking system's answer to a code check, read from real answer bodies, and the verdict on
// the sale.
#include "net/CodeCheckAnswer.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace orkal;
using net::CheckedUnit;
using net::CodeCheckResult;

namespace {

// The fixed moment of the answer, used for every expiry comparison; the expiry cases are set
// against 10:00 UTC on this day.
const QDateTime kAnswered(QDate(2026, 12, 13), QTime(10, 0), Qt::UTC);

QString Body(const char* name) {
    // Found through ORKAL_SOURCE_DIR; a file that fails to open fails the test but still returns
    // an empty body.
    QFile file(qEnvironmentVariable("ORKAL_SOURCE_DIR") + "/tests/data/marking-api/" + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// A found, applied, verified, unsold, sellable code, with `extra` keys in its element.
QString Answer(const QString& extra = {}, const QString& flags = {}) {
    // Builds one element in which every check passes. flags is a comma-separated list of
    // key=value, and each value replaces the bare true or false after that key verbatim, so
    // found="yes" puts a string where a boolean stood.
    QString element = R"({"cis": "x", "found": true, "utilised": true, "verified": true, "sold": false, )"
                      R"("isBlocked": false, "realizable": true, "grayZone": false)";
    for (const QString& f : flags.split(',', Qt::SkipEmptyParts)) {
        const QString key = f.section('=', 0, 0), value = f.section('=', 1);
        element.replace(QRegularExpression("\"" + key + "\": \\w+"), "\"" + key + "\": " + value);
    }
    if (!extra.isEmpty())
        element += ", " + extra;
    // Extra keys go inside the element before its closing brace; the envelope adds reqId and
    // reqTimestamp, from which the requisite is formed.
    return R"({"code": 0, "codes": [)" + element + R"(}], "reqId": "r-1", "reqTimestamp": 1773404760587})";
}

// ReadCodeCheckAnswer fills the flags and fields with kAnswered as the moment, then DecideVerdict
// sets verdict, refusals and requisite on that same result.
CodeCheckResult Decided(const QString& body, const CheckedUnit& unit) {
    CodeCheckResult r = net::ReadCodeCheckAnswer(body, kAnswered);
    net::DecideVerdict(r, unit);
    return r;
}

// Dropping reqId still gives verdict 0 but no requisite; with it, the requisite is
// "UUID=r-1&Time=" followed by reqTimestamp.
TEST(CodeCheckAnswer, AnAnswerWithoutARequestIdGivesNoRequisite) {
    QString body = Answer();
    body.replace(R"("reqId": "r-1", )", "");
    const CodeCheckResult r = Decided(body, {13, 0, "1"});
    EXPECT_EQ(r.verdict, 0);
    EXPECT_TRUE(r.requisite.isEmpty()) << r.requisite.toStdString();
    EXPECT_EQ(Decided(Answer(), {13, 0, "1"}).requisite, "UUID=r-1&Time=1773404760587");
}

TEST(CodeCheckAnswer, RealAnswersAreReadAndDecided) {
    // A milk code the marking system knows but that was never applied to a pack.
    CodeCheckResult milk =
        Decided(Body("trueapi_codes_check_response_milk_not_utilised.from_esm.json"), {13, 0, "89.90"});
    EXPECT_TRUE(milk.found);
    EXPECT_TRUE(milk.verified);
    EXPECT_FALSE(milk.utilised);
    EXPECT_EQ(milk.groupIds, "8");
    EXPECT_EQ(milk.verdict, 3);
    EXPECT_EQ(milk.refusals, QStringList{"КМ эмитирован, но нет информации о его нанесении."});
    EXPECT_TRUE(milk.requisite.isEmpty()) << "a refused code keeps no requisite";

    // A nicotine product whose least price is 200.00.
    const QString ncp = Body("trueapi_codes_check_response_ncp_mrp.from_esm.json");
    CodeCheckResult cheap = Decided(ncp, {16, 0, "199.99"});
    // mrp stays in kopecks as the answer gives it: 20000 is 200.00, so 199.99 is refused with
    // verdict 9 and 200.00 is sold.
    EXPECT_EQ(cheap.mrp, "20000");
    EXPECT_EQ(cheap.verdict, 9);
    EXPECT_EQ(cheap.refusals,
              QStringList{"Недопустимая цена продажи.\r\nЦена товара меньше допустимой минимальной цены."});
    CodeCheckResult fair = Decided(ncp, {16, 0, "200.00"});
    EXPECT_EQ(fair.verdict, 0);
    EXPECT_EQ(fair.requisite, "UUID=f7b51a1b-75f0-4c3b-8843-52daa4765dea&Time=1773524146442");
}

// Each case changes one flag or field of a sellable answer. Where several fail, as in "not found
// beats everything" with utilised false and sold true, only the first applying rule gives the
// verdict and its single refusal text.
TEST(CodeCheckAnswer, TheFirstRuleThatAppliesDecides) {
    const struct {
        const char* name;
        QString body;
        CheckedUnit unit;
        int verdict;
        QString text;
    } cases[] = {
        {"sellable", Answer(), {13, 0, "10.00"}, 0, {}},
        {"not found beats everything",
         Answer({}, "found=false,utilised=false,sold=true"),
         {13, 0, "1"},
         1,
         "КМ не найден в БД ГИС МТ."},
        {"flags are true only as the text true",
         Answer({}, "found=\"yes\""),
         {13, 0, "1"},
         1,
         "КМ не найден в БД ГИС МТ."},
        {"not verified",
         Answer({}, "verified=false"),
         {13, 0, "1"},
         4,
         "Не пройдена криптографическая проверка КМ."},
        {"sold", Answer({}, "sold=true"), {13, 0, "1"}, 5, "Код идентификации выведен из оборота."},
        {"blocked by two authorities",
         Answer(R"("ogvs": ["FNS", "RAR"])", "isBlocked=true"),
         {13, 0, "1"},
         6,
         R"(Продажа заблокирована по решению ОГВ: "FNS","RAR")"},
        {"blocked without a name",
         Answer(R"("ogvs": [])", "isBlocked=true"),
         {13, 0, "1"},
         6,
         "Продажа заблокирована по решению ОГВ."},
        {"not in circulation",
         Answer({}, "realizable=false"),
         {13, 0, "1"},
         7,
         "Отсутствует информация о вводе КМ в оборот."},
        {"tobacco in the grey zone may be sold",
         Answer({}, "realizable=false,grayZone=true"),
         {4, 1, "120.00"},
         0,
         {}},
        {"a block below the least pack price",
         Answer(R"("smp": 11000)"),
         {4, 10, "1000.00"},
         9,
         "Недопустимая цена продажи.\r\nЦена товара из марки меньше\r\nдопустимой минимальной цены."},
        {"a block above it", Answer(R"("smp": 11000)"), {4, 10, "1200.00"}, 0, {}},
        {"a pack a kopeck below",
         Answer(R"("smp": 11000)"),
         {4, 1, "109.99"},
         9,
         "Недопустимая цена продажи.\r\nЦена товара из марки меньше\r\nдопустимой минимальной цены."},
        {"a pack at the least price", Answer(R"("smp": 11000)"), {4, 1, "110.00"}, 0, {}},
        {"expired at the moment of the answer",
         Answer(R"("expireDate": "2026-12-13T10:00:00.000Z")"),
         {13, 0, "1"},
         10,
         "Истек срок годности товара."},
        {"a millisecond left", Answer(R"("expireDate": "2026-12-13T10:00:00.001Z")"), {13, 0, "1"}, 0, {}},
        // The moment of the answer is 10:00 UTC: 12:59:59 at +03:00 is 09:59:59 UTC.
        {"expired by a zone offset",
         Answer(R"("expireDate": "2026-12-13T12:59:59+03:00")"),
         {13, 0, "1"},
         10,
         "Истек срок годности товара."},
        {"six fraction digits and an offset, still fresh",
         Answer(R"("expireDate": "2026-12-13T13:00:00.001500+03:00")"),
         {13, 0, "1"},
         0,
         {}},
        {"a day in the past",
         Answer(R"("expireDate": "2026-12-12")"),
         {13, 0, "1"},
         10,
         "Истек срок годности товара."},
        {"an unreadable date refuses a good with a shelf life",
         Answer(R"("expireDate": "31.12.2026")"),
         {13, 0, "1"},
         10,
         "Срок годности товара не удалось прочитать: '31.12.2026'."},
        {"no shelf life for shoes",
         Answer(R"("expireDate": "2020-01-01T00:00:00.000Z")"),
         {5, 0, "1"},
         0,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // smp 11000 is a least pack price of 110.00: a pack at 109.99 is refused and one at 110.00
        // is sold. A block of 10 at 1000.00 comes to 100.00 a pack and is refused, while 1200.00
        // is sold.
        const CodeCheckResult r = Decided(c.body, c.unit);
        // An expiry equal to kAnswered is already expired, and one a millisecond later is not.
        // 13:00:00.0015+03:00 is 10:00:00.0015 UTC, so it is still fresh, and type 5 ignores even
        // an old date.
        EXPECT_EQ(r.verdict, c.verdict);
        EXPECT_EQ(r.refusals, c.text.isEmpty() ? QStringList() : QStringList{c.text});
        // The requisite is kept exactly when the verdict is 0, so every refused case must leave it
        // empty.
        EXPECT_EQ(r.requisite.isEmpty(), c.verdict != 0);
    }
}

} // namespace
