/*
 * Emulates the register behind the driver's JSON protocol. Handle takes one request body, rejects
 * what cannot be parsed, applies any configured fault and passes the rest to Run. Run dispatches
 * to the handlers registered in the constructor. Handlers work on a copy of RegisterState, which
 * Run commits only after the store has saved it, then appends journal documents and tape text. One
 * mutex covers fault selection and the whole of Run, so commands never interleave on the state,
 * sessions and fault counters.
 */
#include "emulators/vt_inecrman/SimulatedRegister.h"

#include "emulators/vt_inecrman/DriverError.h"
#include "emulators/vt_inecrman/TextFormat.h"

#include <chrono>

namespace orkal::driversim {

namespace {

constexpr int kMaxNesting = 32;

std::string Excerpt(std::string_view body) {
    // Takes at most 60 bytes, with control characters shown as dots, so a logged excerpt stays
    // short and on one line.
    std::string text(body.substr(0, 60));
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20) {
            c = '.';
        }
    }
    return body.size() > 60 ? text + "..." : text;
}

} // namespace

// Counts brackets only outside string literals, honouring backslash escapes, and does not check
// that the text is valid: {"a":[1,{"b":"]"}]} gives 3, because the bracket inside the string is
// ignored.
int JsonNestingDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

// m_store is built from m_options.stateDir and m_state is loaded from m_store, so these members
// rely on being initialised in this order; the fault counters get one slot per rule.
SimulatedRegister::SimulatedRegister(SimulatorOptions options)
    : m_options(std::move(options)), m_store(m_options.stateDir), m_state(m_store.Load()),
      m_sessions(std::chrono::seconds(m_options.sessionIdleSeconds)), m_faultUses(m_options.faults.size(), 0),
      m_faultPassed(m_options.faults.size(), 0) {
    for (auto group : {SessionCommands(), ShiftCommands(), ReceiptCommands(), MarkingCommands()}) {
        for (const CommandEntry& entry : group) {
            // emplace keeps the first entry, so a name repeated in a later group does not replace
            // the earlier handler.
            m_commands.emplace(entry.name, entry);
        }
    }
}

std::time_t SimulatedRegister::Now() const {
    return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) +
           static_cast<std::time_t>(m_options.clockOffsetSeconds);
}

// Rules are tried in order, and "*" matches every command. A matching rule first lets after calls
// through, counting them, then fires on up to times calls, or on every call when times is
// negative. With after 2 and times 1, it fires on the third call only. The first rule that fires
// wins, and later rules do not count that call.
const FaultRule* SimulatedRegister::TakeFault(const std::string& command) {
    for (std::size_t i = 0; i < m_options.faults.size(); ++i) {
        const FaultRule& f = m_options.faults[i];
        if (f.command != "*" && f.command != command) {
            continue;
        }
        if (m_faultPassed[i] < f.after) {
            ++m_faultPassed[i];
            continue;
        }
        if (f.times < 0 || m_faultUses[i] < f.times) {
            ++m_faultUses[i];
            return &f;
        }
    }
    return nullptr;
}

