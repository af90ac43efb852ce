#pragma once

#include "emulators/vt_inecrman/FiscalDocument.h"
#include "emulators/vt_inecrman/Json.h"
#include "emulators/vt_inecrman/RegisterState.h"
#include "emulators/vt_inecrman/RequestFields.h"
#include "emulators/vt_inecrman/Sessions.h"
#include "emulators/vt_inecrman/SimulatorOptions.h"

#include <ctime>
#include <span>
#include <string>
#include <vector>

namespace orkal::driversim {

// What a command handler sees and what it leaves for the register to commit. Handlers change
// `state` (a working copy) and queue tape and journal documents; nothing is kept unless the
// handler returns normally and the state is saved.
struct CommandContext {
    const SimulatorOptions& options;
    RegisterState& state;
    SessionTable& sessions;
    Session* session; // resolved "sessionKey" for commands that need one
    const RequestFields& request;
    std::time_t now; // register clock
    SteadyTime steadyNow;

    bool stateChanged = false;
    bool positionAdded = false; // only the last position of the open receipt is new
    bool fiscal = false;        // a fiscal document was made: write it through to the disk
    std::vector<std::string> tape;
    std::vector<Json> journal;

    void Changed(bool fiscalDocument = false) {
        stateChanged = true;
        fiscal = fiscal || fiscalDocument;
    }
};

using CommandHandler = Answer (*)(CommandContext&);

struct CommandEntry {
    const char* name;
    bool needsSession;
    CommandHandler handler;
};

std::span<const CommandEntry> SessionCommands();
std::span<const CommandEntry> ShiftCommands();
std::span<const CommandEntry> ReceiptCommands();
std::span<const CommandEntry> MarkingCommands();

// Shared rules of the fiscal commands.
void RequireOpenShift(const CommandContext& ctx); // open and not older than 24 hours
// Opens the shift in the cashier's name with its fiscal document; the shift must be closed.
DocumentStamp OpenShiftIn(CommandContext& ctx, const std::string& cashierName, const std::string& cashierInn);
std::string RequireCashierName(const RequestFields& cashierInfo);
std::string OptionalInn(const RequestFields& fields, const char* key); // "", 10 or 12 digits

} // namespace orkal::driversim
