/*
 * Reads the body of a code-check answer into a CodeCheckResult, then decides whether the sale may
 * go ahead. ReadCodeCheckAnswer copies the flags and strings as text, builds the requisite and
 * stamps when the answer was read. DecideVerdict must run after it, since it judges those fields
 * together with the unit's mark type, pack count and price. The verdict comes from an ordered
 * chain of rules in which only the first failing rule refuses; the local helpers supply the
 * shelf-life list, the date parsing and the price comparison.
 */
#include "net/CodeCheckAnswer.h"

#include "shared/JsonReaders.h"
#include "shared/Money.h"

#include <QRegularExpression>

namespace orkal::net {

using shared::GetJsonArray;
using shared::GetJsonValue;
using shared::Units;
using shared::UnitsOrZero;

namespace {

// Mark types that get their own price rule in DecideVerdict: tobacco is compared with smp per
// pack, nicotine with mrp.
constexpr int kTobacco = 4;
constexpr int kNicotine = 16;
// Goods with a best-before date that the marking system knows.
bool HasShelfLife(int markType) {
    switch (markType) {
    case 13:
    case 15:
    case 17:
    case 19:
    case 20:
    case 23:
    case 25:
    case 26:
    case 28:
    case 29:
    case 30:
    case 34:
        return true;
    default:
        return false;
    }
}

// Reads one flag of the code's entry through shared::IsTrueText, so any value that function does
// not accept leaves the flag false.
bool Flag(const QString& key, const QString& text) {
    return shared::IsTrueText(GetJsonValue(key, text));
}

// An ISO 8601 date or moment as the moment it names, in UTC: "2026-12-31", "2026-12-31T00:00:00Z",
// "2026-12-31T00:00:00.123456+03:00"; a moment without a zone counts as UTC. Invalid when
// unreadable.
QDateTime ExpireMoment(const QString& text) {
    // Compiled once and shared by every call. Groups 1-3 are the date, 4-6 the optional hour,
    // minute and second, 7 the fraction, and 8 the zone (Z, ±hh, ±hhmm or ±hh:mm).
    static const QRegularExpression iso(
        QStringLiteral(
            R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)?\s*(Z|[+-]\d{2}(?::?\d{2})?)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = iso.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Pads and then cuts the fraction to the milliseconds QTime keeps: ".123456" gives 123, ".5"
    // gives 500, and no fraction gives 000.
    const QString fraction = (m.captured(7) + "000").left(3);
    // Absent time parts read as 0, so a bare date names midnight UTC of that day.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), fraction.toInt());
    // Rejects values the pattern lets through but the calendar does not, such as month 13 or hour
    // 25.
    if (!date.isValid() || !time.isValid())
        return {};
    QDateTime moment(date, time, Qt::UTC);
    const QString zone = m.captured(8);
    if (!zone.isEmpty() && zone.compare("Z", Qt::CaseInsensitive) != 0) {
        const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
        // digits is hh or hhmm: "+03:00" gives 03 and 00, an offset of 10800 s; for "+03", mid(2,
        // 2) is empty, so it adds 0 minutes.
        const int offset = digits.left(2).toInt() * 3600 + digits.mid(2, 2).toInt() * 60;
        // Local time minus a positive offset is UTC: 2026-12-31T00:00+03:00 becomes 21:00 UTC on
        // the 30th.
        moment = moment.addSecs(zone.startsWith(QLatin1Char('+')) ? -offset : offset);
    }
    return moment;
}

// A price more than 0.001 below the least allowed one (kopecks in the answer).
bool BelowLeast(Units price, const QString& leastKopecks) {
    // Dividing by 100 brings the kopeck amount to the scale of price: 12345 kopecks compares as
    // 123.45.
    const Units least = UnitsOrZero(leastKopecks) / 100;
    // Strictly more than the tolerance, so a price exactly 1000 units below the least one still
    // passes.
    return least - price > Units(1000);
}

} // namespace

// Copies the fields as text without judging them; only DecideVerdict interprets them.
CodeCheckResult ReadCodeCheckAnswer(const QString& body, const QDateTime& answeredUtc) {
    CodeCheckResult r;
    r.reqId = GetJsonValue("reqId", body);
    r.reqTimestamp = GetJsonValue("reqTimestamp", body);
    // Without the request's id there is nothing to name in the receipt: no empty "UUID=&Time=".
    if (!r.reqId.trimmed().isEmpty())
        r.requisite = "UUID=" + r.reqId + "&Time=" + r.reqTimestamp;
    // Every code field below is looked up in this codes text rather than in the whole body.
    const QString first = GetJsonArray("codes", body);
    r.valid = Flag("valid", first);
    r.found = Flag("found", first);
    r.utilised = Flag("utilised", first);
    r.verified = Flag("verified", first);
    r.realizable = Flag("realizable", first);
    r.sold = Flag("sold", first);
    r.isTracking = Flag("isTracking", first);
    r.grayZone = Flag("grayZone", first);
    r.isBlocked = Flag("isBlocked", first);
    r.packageType = GetJsonValue("packageType", first);
    r.mrp = GetJsonValue("mrp", first);
    r.smp = GetJsonValue("smp", first);
    r.expireDate = GetJsonValue("expireDate", first);
    r.groupIds = GetJsonArray("groupIds", first);
    r.ogvs = GetJsonArray("ogvs", first);
    r.answeredUtc = answeredUtc;
    return r;
}

// Resets the verdict and refusals first, so it can run again on the same result; the requisite is
// not rebuilt, so a result refused once keeps it empty.
void DecideVerdict(CodeCheckResult& r, const CheckedUnit& unit) {
    const Units price = UnitsOrZero(unit.unitPrice);
    // Each refusal sets the code, adds its text and drops the requisite, so a refused sale carries
    // no request id.
    auto refuse = [&r](int code, const QString& text) {
        r.verdict = code;
        r.refusals << text;
        r.requisite.clear();
    };
    r.verdict = 0;
    r.refusals.clear();
    // The else-if chain stops at the first rule that fails, so refusals holds at most one text: a
    // code that is both sold and blocked gets 5, not 6.
    if (!r.found) {
        refuse(1, "КМ не найден в БД ГИС МТ.");
    } else if (!r.utilised) {
        refuse(3, "КМ эмитирован, но нет информации о его нанесении.");
    } else if (!r.verified) {
        refuse(4, "Не пройдена криптографическая проверка КМ.");
    } else if (r.sold) {
        refuse(5, "Код идентификации выведен из оборота.");
    } else if (r.isBlocked) {
        refuse(6, r.ogvs.isEmpty() ? QString("Продажа заблокирована по решению ОГВ.")
                                   : "Продажа заблокирована по решению ОГВ: " + r.ogvs);
    } else if (!r.realizable && !(unit.markType == kTobacco && r.grayZone)) {
        refuse(7, "Отсутствует информация о вводе КМ в оборот.");
    } else if (unit.markType == kTobacco && ((unit.packUnits == 1 && BelowLeast(price, r.smp)) ||
                                             (unit.packUnits == 10 && BelowLeast(price / 10, r.smp)))) {
        refuse(9,
               "Недопустимая цена продажи.\r\nЦена товара из марки меньше\r\nдопустимой минимальной цены.");
    } else if (unit.markType == kNicotine && BelowLeast(price, r.mrp)) {
        refuse(9, "Недопустимая цена продажи.\r\nЦена товара меньше допустимой минимальной цены.");
    } else if (HasShelfLife(unit.markType) && !r.expireDate.trimmed().isEmpty()) {
        const QDateTime expires = ExpireMoment(r.expireDate);
        // A date nobody can read is no proof the good is still fresh.
        if (!expires.isValid())
            refuse(10, "Срок годности товара не удалось прочитать: '" + r.expireDate.trimmed() + "'.");
        else if (r.answeredUtc >= expires)
            refuse(10, "Истек срок годности товара.");
    }
}

} // namespace orkal::net
