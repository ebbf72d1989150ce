/*
 * Keeps the requested buffer sizes in one process-wide map from device uid to frames, guarded by a
 * mutex so every call can come from any thread.
 */
#include "app/platform/BufferSizeRequests.h"

#include <map>
#include <mutex>

namespace hushnow {
namespace {

struct Table {
    std::mutex mutex;
    std::map<std::string, std::uint32_t> frames;
};

Table& table() {
    static Table instance;
    return instance;
}

}  // namespace

void BufferSizeRequests::remember(const std::string& deviceUid, std::uint32_t frames) {
    std::lock_guard lock(table().mutex);
    // A second request for the same uid replaces the first.
    table().frames[deviceUid] = frames;
}

std::optional<std::uint32_t> BufferSizeRequests::requested(const std::string& deviceUid) {
    std::lock_guard lock(table().mutex);
    auto found = table().frames.find(deviceUid);
    if (found == table().frames.end()) return std::nullopt;
    return found->second;
}

void BufferSizeRequests::forgetAll() {
    std::lock_guard lock(table().mutex);
    table().frames.clear();
}

}  // namespace hushnow
