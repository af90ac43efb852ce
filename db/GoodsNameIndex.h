#pragma once

#include "db/NameIndex.h"
#include "platform/firebird/FbDatabase.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orkal::db {

// The name index of the catalogue, loaded and kept true to the database in a thread of its own
// with its own connection: a full load first, then every poll interval the change log is read
// (see NameSearchStore.h) and the goods it names are read again into a new snapshot. The old
// snapshot serves until the new one is handed over to the owner's thread. A database failure
// drops the connection; the next round reconnects and loads afresh.
//
// Created, started, asked and destroyed on one thread (the main one), whose event loop receives
// the snapshots.
class GoodsNameIndex {
public:
    struct Options {
        std::chrono::milliseconds pollInterval{2000};
    };
    explicit GoodsNameIndex(platform::FbConnectParams params, Options options);
    explicit GoodsNameIndex(platform::FbConnectParams params)
        : GoodsNameIndex(std::move(params), Options{}) {}
    ~GoodsNameIndex(); // stops the thread and waits for it
    GoodsNameIndex(const GoodsNameIndex&) = delete;
    GoodsNameIndex& operator=(const GoodsNameIndex&) = delete;

    void Start();
    // The current snapshot; null until the first load has arrived.
    std::shared_ptr<const NameIndex> Current() const { return m_current; }
    // Told on the owner's thread after Current() has changed, each listener (a window) under its
    // own key; an empty function removes the listener.
    void SetOnChanged(const void* listener, std::function<void()> onChanged);
    // Reads the change log at once instead of at the next interval.
    void PollNow();

private:
    class Worker;
    void Publish(std::shared_ptr<const NameIndex> index);

    std::unique_ptr<QObject> m_receiver; // lives on the owner's thread; snapshots are queued to it
    std::unique_ptr<Worker> m_worker;
    std::shared_ptr<const NameIndex> m_current;
    std::vector<std::pair<const void*, std::function<void()>>> m_listeners;
};

} // namespace orkal::db
