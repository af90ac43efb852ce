/*
 * Finds the register at start-up on a separate thread. run() builds a DriverLink of its own and
 * emits Found with the ConnectAtStart result. StartConnectionWorker wires Found to the caller's
 * callback before start(), and the worker deletes itself once the thread finishes.
 */
#include "register/ConnectionWorker.h"

namespace orkal::kkt {

ConnectionWorker::ConnectionWorker(DriverEndpoint endpoint, QString configuredPort,
                                   request::DriverLogOption log)
    : m_endpoint(std::move(endpoint)), m_port(std::move(configuredPort)), m_log(std::move(log)) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void ConnectionWorker::run() {
    // The link exists only for this run on this thread, so its frames never mix with those of the
    // main thread's link.
    DriverLink link(m_endpoint);
    emit Found(ConnectAtStart(link, m_port, m_log));
}

void StartConnectionWorker(QObject* context, DriverEndpoint endpoint, QString configuredPort,
                           request::DriverLogOption log, std::function<void(const StartConnection&)> done) {
    auto* worker = new ConnectionWorker(std::move(endpoint), std::move(configuredPort), std::move(log));
    QObject::connect(worker, &ConnectionWorker::Found, context, std::move(done), Qt::QueuedConnection);
    worker->start();
}

} // namespace orkal::kkt
