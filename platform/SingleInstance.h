#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace orkal::platform {

// One running workstation per user and data folder: the first start owns a lock file and, once
// its window is up, a local socket; a later start asks the first to raise its window and then
// ends without a word.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // key names the instance (per user); folder holds the lock file.
    SingleInstance(const QString& key, const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first; false after asking the running one to come forward.
    bool TryBecomePrimary();
    // Starts answering later starts; call it once there is a window to raise. Until then a later
    // start ends quietly, so a socket that accepts also tells that the workstation is up.
    bool AcceptRaiseRequests();

    // The local socket's name: key and folder both go in, so instances of different data folders
    // never answer, nor remove, each other's socket.
    static QString ServerName(const QString& key, const QString& folder);

signals:
    void raiseRequested();

private:
    QString m_key;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace orkal::platform
