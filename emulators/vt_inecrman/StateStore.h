#pragma once

#include "emulators/vt_inecrman/RegisterState.h"

#include <string>

namespace orkal::driversim {

// The state folder: state.json (replaced atomically), receipt.jsonl (positions of the open receipt,
// appended), tape.txt and journal.jsonl (appended a whole
// document at a time), service.log. One program owns a folder at a time (a lock file).
class StateStore {
public:
    // Creates the folder when missing and takes its lock. Throws std::runtime_error when the folder
    // cannot be used or another simulator holds it.
    explicit StateStore(std::string folder);
    ~StateStore();
    StateStore(const StateStore&) = delete;
    StateStore& operator=(const StateStore&) = delete;

    // A missing file gives a fresh register; a damaged one throws (it is never overwritten).
    RegisterState Load() const;

    // Writes a temporary file and renames it over state.json, so a crash leaves the old or the new
    // state, never a mix. With sync the data and the rename reach the disk before returning.
    // Throws std::runtime_error on failure; state.json is then unchanged.
    void Save(const RegisterState& state, bool sync) const;

    // One more position of the open receipt; a crash part-way leaves a broken last line, which
    // Load ignores (its request was never answered).
    void AppendPosition(const Position& position) const;

    void AppendTape(const std::string& text, bool sync) const;
    void AppendJournal(const Json& document, bool sync) const;

    const std::string& Folder() const { return m_folder; }
    std::string StatePath() const { return m_folder + "/state.json"; }
    std::string ReceiptPath() const { return m_folder + "/receipt.jsonl"; }
    std::string TapePath() const { return m_folder + "/tape.txt"; }
    std::string JournalPath() const { return m_folder + "/journal.jsonl"; }
    std::string LogPath() const { return m_folder + "/service.log"; }
    std::string RequestsPath() const { return m_folder + "/requests.jsonl"; }

private:
    std::string m_folder;
    int m_lockFd = -1;
};

// Appends bytes to a file with one write call (O_APPEND), so readers never see half a line from us.
void AppendToFile(const std::string& path, const std::string& bytes, bool sync);

} // namespace orkal::driversim
