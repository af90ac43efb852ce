#include "support/TempFolder.h"

#include <QDir>

namespace orkal::testing {

QString SharedTestData(const QString& relative) {
    const QString source = qEnvironmentVariable("ORKAL_SOURCE_DIR");
    return QDir(source).filePath("../shared/testdata/" + relative);
}

} // namespace orkal::testing
