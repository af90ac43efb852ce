#pragma once

namespace orkal::testing {

// Installed by the windowed test main before any test runs: a message box, modal dialog, file
// dialog or print preview that no test script answers fails the running test at once and is
// treated as closed, instead of waiting for a click that never comes. A ScriptedResponder
// installs itself over it and puts it back when it goes.
void InstallFailFastResponder();

} // namespace orkal::testing
