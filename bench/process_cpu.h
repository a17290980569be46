#pragma once
// CPU time of a process on this machine, from /proc/PID/stat: the server
// backend's share of a load, which the machine's drifting speed does not blur
// the way it blurs wall time.
#include <optional>
#include <string>

namespace bench {

// User plus system seconds of the process; nullopt when it cannot be read.
std::optional<double> ProcessCpuSeconds(int pid);
// The same from the text of a /proc/PID/stat file.
std::optional<double> CpuSecondsOfStat(const std::string& stat);

}  // namespace bench
