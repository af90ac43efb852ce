/*
 * Wraps one Firebird attachment and at most one current transaction. Connect and Create open the
 * attachment from FbConnectParams and stamp it with a process-wide generation number.
 * StartTransaction lazily begins a read-committed write transaction; Commit and Rollback end it,
 * while the Retaining variants keep it open. Disconnect rolls back any open transaction before
 * detaching. Engine failures reach callers as DbError through fb::Call.
 */
#include "platform/firebird/FbDatabase.h"

#include "platform/firebird/FbApi.h"

#include <QRegularExpression>
#include <atomic>

namespace orkal::platform {

using namespace Firebird;

// Examples: "srv:/data/a.fdb" and "srv/3050:a.fdb" match. "C:\a.fdb" does not, because the host
// needs at least two characters, and "/data/a.fdb" has no host at all.
bool IsServerAddress(const QString& address) {
    // "host:path" or "host/port:path"; a Windows drive letter ("C:\") is not a host.
    static const QRegularExpression server(R"(^[A-Za-z0-9_.\-\[\]]{2,}(/\d+)?:)");
    return server.match(address).hasMatch();
}

FbDatabase::FbDatabase() = default;
FbDatabase::FbDatabase(FbConnectParams params) : m_params(std::move(params)) {}
// Disconnecting here also rolls back any transaction still open.
FbDatabase::~FbDatabase() {
    Disconnect();
}

void FbDatabase::SetParams(FbConnectParams params) {
    // New parameters drop the current attachment; the next Connect uses them.
    Disconnect();
    m_params = std::move(params);
}

namespace {

// Incremented on each successful attach, so m_generation differs for every new attachment in the
// process.
std::atomic<std::uint64_t> g_attachments{0};

IXpbBuilder* BuildDpb(ThrowStatusWrapper* st, const FbConnectParams& p, bool creating) {
    IXpbBuilder* dpb = fb::Util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(st, isc_dpb_user_name, p.user.toUtf8().constData());
    if (!p.password.isEmpty())
        dpb->insertString(st, isc_dpb_password, p.password.toUtf8().constData());
    // The client character set is always WIN1251 and the SQL dialect is always 3, whatever the
    // parameters say.
    dpb->insertString(st, isc_dpb_lc_ctype, "WIN1251");
    dpb->insertInt(st, isc_dpb_sql_dialect, 3);
    // A non-positive buffer count or a negative forced-writes value leaves the server's setting
    // unchanged.
    if (p.setPageBuffers > 0)
        dpb->insertInt(st, isc_dpb_set_page_buffers, p.setPageBuffers);
    if (p.forcedWrites >= 0)
        dpb->insertInt(st, isc_dpb_force_write, p.forcedWrites);
    // The database character set and page size are sent only when creating.
    if (creating) {
        dpb->insertString(st, isc_dpb_set_db_charset, "WIN1251");
        dpb->insertInt(st, isc_dpb_page_size, p.pageSize);
    }
    return dpb;
}

// Attaches to, or creates, the database; the parameter buffer and provider are released on every path.
IAttachment* OpenAttachment(const FbConnectParams& params, bool creating) {
    // The Release object's destructor disposes the buffer and releases the provider both on return
    // and when attach or create throws.
    return fb::Call([&](ThrowStatusWrapper* st) {
        IXpbBuilder* dpb = BuildDpb(st, params, creating);
        IProvider* provider = fb::Master()->getDispatcher();
        struct Release {
            IXpbBuilder* dpb;
            IProvider* provider;
            ~Release() {
                dpb->dispose();
                provider->release();
            }
        } release{dpb, provider};
        const QByteArray path = params.address.toLocal8Bit();
        return creating ? provider->createDatabase(st, path.constData(), dpb->getBufferLength(st),
                                                   dpb->getBuffer(st))
                        : provider->attachDatabase(st, path.constData(), dpb->getBufferLength(st),
                                                   dpb->getBuffer(st));
    });
}

} // namespace

void FbDatabase::Connect() {
    // Returns early when already connected, so parameters are not checked again.
    if (IsConnected())
        return;
    if (m_params.address.isEmpty())
        throw DbError("Не задан адрес базы данных");
    // The generation is bumped only after attaching succeeds; on a throw, m_attachment stays null.
    m_attachment = OpenAttachment(m_params, false);
    m_generation = ++g_attachments;
}

void FbDatabase::Create() {
    // Unlike Connect, this does not check for an empty address and leaves it to the engine.
    Disconnect();
    m_attachment = OpenAttachment(m_params, true);
    m_generation = ++g_attachments;
}

void FbDatabase::Disconnect() noexcept {
    // The transaction must end before detaching. RollbackQuietly drops the transaction reference
    // even if the rollback fails.
    RollbackQuietly();
    if (!m_attachment)
        return;
    try {
        fb::Call([&](ThrowStatusWrapper* st) { m_attachment->detach(st); });
        m_attachment->release();
    } catch (const DbError&) {
        // A broken link cannot be detached cleanly; drop our reference all the same.
        m_attachment->release();
    }
    m_attachment = nullptr;
}

void FbDatabase::StartTransaction() {
    EnsureConnected();
    // Only one transaction at a time; a second call keeps the existing one.
    if (m_transaction)
        return;
    // Read committed with record versions and nowait: a lock conflict fails at once instead of
    // waiting.
    static const unsigned char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                         isc_tpb_rec_version, isc_tpb_nowait};
    m_transaction = fb::Call(
        [&](ThrowStatusWrapper* st) { return m_attachment->startTransaction(st, sizeof kTpb, kTpb); });
}

