#pragma once

#include <QObject>
#include <atomic>
#include <functional>

namespace orkal::platform {

// Waiting in the main thread for work done elsewhere ("wait, processing window messages").
//
// The rule: the main thread never blocks on a worker (no join, no lock a worker may hold, no
// blocking-queued call to a main thread that is itself waiting) and never polls. The worker sets
// a WaitFlag when it is done; the main thread calls WaitFor(flag), which runs an event loop until
// then. During the wait painting, timers, sockets and the calls workers queue to the main thread
// go on; user input (keys, mouse, wheel, touch) is held back and delivered, in order, after the
// wait. So a second press of the button whose handler is waiting cannot run that handler again
// inside the first run. Qt keeps window-system input queued during such a loop; input that
// reaches the program by another route (a synchronous flush, synthesised events) is held too.
// Waits may nest; each delivers what it held when it ends. The flag must outlive the worker's
// Set().
class WaitFlag : public QObject {
    Q_OBJECT
public:
    explicit WaitFlag(QObject* parent = nullptr);

    void Set(); // from any thread; wakes the waiting main thread
    void Clear();
    bool IsSet() const { return m_set.load(std::memory_order_acquire); }

signals:
    void raised();

private:
    std::atomic<bool> m_set{false};
};

// Main thread only. True once the flag is set; false when timeoutMs (>= 0) passed first or the
// program is quitting.
bool WaitFor(const WaitFlag& flag, int timeoutMs = -1);

// Main thread only. Runs slow work (a password hash, say) on a thread of its own while the
// event loop turns as in WaitFor, and returns once the work has ended; an exception it threw is
// thrown here. The work may use the caller's locals: it always ends before this returns.
void RunBesideEventLoop(const std::function<void()>& work);

} // namespace orkal::platform
