/*
 * Resolves the program's data folder and the running program's folder from the environment, Qt's
 * standard locations or the application object.
 */
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace orkal::platform {

// A non-empty ORKAL_DATA_DIR wins and is made absolute against the current folder; otherwise the
// folder is "orkal" under the generic data location.
QString DataFolder() {
    const QString fromEnv = qEnvironmentVariable("ORKAL_DATA_DIR");
    if (!fromEnv.isEmpty())
        return QDir(fromEnv).absolutePath();
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath("orkal");
}

QString ProgramFolder() {
    // Before a QCoreApplication exists, the current folder is used.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

} // namespace orkal::platform
