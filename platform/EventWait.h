#pragma once

#include <atomic>
#include <functional>

namespace orkal::platform {

// Keeps the window event loop running until the flag is set; the main thread never blocks on a worker.
void WaitForFlag(const std::atomic<bool>& flag);
// Same for any condition; returns false when timeoutMs (>= 0) passed first.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = -1);

} // namespace orkal::platform
