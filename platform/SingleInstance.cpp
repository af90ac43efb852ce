/*
 * Decides whether this process is the first for a key and folder, and lets later starts reach that
 * first one. TryBecomePrimary must come first: it takes a lock file, or else sends "raise\n" to
 * the running instance's local socket. The primary later calls AcceptRaiseRequests to listen on
 * that socket, and each incoming "raise" emits raiseRequested. The lock is held in m_lock for the
 * object's whole life.
 */
#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace orkal::platform {

namespace {
constexpr char kRaiseMessage[] = "raise\n";
}

SingleInstance::SingleInstance(const QString& key, const QString& folder, QObject* parent)
    : QObject(parent), m_key(key), m_folder(folder) {}

SingleInstance::~SingleInstance() = default;

// The name is the key, a dash, and the first 12 hex digits of the SHA-1 of the folder's absolute
// path. The absolute path makes two spellings of the same folder give the same name.
QString SingleInstance::ServerName(const QString& key, const QString& folder) {
    const QByteArray where = QDir(folder).absolutePath().toUtf8();
    return key + "-" + QCryptographicHash::hash(where, QCryptographicHash::Sha1).toHex().left(12);
}

bool SingleInstance::TryBecomePrimary() {
    // Creates the folder first so the lock file can be written even on a first run.
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(m_key + ".lock"));
    m_lock->setStaleLockTime(0); // a crashed instance's lock is stale once its process is gone
    // Waits up to 100 ms for the lock.
    if (m_lock->tryLock(100))
        return true;
    QLocalSocket socket;
    socket.connectToServer(ServerName(m_key, m_folder));
    // If the primary is not listening yet, the connect fails after a second and this start still
    // returns false.
    if (socket.waitForConnected(1000)) {
        socket.write(kRaiseMessage);
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }
    return false;
}

bool SingleInstance::AcceptRaiseRequests() {
    // A second call creates no new server; it reports whether the first one listens.
    if (m_server)
        return m_server->isListening();
    const QString name = ServerName(m_key, m_folder);
    QLocalServer::removeServer(name); // leftover of a crashed instance; we hold the lock
    m_server = new QLocalServer(this);
    // UserAccessOption restricts the socket to the same user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                // Only the first chunk read is checked. The client is disconnected after it either
                // way.
                if (client->readAll().startsWith("raise"))
                    emit raiseRequested();
                client->disconnectFromServer();
            });
            // The client is freed by deleteLater once it has disconnected.
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        }
    });
    return m_server->listen(name);
}

} // namespace orkal::platform
