// Session commands: which register the driver talks to, and what it says about itself.
#include "emulators/vt_inecrman/Commands.h"
#include "emulators/vt_inecrman/DriverError.h"
#include "emulators/vt_inecrman/TextFormat.h"

#include <array>

namespace orkal::driversim {

namespace {

constexpr const char* kDriverVersion = "1.0.0 (симулятор)";
constexpr const char* kProtocolVersion = "1.2";

bool IsStandardBaudRate(std::int64_t rate) {
    for (std::int64_t r : {2400, 4800, 9600, 19200, 38400, 57600, 115200}) {
        if (r == rate) {
            return true;
        }
    }
    return false;
}

Answer OpenSession(CommandContext& ctx) {
    const RequestFields& r = ctx.request;
    // Has treats a null key as absent, so sessionKey: null is accepted and any other value is
    // refused.
    if (r.Has("sessionKey")) {
        throw DriverError(kBadRequest,
                          "Некорректный запрос: при открытии сеанса sessionKey должен быть null");
    }
    const std::string port = r.String("portName");
    if (const auto baud = r.OptionalInteger("baudRate", 1, 4000000); baud && !IsStandardBaudRate(*baud)) {
        throw DriverError(kBadRequest, "Недопустимая скорость обмена " + std::to_string(*baud));
    }
    const std::string model = r.String("model");
    // The result is discarded: the call only refuses a debug value that is not a boolean.
    r.OptionalBool("debug");
    r.OptionalString("logPath"); // accepted; the service logs only into its own state folder
    // Form errors on every parameter are raised before these checks, so a malformed request is
    // reported as kBadRequest rather than as an unknown model or port.
    if (model != "185F") {
        throw DriverError(kUnsupportedModel,
                          "Модель ККТ " + QuotedInDescription(model) + " не поддерживается");
    }
    // The port must match the configured register port ignoring case, so COM3 and com3 both reach
    // it.
    if (!EqualsIgnoringCase(port, ctx.options.registerPort)) {
        throw DriverError(kPortNotFound, "ККТ не отвечает на порту " + QuotedInDescription(port));
    }
    // FindByPort drops idle sessions first, so a port held only by an abandoned session is free
    // again.
    if (ctx.sessions.FindByPort(port, ctx.steadyNow) != nullptr) {
        throw DriverError(kPortBusy,
                          "Порт " + QuotedInDescription(port) + " занят другим сеансом связи с ККТ");
    }
    // The session is stored under the configured spelling of the port, not the client's.
    const Session& session = ctx.sessions.Open(ctx.options.registerPort, ctx.steadyNow);
    Answer a = OkAnswer();
    a["sessionKey"] = session.key;
    a["protocolVer"] = kProtocolVersion;
    return a;
}

Answer CloseSession(CommandContext& ctx) {
    // ctx.session is not null here: the entry is marked as needing a session, and Run refuses the
    // call before the handler when none is found.
    ctx.sessions.Close(ctx.session->key);
    return OkAnswer();
}

// Releases the serial port: every session on it ends.
Answer ClosePorts(CommandContext& ctx) {
    ctx.sessions.CloseAll();
    return OkAnswer();
}

Answer GetCommonInfo(CommandContext& ctx) {
    const SimulatorOptions& o = ctx.options;
    Answer a = OkAnswer();
    a["model"] = o.model;
    a["kktNum"] = o.kktNum;
    a["dateTime"] = IsoDateTime(ctx.now);
    a["fnNum"] = o.fnNum;
    a["regNum"] = o.regNum;
    a["ffdKktVer"] = "1.2";
    a["ffdFnVer"] = "1.2";
    a["shiftNum"] = ctx.state.shiftNum;
    a["shiftOpen"] = ctx.state.shiftOpen;
    a["lastFiscalDocNum"] = ctx.state.fiscalDocNum;
    // What a workstation needs after losing the answer to "CloseCheck": was the receipt closed?
    a["lastFiscalSign"] = ctx.state.fiscalSign;
    a["receiptOpen"] = ctx.state.receipt.has_value();
    return a;
}

Answer GetDriverInfo(CommandContext&) {
    Answer a = OkAnswer();
    a["driverVer"] = kDriverVersion;
    a["protocolVer"] = kProtocolVersion;
    return a;
}

// The boolean says whether the command needs a live sessionKey; OpenSession, ClosePorts and
// GetDriverInfo run without one.
constexpr std::array kCommands{
    CommandEntry{"OpenSession", false, OpenSession},     CommandEntry{"CloseSession", true, CloseSession},
    CommandEntry{"ClosePorts", false, ClosePorts},       CommandEntry{"GetCommonInfo", true, GetCommonInfo},
    CommandEntry{"GetDriverInfo", false, GetDriverInfo},
};

} // namespace

std::span<const CommandEntry> SessionCommands() {
    return kCommands;
}

} // namespace orkal::driversim
