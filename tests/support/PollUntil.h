#pragma once

#include <chrono>
#include <thread>

namespace orkal::testing {

// How a test waits for something another thread or process does: it asks `done` about an
// observable state again every `interval` until it answers true or `timeout` has passed, and
// returns the last answer. Tests sleep nowhere else.
template <class Done>
bool PollUntil(Done&& done, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval = std::chrono::milliseconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(interval);
    }
    return true;
}

} // namespace orkal::testing
