// scale_pos2m: a POS2-M scale on a pseudo-terminal. It prints the terminal's device path (and
// writes it to --path-file), answers ENQ with NAK and the weight request with the weight, and can
// misbehave on purpose so the workstation's handling of a bad scale can be shown.

#include "scales/Pos2m.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace orkal::scales;

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnStop(int) {
    g_stop = 1;
}

enum class Fault { None, Silence, WrongState, ShortAnswer, BadCheck, WrongCommand, Negative, Late, Garbage };

struct FaultName {
    const char* name;
    Fault fault;
};
constexpr FaultName kFaults[] = {
    {"none", Fault::None},
    {"silence", Fault::Silence},            // nothing at all, not even the NAK
    {"wrong-state", Fault::WrongState},     // ACK (06) instead of NAK
    {"short-answer", Fault::ShortAnswer},   // ten bytes of the answer, then nothing
    {"bad-check", Fault::BadCheck},         // the check byte off by one bit
    {"wrong-command", Fault::WrongCommand}, // 3B in place of 3A, check byte right
    {"negative", Fault::Negative},          // the weight sent negative
    {"late", Fault::Late},                  // the answer after the reader's second has passed
    {"garbage", Fault::Garbage},            // three stray bytes before the answer
};

struct Options {
    int grams = 1234;
    std::string weightFile; // read again for every request when given
    std::string pathFile;
    Fault fault = Fault::None;
    int faultFrom = 1; // the first exchange (1-based) that misbehaves
    int baud = 0;      // paces the answer as a line at this speed would; 0 = at once
    int lateMs = 1300;
};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(
        stderr,
        "scale_pos2m: %s\n"
        "usage: scale_pos2m [--weight GRAMS] [--weight-file FILE] [--path-file FILE]\n"
        "                   [--fault NAME] [--fault-from N] [--baud N] [--late-ms MS]\n"
        "faults: none silence wrong-state short-answer bad-check wrong-command negative late garbage\n",
        why);
    std::exit(2);
}

int ToInt(const char* text, const char* what) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < -32768 * 1000L || v > 32768 * 1000L)
        Usage(what);
    return int(v);
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                Usage(("missing value of " + a).c_str());
            return argv[++i];
        };
        if (a == "--weight")
            o.grams = ToInt(value(), "bad --weight");
        else if (a == "--weight-file")
            o.weightFile = value();
        else if (a == "--path-file")
            o.pathFile = value();
        else if (a == "--fault-from")
            o.faultFrom = ToInt(value(), "bad --fault-from");
        else if (a == "--baud")
            o.baud = ToInt(value(), "bad --baud");
        else if (a == "--late-ms")
            o.lateMs = ToInt(value(), "bad --late-ms");
        else if (a == "--fault") {
            const std::string name = value();
            bool known = false;
            for (const auto& f : kFaults)
                if (name == f.name) {
                    o.fault = f.fault;
                    known = true;
                }
            if (!known)
                Usage(("unknown fault " + name).c_str());
        } else
            Usage(("unknown option " + a).c_str());
    }
    return o;
}

int CurrentGrams(const Options& o) {
    if (o.weightFile.empty())
        return o.grams;
    std::ifstream in(o.weightFile);
    long v = 0;
    if (in >> v)
        return int(v);
    return o.grams;
}

// Writes bytes, one character time apart when a speed is given (10 bits a byte on the wire).
void Send(int fd, const std::vector<std::uint8_t>& bytes, int baud) {
    const auto perByte =
        baud > 0 ? std::chrono::microseconds(10'000'000 / baud) : std::chrono::microseconds(0);
    auto next = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < bytes.size();) {
        if (baud > 0) {
            next += perByte;
            std::this_thread::sleep_until(next);
        }
        const std::size_t chunk = baud > 0 ? 1 : bytes.size() - i;
        const ssize_t n = ::write(fd, bytes.data() + i, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        i += std::size_t(n);
    }
}

void WritePathFile(const std::string& file, const std::string& path) {
    const std::string tmp = file + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << path << '\n';
    }
    std::rename(tmp.c_str(), file.c_str());
}

} // namespace

int main(int argc, char** argv) {
    const Options opt = Parse(argc, argv);

    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("scale_pos2m: openpty");
        return 1;
    }
    // Raw from the start: an ENQ written before the reader sets its line up must not be eaten.
    termios t{};
    if (::tcgetattr(slave, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
    }
    // The slave end stays open here so the terminal lives between the workstation's sessions.

    struct sigaction sa {};
    sa.sa_handler = OnStop;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::printf("%s\n", name);
    std::fflush(stdout);
    if (!opt.pathFile.empty())
        WritePathFile(opt.pathFile, name);

    std::vector<std::uint8_t> frame; // a request being received
    int exchanges = 0;               // weight requests seen, counting from ENQ
    bool faulty = false;
    while (!g_stop) {
        pollfd p{master, POLLIN, 0};
        const int r = ::poll(&p, 1, 500);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0 || !(p.revents & POLLIN))
            continue;
        std::uint8_t buf[256];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0)
            continue;
        for (ssize_t i = 0; i < n; ++i) {
            const std::uint8_t b = buf[i];
            if (frame.empty() && b == kEnq) {
                ++exchanges;
                faulty = opt.fault != Fault::None && exchanges >= opt.faultFrom;
                if (faulty && opt.fault == Fault::Silence)
                    continue;
                Send(master, {faulty && opt.fault == Fault::WrongState ? std::uint8_t(0x06) : kNak},
                     opt.baud);
                continue;
            }
            if (frame.empty() && b != kStx)
                continue; // noise between messages
            frame.push_back(b);
            if (frame.size() < kRequestSize)
                continue;
            const bool request = IsWeightRequest(frame);
            frame.clear();
            if (!request)
                continue;
            int grams = CurrentGrams(opt);
            if (faulty && opt.fault == Fault::Negative)
                grams = -std::abs(grams == 0 ? 1 : grams);
            auto answer = BuildWeightAnswer(std::int16_t(grams),
                                            faulty && opt.fault == Fault::WrongCommand ? 0x3B : kGetWeight);
            if (faulty && opt.fault == Fault::WrongCommand)
                answer[14] = CheckByte(std::span(answer).subspan(2, 12));
            if (faulty && opt.fault == Fault::BadCheck)
                answer[14] ^= 0x01;
            std::vector<std::uint8_t> out(answer.begin(), answer.end());
            if (faulty && opt.fault == Fault::ShortAnswer)
                out.resize(10);
            if (faulty && opt.fault == Fault::Garbage)
                out.insert(out.begin(), {0xFF, 0x00, 0x7E});
            if (faulty && opt.fault == Fault::Late)
                std::this_thread::sleep_for(std::chrono::milliseconds(opt.lateMs));
            if (faulty && opt.fault == Fault::Silence)
                continue;
            Send(master, out, opt.baud);
        }
    }
    ::close(slave);
    ::close(master);
    return 0;
}