Exchange SimulatedRegister::Handle(std::string_view body) {
    Exchange ex;
    auto refuse = [&](const std::string& description, const std::string& problem) {
        ex.answer = ErrorAnswer(kBadRequest, description).dump();
        ex.problem = problem;
        return ex;
    };
    // Checked on the raw text, so over-deep input is refused before it is parsed.
    if (JsonNestingDepth(body) > kMaxNesting) {
        return refuse("Некорректный запрос: слишком глубокая вложенность", "nesting too deep");
    }
    // The parser would take a NUL byte for the end of the text; JSON never holds one unescaped.
    const bool hasNul = body.find('\0') != std::string_view::npos;
    // Parsing with exceptions disabled yields a discarded value on bad input, the same marker used
    // for text holding a NUL.
    const Json request = hasNul ? Json(Json::value_t::discarded) : Json::parse(body, nullptr, false);
    if (request.is_discarded()) {
        return refuse("Некорректный запрос: тело запроса не является JSON",
                      "body is not JSON (" + std::to_string(body.size()) + " bytes): " + Excerpt(body));
    }
    if (!request.is_object()) {
        return refuse("Некорректный запрос: ожидается объект JSON",
                      "body is not a JSON object: " + Excerpt(body));
    }
    const auto command = request.find("command");
    if (command == request.end() || !command->is_string()) {
        return refuse("Некорректный запрос: нет имени команды", "no command: " + Excerpt(body));
    }
    const std::string name = command->get<std::string>();

    // The lock is taken only after parsing, so malformed bodies are refused without waiting for a
    // command in progress.
    std::lock_guard lock(m_mutex);
    const FaultRule* fault = TakeFault(name);
    if (fault != nullptr && fault->action == FaultAction::Error) {
        ex.answer = ErrorAnswer(fault->result, fault->description).dump();
        return ex;
    }
    // Close, NotJson and NoResult spoil the answer, and the command runs behind them only when the
    // rule sets execute. The state may therefore change while the client gets no usable reply.
    const bool failsAnswer = fault != nullptr && fault->action != FaultAction::Delay;
    Outcome outcome;
    if (!failsAnswer || fault->execute) {
        outcome = Run(request, name);
    }
    ex.answer = outcome.answer.dump();
    ex.problem = outcome.problem;
    if (fault != nullptr) {
        switch (fault->action) {
        case FaultAction::Delay:
            ex.delayMs = fault->delayMs;
            break;
        case FaultAction::Close:
            ex.send = false;
            break;
        case FaultAction::NotJson:
            ex.answer = "ККТ: внутренняя ошибка <not json>";
            break;
        case FaultAction::NoResult:
            ex.answer = R"({"description":""})";
            break;
        case FaultAction::Error:
            break;
        }
    }
    return ex;
}

SimulatedRegister::Outcome SimulatedRegister::Run(const Json& request, const std::string& name) {
    const auto it = m_commands.find(name);
    if (it == m_commands.end()) {
        return {ErrorAnswer(kUnknownCommand, "Неизвестная команда " + QuotedInDescription(name)),
                "unknown command " + Excerpt(name)};
    }
    const CommandEntry& entry = it->second;
    const RequestFields fields(request);
    const SteadyTime steadyNow = std::chrono::steady_clock::now();
    // Handlers change only this copy, and m_state takes it only after saving succeeds, so a
    // refusal or a failed write leaves the register as it was.
    RegisterState working = m_state;
    try {
        Session* session = nullptr;
        if (entry.needsSession) {
            const auto key = fields.OptionalString("sessionKey");
            // A missing, null or unknown key all end as kNoSession, and Find also refreshes the
            // session's idle time.
            session = key ? m_sessions.Find(*key, steadyNow) : nullptr;
            if (session == nullptr) {
                throw DriverError(kNoSession, "Сеанс связи с ККТ не открыт или уже закрыт");
            }
        }
        CommandContext ctx{m_options, working, m_sessions, session, fields, Now(),
                           steadyNow, false,   false,      false,   {},     {}};
        Answer answer = entry.handler(ctx);
        // A state change rewrites the whole state, synced only when syncWrites is set and the
        // command is fiscal; a lone new position appends just the last line.
        if (ctx.stateChanged || ctx.positionAdded) {
            try {
                if (ctx.stateChanged) {
                    m_store.Save(working, m_options.syncWrites && ctx.fiscal);
                } else {
                    m_store.AppendPosition(working.receipt->positions.back());
                }
            } catch (const std::exception& e) {
                if (!ctx.stateChanged) {
                    // A half-written line would spoil the next one: put the file back in step.
                    try {
                        m_store.Save(m_state, false);
                    } catch (const std::exception&) {
                    }
                }
                return {ErrorAnswer(kStorageFailure, "Ошибка записи в память ККТ"),
                        std::string("state not saved: ") + e.what()};
            }
            m_state = std::move(working);
        }
        std::string problem;
        try {
            // Written after the state is committed, so a failure here does not undo the command;
            // it only adds a problem beside the normal answer.
            for (const Json& doc : ctx.journal) {
                m_store.AppendJournal(doc, m_options.syncWrites);
            }
            for (const std::string& text : ctx.tape) {
                m_store.AppendTape(text, false);
            }
        } catch (const std::exception& e) {
            problem = std::string("tape or journal not written: ") + e.what();
        }
        return {std::move(answer), problem};
    } catch (const DriverError& e) {
        // Malformed requests and unknown sessions are logged; refusals by the register's rules are
        // ordinary answers.
        const bool logged = e.Result() == kBadRequest || e.Result() == kNoSession;
        return {ErrorAnswer(e.Result(), e.what()), logged ? name + ": " + e.what() : std::string()};
    }
}

} // namespace orkal::driversim
