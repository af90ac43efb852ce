#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace orkal::net {

// What the marking system's answer to a code check says about the code, read as the answer
// readers read it: the first occurrence of each key, the flags true only when written "true".
struct CodeCheckResult {
    bool found = false, utilised = false, valid = false, verified = false, sold = false, isBlocked = false,
         realizable = false, isTracking = false, grayZone = false;
    QString ogvs, groupIds, packageType, expireDate, mrp, smp, reqId, reqTimestamp;
    QString requisite;     // "UUID=" + reqId + "&Time=" + reqTimestamp; empty once refused
    QDateTime answeredUtc; // when the answer was read
    int verdict = 0;       // 0 the sale is allowed, 1..10 refused
    QStringList refusals;  // the texts of the refusal
};

// Reads a 200 answer to "/codes/check".
CodeCheckResult ReadCodeCheckAnswer(const QString& body, const QDateTime& answeredUtc);

// The unit being sold: its mark type, how many packs its code covers, and the price it is sold at
// (for tobacco the price in its code).
struct CheckedUnit {
    int markType = 0;
    int packUnits = 0;
    QString unitPrice;
};

// Decides the sale by the first rule that refuses it, with that rule's text; a refused code keeps
// no requisite.
void DecideVerdict(CodeCheckResult& result, const CheckedUnit& unit);

} // namespace orkal::net
