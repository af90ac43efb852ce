/*
 * Runs one catalogue exchange job at a time on its own QThread, which connects and disconnects its
 * own ConnectionSet. The worker stores counts and status under m_mutex for the window to poll. It
 * asks its questions by blocking on a queued call to this object, so they run on this object's
 * thread. When the thread finishes, m_running is cleared and finished is emitted there. The
 * destructor requests a stop and keeps delivering posted calls until the thread ends.
 */
#include "admin/ExchangeWork.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace orkal::admin {

ExchangeWork::ExchangeWork(platform::FbConnectParams params, QObject* parent)
    : QObject(parent), m_params(std::move(params)) {}

ExchangeWork::~ExchangeWork() {
    if (m_thread) {
        // Set before waiting so that any question delivered by the loop below skips ask and
        // returns its whenClosing value.
        m_closing = true;
        m_stopRequested = true;
        // The worker may be blocked on a question posted to this object: deliver it so it ends.
        while (!m_thread->wait(10))
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        delete m_thread;
    }
}

bool ExchangeWork::AskOnMainThread(const std::function<bool()>& ask, bool whenClosing) {
    // The lambda writes answer by reference; the blocking call returns only after the lambda has
    // run, so answer is final here.
    bool answer = whenClosing;
    QMetaObject::invokeMethod(
        this,
        [&] {
            if (!m_closing)
                answer = ask();
        },
        Qt::BlockingQueuedConnection);
    return answer;
}

bool ExchangeWork::StopConfirmed() {
    // exchange clears the request, so each RequestStop leads to at most one question; if the stop
    // is declined, the work goes on until another request.
    if (!m_stopRequested.exchange(false))
        return false;
    // Without confirmStop, and also while closing, the answer is true and the work stops.
    return AskOnMainThread([this] { return confirmStop ? confirmStop() : true; }, true);
}

void ExchangeWork::Start(Job job) {
    // A Start while a job runs is ignored.
    if (m_running)
        return;
    // A thread left from an earlier finished run is waited for and deleted before a new one is
    // made.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
    m_running = true;
    m_stopRequested = false;
    m_counts = {};
    m_status.clear();
    m_thread = QThread::create([this, job = std::move(job)] {
        db::ExchangeHooks hooks;
        hooks.stop = [this] { return StopConfirmed(); };
        hooks.progress = [this](const db::ExchangeCounts& counts) {
            QMutexLocker lock(&m_mutex);
            m_counts = counts;
        };
        hooks.status = [this](const QString& status) {
            QMutexLocker lock(&m_mutex);
            m_status = status;
        };
        hooks.groupCode = [this](const QString& question) {
            // While closing, or with no groupCode handler, the answer is false and the line is not
            // skipped.
            return AskOnMainThread([&] { return groupCode ? groupCode(question) : false; }, false);
        };
        db::ExchangeOutcome outcome;
        db::ConnectionSet set;
        set.SetParams(m_params);
        try {
            set.database.Connect();
            outcome = job(set, hooks);
        } catch (const platform::DbError& e) {
            // A failure to connect or a DbError from the job becomes a Failed outcome carrying the
            // error's message.
            outcome.result = db::ExchangeResult::Failed;
            outcome.message = e.Message();
            outcome.kind = db::ExchangeMessage::Error;
        }
        set.database.Disconnect();
        QMutexLocker lock(&m_mutex);
        // Written under the lock before the thread ends; Outcome() reads it unlocked, which relies
        // on reading only after finished.
        m_outcome = outcome;
    });
    connect(m_thread, &QThread::finished, this, [this] {
        m_running = false;
        emit finished();
    });
    m_thread->start();
}

db::ExchangeCounts ExchangeWork::Counts() const {
    QMutexLocker lock(&m_mutex);
    return m_counts;
}

QString ExchangeWork::Status() const {
    QMutexLocker lock(&m_mutex);
    return m_status;
}

} // namespace orkal::admin
