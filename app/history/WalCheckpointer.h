#pragma once

#include <QString>

#include <atomic>
#include <thread>

namespace hushnow {

// Copies a WAL database's log back into the file on a thread of its own, so
// the main thread never waits for the copy and its sync to disk (tens of
// milliseconds on a busy laptop disk, in the middle of a lesson). SQLite lets
// a checkpoint run beside the writer; this one is passive, so it never holds
// the writer up either.
class WalCheckpointer {
public:
    WalCheckpointer() = default;
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Starts a checkpoint of the database at `path`, unless one is running.
    void request(const QString& path);
    // Returns once no checkpoint runs (before the file is closed or moved).
    void wait();

    // Checkpoints that ran to the end, for tests.
    int completed() const { return completed_.load(std::memory_order_acquire); }

private:
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<int> completed_{0};
};

}  // namespace hushnow
