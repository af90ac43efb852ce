#pragma once

#include "register/RegisterConnection.h"

#include <QThread>
#include <functional>

namespace orkal::kkt {

// The connection worker of the sales screen's first show: finds the register on a thread of its
// own, with its own link, and frees itself when it ends.
class ConnectionWorker : public QThread {
    Q_OBJECT
public:
    ConnectionWorker(DriverEndpoint endpoint, QString configuredPort, request::DriverLogOption log);

signals:
    void Found(const orkal::kkt::StartConnection& found);

protected:
    void run() override;

private:
    DriverEndpoint m_endpoint;
    QString m_port;
    request::DriverLogOption m_log;
};

// Starts a worker; `done` runs in the thread of `context` (the main thread), and not at all when
// `context` is gone by then.
void StartConnectionWorker(QObject* context, DriverEndpoint endpoint, QString configuredPort,
                           request::DriverLogOption log, std::function<void(const StartConnection&)> done);

} // namespace orkal::kkt
