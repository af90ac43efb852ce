#pragma once

#include <QString>

namespace orkal::platform {

// The database engine can be reached for this address: the embedded engine is installed for a
// file path, or the server answers for "host:path".
bool FirebirdEngineAvailable(const QString& address);

// For a program that handles SIGINT and SIGTERM itself. Left alone, the client library answers
// these signals by shutting the engine down on a thread of its own while the program goes on:
// attachments vanish under the main thread and the engine library is unloaded while the main
// thread may still run in it. After this call those signals leave the engine to the program,
// which stops it with ShutdownFirebirdEngine().
void LeaveEngineShutdownToProgram();

// Stops the engine and its threads. Call once, after the last attachment is closed and before
// the program's static objects go; no database call works afterwards.
void ShutdownFirebirdEngine();

} // namespace orkal::platform
