#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <gtest/gtest.h>

namespace orkal::testing {

// A public marking code of the group from tests/data/marking/marking_codes.json that holds the
// fragment, as a scanner types it: dairy and water codes come without group separators, which their
// layouts do not take.
inline QString RealMarkCode(const QString& group, const QString& fragment) {
    QFile file(qEnvironmentVariable("ORKAL_SOURCE_DIR") + "/tests/data/marking/marking_codes.json");
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
        return {};
    }
    for (const QJsonValue& entry : QJsonDocument::fromJson(file.readAll()).array()) {
        QString code = entry["code"].toString();
        if (group == "dairy" || group == "water")
            code.remove(QChar(0x1d));
        if (entry["group"].toString() == group && code.contains(fragment))
            return code;
    }
    ADD_FAILURE() << "no " << group.toStdString() << " code with " << fragment.toStdString();
    return {};
}

} // namespace orkal::testing
