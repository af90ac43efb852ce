#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace orkal::driversim {

// One exchange on the wire: 4-byte big-endian byte count, then that many bytes of UTF-8 JSON.
std::string EncodeFrame(std::string_view body);

enum class FrameStatus {
    Ok,
    Closed,    // the peer closed the connection between frames
    Idle,      // nothing arrived within the idle time between frames
    Truncated, // the peer closed or stalled in the middle of a frame
    TooLarge,  // the announced length is over the limit; the body was not read
    Failed,    // socket error
};

struct FrameReadLimits {
    std::uint32_t maxBody = 1u << 20;
    int idleTimeoutMs = 120000; // waiting for the first byte of a frame
    int frameTimeoutMs = 10000; // waiting for the rest of a started frame
};

struct FrameRead {
    FrameStatus status = FrameStatus::Failed;
    std::string body;
    std::uint32_t announced = 0; // length from the header, when one was read
};

// Reads one frame from a connected socket. Stops early when *stop becomes true (checked at least
// every 100 ms).
FrameRead ReadFrame(int fd, const FrameReadLimits& limits, const std::atomic<bool>* stop = nullptr);

// Writes all bytes; false when the peer is gone or does not read within timeoutMs.
bool WriteAll(int fd, std::string_view bytes, int timeoutMs = 10000);

} // namespace orkal::driversim
