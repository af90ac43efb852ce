#include "platform/EventWait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

namespace orkal::platform {

namespace {

bool IsUserInput(const QEvent* event) {
    return event->isInputEvent() || event->type() == QEvent::Shortcut;
}

// Takes user input away from every receiver while it lives and posts it to them afterwards.
class UserInputHold final : public QObject {
public:
    UserInputHold() { QCoreApplication::instance()->installEventFilter(this); }

    ~UserInputHold() override {
        QCoreApplication::instance()->removeEventFilter(this);
        for (Held& held : m_held)
            if (held.receiver)
                QCoreApplication::postEvent(held.receiver, held.event.release());
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!IsUserInput(event))
            return false;
        m_held.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
        return true;
    }

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    std::vector<Held> m_held;
};

} // namespace

WaitFlag::WaitFlag(QObject* parent) : QObject(parent) {}

void WaitFlag::Set() {
    m_set.store(true, std::memory_order_release);
    emit raised(); // queued to a waiting loop when called from a worker
}

void WaitFlag::Clear() {
    m_set.store(false, std::memory_order_release);
}

bool WaitFor(const WaitFlag& flag, int timeoutMs) {
    if (flag.IsSet())
        return true;
    QEventLoop loop;
    QObject::connect(&flag, &WaitFlag::raised, &loop, &QEventLoop::quit);
    QTimer deadline;
    if (timeoutMs >= 0) {
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(timeoutMs);
    }
    UserInputHold hold;
    // A Set() before the connection above sent its signal to no loop.
    if (!flag.IsSet())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return flag.IsSet();
}

void RunBesideEventLoop(const std::function<void()>& work) {
    WaitFlag done;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done.Set();
    });
    WaitFor(done);
    worker.join(); // only waits when the program is quitting: the work must not outlive its data
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace orkal::platform
