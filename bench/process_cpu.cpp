#include "bench/process_cpu.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace bench {

std::optional<double> CpuSecondsOfStat(const std::string& stat) {
    // The name in parentheses may hold blanks; the fields after it are fixed:
    // state is the 3rd field, utime the 14th, stime the 15th.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    long long utime = 0, stime = 0;
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14) utime = std::stoll(field);
        if (n == 15) stime = std::stoll(field);
    }
    if (!fields) return std::nullopt;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::optional<double> ProcessCpuSeconds(int pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    if (!file) return std::nullopt;
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return CpuSecondsOfStat(stat);
}

}  // namespace bench
