/*
 * Reads and writes length-prefixed frames on a socket without blocking past a deadline. ReadFrame
 * waits up to the idle limit for a frame's first byte. The other three header bytes and the body
 * then share one frame deadline. ReadExactly does the reads, and WaitReadable polls in slices of
 * at most 100 ms so a set stop flag is seen promptly. WriteAll sends without blocking and polls
 * for buffer room until its deadline.
 */
#include "emulators/vt_inecrman/Frame.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>

namespace orkal::driversim {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left to the deadline, never negative, so 0 means it has passed.
int MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

enum class WaitResult { Ready, TimedOut, Stopped, Failed };

WaitResult WaitReadable(int fd, Clock::time_point deadline, const std::atomic<bool>* stop) {
    for (;;) {
        if (stop != nullptr && stop->load()) {
            return WaitResult::Stopped;
        }
        const int left = MsLeft(deadline);
        if (left == 0) {
            return WaitResult::TimedOut;
        }
        pollfd p{fd, POLLIN, 0};
        // Slices of at most 100 ms bound how long a stop request goes unseen.
        const int rc = poll(&p, 1, std::min(left, 100));
        if (rc > 0) {
            return WaitResult::Ready;
        }
        // EINTR and a poll timeout both loop back to recheck the stop flag and the deadline.
        if (rc < 0 && errno != EINTR) {
            return WaitResult::Failed;
        }
    }
}

// Reads exactly size bytes; returns how many arrived before the deadline, close or error.
std::size_t ReadExactly(int fd, char* out, std::size_t size, Clock::time_point deadline,
                        const std::atomic<bool>* stop, bool* failed) {
    std::size_t got = 0;
    while (got < size) {
        const WaitResult w = WaitReadable(fd, deadline, stop);
        if (w != WaitResult::Ready) {
            *failed = w == WaitResult::Failed;
            return got;
        }
        const ssize_t n = recv(fd, out + got, size - got, 0);
        // recv returning 0 means the peer closed; the short count tells the caller.
        if (n == 0) {
            return got;
        }
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            *failed = true;
            return got;
        }
        got += static_cast<std::size_t>(n);
    }
    return got;
}

} // namespace

std::string EncodeFrame(std::string_view body) {
    const auto n = static_cast<std::uint32_t>(body.size());
    std::string frame;
    frame.reserve(4 + body.size());
    // The length goes first, big-endian: a 300-byte body gets the header bytes 00 00 01 2C.
    frame.push_back(static_cast<char>((n >> 24) & 0xFF));
    frame.push_back(static_cast<char>((n >> 16) & 0xFF));
    frame.push_back(static_cast<char>((n >> 8) & 0xFF));
    frame.push_back(static_cast<char>(n & 0xFF));
    frame.append(body);
    return frame;
}

FrameRead ReadFrame(int fd, const FrameReadLimits& limits, const std::atomic<bool>* stop) {
    FrameRead r;
    unsigned char header[4];
    bool failed = false;

    // The first byte may take as long as the idle limit; the rest of the frame must follow promptly.
    const std::size_t first =
        ReadExactly(fd, reinterpret_cast<char*>(header), 1,
                    Clock::now() + std::chrono::milliseconds(limits.idleTimeoutMs), stop, &failed);
    if (first == 0) {
        if (failed) {
            r.status = FrameStatus::Failed;
        } else if (stop != nullptr && stop->load()) {
            r.status = FrameStatus::Closed;
        } else {
            pollfd p{fd, POLLIN, 0};
            // Readable with nothing to read means the peer closed; otherwise the wait ran out.
            r.status = (poll(&p, 1, 0) > 0) ? FrameStatus::Closed : FrameStatus::Idle;
        }
        return r;
    }
    // One deadline covers the rest of the header and the whole body, so a slow sender cannot
    // stretch it byte by byte.
    const auto frameDeadline = Clock::now() + std::chrono::milliseconds(limits.frameTimeoutMs);
    if (ReadExactly(fd, reinterpret_cast<char*>(header) + 1, 3, frameDeadline, stop, &failed) != 3) {
        r.status = failed ? FrameStatus::Failed : FrameStatus::Truncated;
        return r;
    }
    r.announced = (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) |
                  (std::uint32_t{header[2]} << 8) | std::uint32_t{header[3]};
    // Checked before resizing, so a huge announced length never allocates memory.
    if (r.announced > limits.maxBody) {
        r.status = FrameStatus::TooLarge;
        return r;
    }
    r.body.resize(r.announced);
    const std::size_t got = ReadExactly(fd, r.body.data(), r.announced, frameDeadline, stop, &failed);
    if (got != r.announced) {
        // Keeps what did arrive, so the caller can log how much of the frame came.
        r.body.resize(got);
        r.status = failed ? FrameStatus::Failed : FrameStatus::Truncated;
        return r;
    }
    r.status = FrameStatus::Ok;
    return r;
}

bool WriteAll(int fd, std::string_view bytes, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_DONTWAIT keeps send from blocking past the deadline. MSG_NOSIGNAL turns a closed
        // peer into an error instead of SIGPIPE.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // The socket buffer is full: wait for room, but only as long as the overall deadline
        // allows.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int left = MsLeft(deadline);
            pollfd p{fd, POLLOUT, 0};
            if (left == 0 || poll(&p, 1, left) <= 0) {
                return false;
            }
            continue;
        }
        // Any other error, or send returning 0, ends the write as failed.
        return false;
    }
    return true;
}

} // namespace orkal::driversim
