#pragma once

#include "register/DriverLink.h"
#include "register/HeldSessionFlags.h"
#include "register/LinkOperations.h"
#include "register/SessionWorkers.h"

namespace orkal::kkt {

// The program's side of the register: where the driver is, the main thread's own link, the shared
// link state and the session a marking check may hold. Owned by the program for its whole life
// and used from the main thread only; workers make their own links.
struct RegisterCore {
    explicit RegisterCore(DriverEndpoint driver = {})
        : endpoint(driver), link(driver), held(flags, state, WorkerOptions{driver}) {}
    RegisterCore(const RegisterCore&) = delete;
    RegisterCore& operator=(const RegisterCore&) = delete;

    DriverEndpoint endpoint;
    DriverLink link;
    LinkState state;
    SessionFlags flags;
    HeldSessionFlags held;
};

} // namespace orkal::kkt
