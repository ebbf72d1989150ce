#include "app/platform/ProcessLoad.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <dirent.h>
#include <unistd.h>

namespace hushnow {
namespace {

// A small file read in one go; /proc files report no size.
bool readSmallFile(const std::string& path, std::string& out) {
    std::FILE* file = std::fopen(path.c_str(), "re");
    if (!file) return false;
    char buffer[1024];
    const std::size_t length = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    out.assign(buffer, length);
    return length > 0;
}

// utime + stime of one stat line. The command name (field 2) is in
// parentheses and may itself hold spaces and parentheses, so fields are
// counted from the last ')'; utime and stime are fields 14 and 15.
bool cpuTicksFromStat(std::string_view stat, std::uint64_t& ticks) {
    const std::size_t close = stat.rfind(')');
    if (close == std::string_view::npos) return false;
    std::string_view rest = stat.substr(close + 1);
    std::uint64_t fields[2] = {};
    int field = 2;
    while (field < 15) {
        const std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) return false;
        rest.remove_prefix(start);
        const std::size_t end = std::min(rest.find(' '), rest.size());
        ++field;
        if (field >= 14) {
            const auto [ptr, error] = std::from_chars(rest.data(), rest.data() + end, fields[field - 14]);
            if (error != std::errc() || ptr != rest.data() + end) return false;
        }
        rest.remove_prefix(end);
    }
    ticks = fields[0] + fields[1];
    return true;
}

}  // namespace

ProcessLoad::ProcessLoad() : previous_(readThreads()), previousTime_(std::chrono::steady_clock::now()) {
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    ticksPerSecond_ = perSecond > 0 ? static_cast<double>(perSecond) : 100.0;
}

std::unordered_map<int, ProcessLoad::Ticks> ProcessLoad::readThreads() {
    std::unordered_map<int, Ticks> threads;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return threads;
    std::string stat;
    while (const dirent* entry = ::readdir(tasks)) {
        const std::string_view name = entry->d_name;
        int tid = 0;
        const auto [ptr, error] = std::from_chars(name.data(), name.data() + name.size(), tid);
        if (error != std::errc() || ptr != name.data() + name.size()) continue;  // ".", ".."
        Ticks ticks = 0;
        // A thread may end between listing and reading; it is simply skipped.
        if (readSmallFile("/proc/self/task/" + std::string(name) + "/stat", stat) && cpuTicksFromStat(stat, ticks))
            threads.emplace(tid, ticks);
    }
    ::closedir(tasks);
    return threads;
}

double ProcessLoad::cpuPercent() {
    const auto now = std::chrono::steady_clock::now();
    std::unordered_map<int, Ticks> current = readThreads();
    const double seconds = std::chrono::duration<double>(now - previousTime_).count();

    Ticks used = 0;
    for (const auto& [tid, ticks] : current) {
        const auto before = previous_.find(tid);
        const Ticks start = before == previous_.end() ? 0 : before->second;
        // A reused thread id can show less time than its predecessor had.
        if (ticks > start) used += ticks - start;
    }
    previous_ = std::move(current);
    previousTime_ = now;

    if (previous_.empty() || seconds <= 0) return 0;
    return static_cast<double>(used) / ticksPerSecond_ / seconds * 100.0;
}

}  // namespace hushnow
