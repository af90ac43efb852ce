#pragma once

#include <QString>
#include <QTemporaryDir>

namespace orkal::testing {

// A folder removed at the end of the test; File() names a path inside it.
class TempFolder {
public:
    TempFolder() : m_dir(QDir::tempPath() + "/orkal-test-XXXXXX") {}
    QString Path() const { return m_dir.path(); }
    QString File(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// A file of the public test data in tests/data (see the README there).
QString TestData(const QString& relative);

} // namespace orkal::testing
