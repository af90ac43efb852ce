#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace orkal::platform {

// What the program needs of an outside service: is it there, does it run, start it.
struct ServiceDefinition {
    std::function<bool()> exists;
    std::function<bool()> running;
    std::function<bool()> start; // asks for a start; true when the request was accepted
};

// Tells how a named service is checked and started on this machine.
void RegisterService(const QString& name, ServiceDefinition definition);
void UnregisterServices();

// True when a service of that name is known and present.
bool ServiceExists(const QString& name);
// True when it already runs; otherwise asks for a start and returns false, also when the start
// request was accepted (the caller looks again later).
bool EnsureServiceRunning(const QString& name);

// Building blocks for service definitions.
bool TcpPortAnswers(const QString& host, quint16 port, int timeoutMs);
bool StartDetached(const QString& program, const QStringList& arguments);

} // namespace orkal::platform
