#pragma once

#include "platform/firebird/DbError.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace Firebird {
class IAttachment;
class ITransaction;
} // namespace Firebird

namespace orkal::platform {

struct FbConnectParams {
    // A plain path opens the file with the embedded engine; "host:/path" goes to a server.
    QString address;
    QString user = "SYSDBA";
    QString password;
    int pageSize = 8192; // used only when creating
    // Sets the database's write mode on attach: 1 synchronous (safe against power loss), 0
    // asynchronous (for bulk loads, switched back afterwards); -1 leaves it as it is.
    int forcedWrites = -1;
    // Stores the database's page cache size (pages) on attach; 0 leaves it as it is.
    int setPageBuffers = 0;
};

// True when the address names a server ("localhost:/db.fdb", "10.0.0.2/3050:db"), false for a file path.
bool IsServerAddress(const QString& address);

// One attachment with its default transaction, as the data module's connection sets use them.
// Transactions are read committed, record version, no wait, started on first use.
class FbDatabase {
public:
    FbDatabase();
    explicit FbDatabase(FbConnectParams params);
    ~FbDatabase();
    FbDatabase(const FbDatabase&) = delete;
    FbDatabase& operator=(const FbDatabase&) = delete;

    void SetParams(FbConnectParams params);
    const FbConnectParams& Params() const { return m_params; }

    void Connect(); // throws DbError
    void Create();  // new database, dialect 3, default character set WIN1251; throws DbError
    void Disconnect() noexcept;
    bool IsConnected() const { return m_attachment != nullptr; }
    void EnsureConnected() {
        if (!IsConnected())
            Connect();
    }

    void StartTransaction();
    bool InTransaction() const { return m_transaction != nullptr; }
    void Commit();
    void CommitRetaining();
    void Rollback();
    void RollbackRetaining();
    // Rolls back without throwing; for failure paths that must not fail again.
    void RollbackQuietly() noexcept;

    Firebird::IAttachment* Attachment() const { return m_attachment; }
    // Changes with every attachment, so statements prepared on an earlier one are never reused.
    std::uint64_t Generation() const { return m_generation; }
    // The active transaction, started if there is none.
    Firebird::ITransaction* ActiveTransaction();

    // The oldest transaction active now: every transaction numbered below it has ended. (A
    // read-committed transaction reports itself there, so this asks a snapshot one.)
    std::int64_t OldestActiveTransaction();

private:
    FbConnectParams m_params;
    Firebird::IAttachment* m_attachment = nullptr;
    Firebird::ITransaction* m_transaction = nullptr;
    std::uint64_t m_generation = 0;
};

} // namespace orkal::platform
