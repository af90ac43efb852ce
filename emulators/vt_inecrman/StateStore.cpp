/*
 * Keeps the simulated register's data in one folder, held by an exclusive flock for the whole life
 * of the StateStore. state.json is always rewritten whole through a temporary file and a rename.
 * Positions of the open receipt are appended one line each to receipt.jsonl, and Load replays them
 * into the receipt read from state.json. A last line without its newline is dropped there and the
 * file is rewritten clean. Tape and journal only grow by appends.
 */
#include "emulators/vt_inecrman/StateStore.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace orkal::driversim {

namespace {

std::string Errno(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// write may take fewer bytes than asked, so the loop continues from where it stopped. EINTR is
// retried, and a result of 0 counts as an error so the loop cannot spin forever.
void WriteWhole(int fd, const std::string& bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw std::runtime_error(Errno("cannot write " + path));
        }
        done += static_cast<std::size_t>(n);
    }
}

// Writes a whole file under a temporary name and renames it into place.
void ReplaceFile(const std::string& path, const std::string& bytes, bool sync, const std::string& folder) {
    // The temporary name sits next to the target in the same folder, so the rename below stays
    // within one filesystem. O_TRUNC discards whatever an earlier failed attempt left under that
    // name.
    const std::string tmp = path + ".tmp";
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::runtime_error(Errno("cannot create " + tmp));
    }
    try {
        WriteWhole(fd, bytes, tmp);
        if (sync && fdatasync(fd) != 0) {
            throw std::runtime_error(Errno("cannot sync " + tmp));
        }
    } catch (...) {
        close(fd);
        unlink(tmp.c_str());
        throw;
    }
    close(fd);
    if (rename(tmp.c_str(), path.c_str()) != 0) {
        const std::string message = Errno("cannot replace " + path);
        unlink(tmp.c_str());
        throw std::runtime_error(message);
    }
    // The folder is synced so that the rename itself, not only the file data, reaches the disk;
    // errors at this step do not throw.
    if (sync) {
        const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }
}

} // namespace

// The descriptor is opened and closed on every call. With sync, fdatasync runs before returning,
// and a sync failure throws like a write failure.
void AppendToFile(const std::string& path, const std::string& bytes, bool sync) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::runtime_error(Errno("cannot open " + path));
    }
    try {
        WriteWhole(fd, bytes, path);
        if (sync && fdatasync(fd) != 0) {
            throw std::runtime_error(Errno("cannot sync " + path));
        }
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
}

StateStore::StateStore(std::string folder) : m_folder(std::move(folder)) {
    std::error_code ec;
    // The error_code form does not throw and succeeds when the folder already exists; is_directory
    // also catches a path that names a plain file.
    std::filesystem::create_directories(m_folder, ec);
    if (ec || !std::filesystem::is_directory(m_folder)) {
        throw std::runtime_error("cannot create the state folder " + m_folder);
    }
    const std::string lockPath = m_folder + "/lock";
    m_lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_lockFd < 0) {
        throw std::runtime_error(Errno("cannot open " + lockPath));
    }
    // LOCK_NB makes a second instance fail at once instead of waiting. The lock lasts as long as
    // m_lockFd stays open, which is until the destructor.
    if (flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        close(m_lockFd);
        m_lockFd = -1;
        throw std::runtime_error("another vt_inecrman uses the state folder " + m_folder);
    }
}

StateStore::~StateStore() {
    if (m_lockFd >= 0) {
        close(m_lockFd); // releases the lock
    }
}

RegisterState StateStore::Load() const {
    std::ifstream in(StatePath(), std::ios::binary);
    // Only a file that does not exist gives a fresh register; one that exists but cannot be opened
    // throws, so its content is never replaced by an empty state.
    if (!in) {
        if (std::filesystem::exists(StatePath())) {
            throw std::runtime_error("cannot read " + StatePath());
        }
        return RegisterState{};
    }
    std::stringstream text;
    text << in.rdbuf();
    const Json j = Json::parse(text.str(), nullptr, false);
    if (j.is_discarded()) {
        throw std::runtime_error(StatePath() +
                                 " is damaged (not JSON); move it away to start a fresh register");
    }
    RegisterState state;
    try {
        state = StateFromJson(j);
    } catch (const std::exception& e) {
        throw std::runtime_error(StatePath() + ": " + e.what());
    }
    // Positions from receipt.jsonl are added to the receipt read from state.json; when the file is
    // missing the stream fails and none are added.
    if (state.receipt) {
        std::ifstream lines(ReceiptPath(), std::ios::binary);
        std::string line;
        bool cutShort = false;
        while (std::getline(lines, line)) {
            // getline sets eof only when it ran out of data before a newline. Example: "A\nB"
            // yields A normally, then B with eof set, so B is dropped and cutShort is set. A file
            // ending in "\n" instead ends the loop on a failed read with nothing pending.
            if (lines.eof()) {
                cutShort = !line.empty(); // no line end: the write was cut short and never answered
                break;
            }
            const Json position = Json::parse(line, nullptr, false);
            if (position.is_discarded()) {
                throw std::runtime_error(ReceiptPath() +
                                         " is damaged; move it away to drop the open receipt");
            }
            state.receipt->positions.push_back(PositionFromJson(position));
        }
        if (cutShort) {
            // Rewritten without the broken tail, so that the next position starts on a line of its own.
            std::string whole;
            for (const Position& p : state.receipt->positions) {
                whole += PositionToJson(p).dump() + "\n";
            }
            // Synced, because the next AppendPosition does not sync and must append after a clean
            // last line.
            ReplaceFile(ReceiptPath(), whole, true, m_folder);
        }
    }
    return state;
}

void StateStore::AppendPosition(const Position& position) const {
    // Positions are appended without sync.
    AppendToFile(ReceiptPath(), PositionToJson(position).dump() + "\n", false);
}

void StateStore::Save(const RegisterState& state, bool sync) const {
    // The positions file is made to match before the state that refers to it, and emptied only
    // after the state no longer does; a crash between the two leaves a file Load ignores.
    if (state.receipt) {
        std::string lines;
        for (const Position& p : state.receipt->positions) {
            lines += PositionToJson(p).dump() + "\n";
        }
        ReplaceFile(ReceiptPath(), lines, false, m_folder);
    }
    // Only state.json honours the sync flag; the positions file above is replaced without it.
    ReplaceFile(StatePath(), StateToJson(state).dump(1) + "\n", sync, m_folder);
    // The file is truncated rather than deleted, and ENOENT is accepted for a folder that never
    // had an open receipt.
    if (!state.receipt && truncate(ReceiptPath().c_str(), 0) != 0 && errno != ENOENT) {
        throw std::runtime_error(Errno("cannot empty " + ReceiptPath()));
    }
}

void StateStore::AppendTape(const std::string& text, bool sync) const {
    AppendToFile(TapePath(), text, sync);
}

void StateStore::AppendJournal(const Json& document, bool sync) const {
    AppendToFile(JournalPath(), document.dump() + "\n", sync);
}

} // namespace orkal::driversim