// Connects and starts a transaction on demand, so the first use may throw DbError.
ITransaction* FbDatabase::ActiveTransaction() {
    StartTransaction();
    return m_transaction;
}

namespace {

struct TransactionNumbers {
    std::int64_t id = 0;
    std::int64_t oldestActive = 0;
};

// Reads the transaction's own and oldest-active numbers from the engine.
TransactionNumbers NumbersOf(ITransaction* transaction) {
    const unsigned char items[] = {isc_info_tra_id, isc_info_tra_oldest_active, isc_info_end};
    unsigned char buffer[64] = {};
    fb::Call([&](ThrowStatusWrapper* st) {
        transaction->getInfo(st, sizeof items, items, sizeof buffer, buffer);
    });
    TransactionNumbers numbers;
    // Each answer is the item, a two-byte length and a little-endian number of that length.
    for (std::size_t at = 0; at + 3 <= sizeof buffer && buffer[at] != isc_info_end;) {
        const unsigned char item = buffer[at];
        const std::size_t length = std::size_t(buffer[at + 1]) | std::size_t(buffer[at + 2]) << 8;
        if (at + 3 + length > sizeof buffer || length > 8)
            break;
        std::int64_t value = 0;
        for (std::size_t i = 0; i < length; ++i)
            value |= std::int64_t(buffer[at + 3 + i]) << (8 * i);
        if (item == isc_info_tra_id)
            numbers.id = value;
        else if (item == isc_info_tra_oldest_active)
            numbers.oldestActive = value;
        at += 3 + length;
    }
    // A number left at 0 means the engine did not answer that item.
    if (numbers.id == 0 || numbers.oldestActive == 0)
        throw DbError("The engine did not report the transaction numbers");
    return numbers;
}

} // namespace

std::int64_t FbDatabase::OldestActiveTransaction() {
    EnsureConnected();
    // A read-committed transaction reports itself as the oldest active one; a snapshot
    // transaction reports what the engine found when it started.
    static const unsigned char kTpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_nowait};
    // A separate read-only probe, so m_transaction is untouched.
    ITransaction* probe = fb::Call(
        [&](ThrowStatusWrapper* st) { return m_attachment->startTransaction(st, sizeof kTpb, kTpb); });
    try {
        const std::int64_t oldest = NumbersOf(probe).oldestActive;
        fb::Call([&](ThrowStatusWrapper* st) { probe->commit(st); });
        return oldest;
    } catch (const DbError&) {
        // If even the rollback fails, the reference is released directly; the original error is
        // then rethrown.
        try {
            fb::Call([&](ThrowStatusWrapper* st) { probe->rollback(st); });
        } catch (const DbError&) {
            probe->release();
        }
        throw;
    }
}

void FbDatabase::Commit() {
    if (!m_transaction)
        return;
    fb::Call([&](ThrowStatusWrapper* st) { m_transaction->commit(st); });
    m_transaction = nullptr; // commit releases the interface
}

void FbDatabase::CommitRetaining() {
    if (!m_transaction)
        return;
    // Retaining keeps the same transaction open, so m_transaction stays set.
    fb::Call([&](ThrowStatusWrapper* st) { m_transaction->commitRetaining(st); });
}

void FbDatabase::Rollback() {
    if (!m_transaction)
        return;
    fb::Call([&](ThrowStatusWrapper* st) { m_transaction->rollback(st); });
    // Cleared only after a successful rollback; if the rollback throws, m_transaction stays set.
    m_transaction = nullptr;
}

void FbDatabase::RollbackRetaining() {
    if (!m_transaction)
        return;
    fb::Call([&](ThrowStatusWrapper* st) { m_transaction->rollbackRetaining(st); });
}

void FbDatabase::RollbackQuietly() noexcept {
    if (!m_transaction)
        return;
    try {
        Rollback();
    } catch (const DbError&) {
        // When the rollback throws, the reference is released by hand so that Disconnect can go
        // on.
        m_transaction->release();
        m_transaction = nullptr;
    }
}

} // namespace orkal::platform
