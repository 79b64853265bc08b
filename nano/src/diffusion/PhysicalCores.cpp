/*
 * Counts physical cores from /proc/cpuinfo by pairing each core id with the physical id listed
 * before it, so hyperthreads of one core count once.
 */
#include "diffusion/PhysicalCores.h"

#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace nano {

int countPhysicalCores() {
    std::set<std::pair<std::string, std::string>> cores;
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line, package;
    while (std::getline(cpuinfo, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1);
        const std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : "";
        if (key == "physical id") package = value;
        if (key == "core id") cores.emplace(package, value);
    }
    if (!cores.empty()) return static_cast<int>(cores.size());
    // Without the file or any core id lines, falls back to hardware threads, or to 1 when that
    // count is unknown.
    const unsigned threads = std::thread::hardware_concurrency();
    return threads > 0 ? static_cast<int>(threads) : 1;
}

}  // namespace nano
