#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace orkal::platform {

// One running workstation per user: the first start owns a lock file and a local socket; a later
// start tells the first to raise its window and then ends without a word.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // key names the instance (per user); folder holds the lock file.
    SingleInstance(const QString& key, const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first; false after asking the running one to come forward.
    bool TryBecomePrimary();

signals:
    void raiseRequested();

private:
    QString m_key;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace orkal::platform
