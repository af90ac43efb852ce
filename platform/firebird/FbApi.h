#pragma once

// Internal to the Firebird layer: the engine's interfaces and error translation.

#include "platform/firebird/DbError.h"

#include <firebird/Interface.h>
#include <utility>

namespace orkal::platform::fb {

Firebird::IMaster* Master();
Firebird::IUtil* Util();

// The engine's own message for a failed call.
QString FormatStatus(Firebird::IStatus* status);

// Runs fn(ThrowStatusWrapper*) and turns the engine's exception into DbError.
template <class Fn> auto Call(Fn&& fn) {
    Firebird::ThrowStatusWrapper status(Master()->getStatus());
    struct Dispose {
        Firebird::ThrowStatusWrapper& s;
        ~Dispose() { s.dispose(); }
    } dispose{status};
    try {
        return std::forward<Fn>(fn)(&status);
    } catch (const Firebird::FbException& e) {
        throw DbError(FormatStatus(e.getStatus()));
    }
}

} // namespace orkal::platform::fb
