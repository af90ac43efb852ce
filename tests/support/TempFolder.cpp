/*
 * TestData joins ORKAL_SOURCE_DIR, tests/data and the given relative path.
 */
#include "support/TempFolder.h"

#include <QDir>

namespace orkal::testing {

QString TestData(const QString& relative) {
    const QString source = qEnvironmentVariable("ORKAL_SOURCE_DIR");
    return QDir(source).filePath("tests/data/" + relative);
}

} // namespace orkal::testing
