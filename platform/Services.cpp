/*
 * Keeps a process-wide service table guarded by a mutex and keyed by lower-cased name, so
 * registration and lookup ignore letter case. The query functions copy a definition out under the
 * lock and call its functions only after the lock is released. TcpPortAnswers is a probe that
 * definitions can use.
 */
#include "platform/Services.h"

#include <QHash>
#include <QMutex>
#include <QTcpSocket>

namespace orkal::platform {
namespace {

QMutex g_mutex;
QHash<QString, ServiceDefinition>& Registry() {
    static QHash<QString, ServiceDefinition> registry;
    return registry;
}

// Returns a copy, so callbacks run without the mutex held. An unknown name yields a definition
// whose functions are all empty.
ServiceDefinition Lookup(const QString& name) {
    QMutexLocker lock(&g_mutex);
    return Registry().value(name.toLower());
}

} // namespace

void RegisterService(const QString& name, ServiceDefinition definition) {
    QMutexLocker lock(&g_mutex);
    Registry().insert(name.toLower(), std::move(definition));
}

void UnregisterServices() {
    QMutexLocker lock(&g_mutex);
    Registry().clear();
}

bool ServiceExists(const QString& name) {
    const ServiceDefinition def = Lookup(name);
    return def.exists && def.exists();
}

bool EnsureServiceRunning(const QString& name) {
    const ServiceDefinition def = Lookup(name);
    // A definition without an exists function counts as absent.
    if (!def.exists || !def.exists())
        return false;
    if (def.running && def.running())
        return true;
    // The result of start is ignored: either way the caller is told false and must ask again
    // later.
    if (def.start)
        def.start();
    return false;
}

bool TcpPortAnswers(const QString& host, quint16 port, int timeoutMs) {
    QTcpSocket socket;
    socket.connectToHost(host, port);
    const bool connected = socket.waitForConnected(timeoutMs);
    // abort drops the connection at once instead of waiting for an orderly close.
    socket.abort();
    return connected;
}

} // namespace orkal::platform
