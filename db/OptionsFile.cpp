/*
 * Scans the legacy settings file line by line and returns part of the first line whose trimmed
 * prefix equals the key.
 */
#include "db/OptionsFile.h"

#include "db/Options.h"
#include "platform/CodePage1251.h"

#include <QFile>

namespace orkal::db {

QString ReadOptionsFile(const QString& key, int mode, QChar delimiter, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    while (!file.atEnd()) {
        QByteArray raw = file.readLine();
        // Both CR and LF are stripped, so a line end never ends up in the last field.
        while (raw.endsWith('\n') || raw.endsWith('\r'))
            raw.chop(1);
        const QString line = platform::FromCp1251(raw);
        if (TrimBlanksAndControls(line.left(key.size())) != key)
            continue;
        const QString rest = TrimBlanksAndControls(line.mid(key.size()));
        if (mode == 0)
            return rest;
        const QStringList fields = rest.split(delimiter);
        if (mode == 1)
            return fields.value(0);
        if (mode == 2)
            return fields.size() >= 2 ? fields[1] : QString();
        // Any mode other than 0, 1 or 2 gives empty text, even when a line matches.
        return {};
    }
    return {};
}

} // namespace orkal::db
