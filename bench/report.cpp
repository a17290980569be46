/*
 * Prints the measured sizes as a table in the order given, then the server CPU where it is known,
 * the time per line and the verdicts. For the verdicts PrintResults sorts a copy by size: the
 * largest size is held against the targets, and a smaller one serves as the reference for the time
 * per line. A missed target is only printed; nothing is returned to the caller.
 */
#include "bench/report.h"

#include <algorithm>
#include <string>

namespace bench {
namespace {

// Inserts commas from the right, so earlier positions stay valid: 1234567 becomes 1234,567 and
// then 1,234,567.
std::string Grouped(std::size_t n) {
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

// Decimal megabytes, for the file and the memory columns alike.
double Mb(double bytes) { return bytes / 1e6; }
// A load of 1.2 s for 100,000 lines is 12 us a line.
double MicrosPerLine(const SizeResult& r) { return r.loadSeconds * 1e6 / static_cast<double>(r.lines); }

void Target(std::FILE* out, const char* what, const char* value, bool met) {
    std::fprintf(out, "  %-46s %12s   %s\n", what, value, met ? "PASS" : "MISS");
}

}  // namespace

void PrintResults(std::FILE* out, const std::vector<SizeResult>& results) {
    // Also guards bySize.back() below, which needs at least one result.
    if (results.empty()) return;
    std::fprintf(out, "\n%10s %8s %8s %8s %11s %8s %7s %8s %7s %8s %7s %8s %8s\n", "lines", "file MB", "load s",
                 "apply s", "rows/s", "psql s", "x psql", "peak MB", "x file", "grew MB", "x file", "late ms", "us/line");
    for (const SizeResult& r : results) {
        const double file = static_cast<double>(r.fileBytes);
        // The kB of /proc are units of 1024 bytes; they are turned into bytes here to be
        // comparable with the file size.
        const double peak = static_cast<double>(r.peakKb) * 1024;
        const double grew = static_cast<double>(r.peakKb - r.startKb) * 1024;
        std::fprintf(out, "%10s %8.1f %8.3f %8.3f %11s %8.3f %7.2f %8.1f %7.2f %8.1f %7.2f %8.1f %8.2f\n",
                     Grouped(r.lines).c_str(), Mb(file), r.loadSeconds, r.applySeconds,
                     Grouped(static_cast<std::size_t>(static_cast<double>(r.lines) / r.loadSeconds)).c_str(),
                     r.psqlSeconds, r.ratio, Mb(peak), peak / file, Mb(grew), grew / file,
                     r.worstLateMs, MicrosPerLine(r));
    }
    std::fprintf(out,
                 "(apply: from the last row posted to the end of the load; peak: VmHWM of the whole process, a fresh\n"
                 " one per load; grew: peak minus VmRSS before the load)\n");

    for (const SizeResult& r : results)
        if (r.loadServerCpu >= 0 && r.psqlServerCpu >= 0)
            std::fprintf(out, "server backend CPU at %s lines: %.3f s for the load, %.3f s for psql's \\copy (%.2fx)\n",
                         Grouped(r.lines).c_str(), r.loadServerCpu, r.psqlServerCpu, r.loadServerCpu / r.psqlServerCpu);

    std::vector<SizeResult> bySize = results;
    std::sort(bySize.begin(), bySize.end(), [](const auto& a, const auto& b) { return a.lines < b.lines; });
    const SizeResult& largest = bySize.back();
    // The per-line reference is 100,000 lines when measured, else the next size below the largest.
    const SizeResult* reference = nullptr;
    // In ascending order each smaller size replaces the one before, until 100,000 is held and
    // stays. Sizes 10,000, 50,000 and 200,000 give 50,000; a single size gives no reference.
    for (const SizeResult& r : bySize)
        if (r.lines < largest.lines && (!reference || reference->lines != 100000)) reference = &r;

    std::fprintf(out, "\ntime per line:");
    for (const SizeResult& r : bySize) std::fprintf(out, "  %s: %.2f us", Grouped(r.lines).c_str(), MicrosPerLine(r));
    std::fprintf(out, "\n");
    // Stays 0 without a reference, and the per-line target is then left out.
    double perLineRatio = 0;
    if (reference) {
        perLineRatio = MicrosPerLine(largest) / MicrosPerLine(*reference);
        std::fprintf(out, "per-line time at %s / at %s: %.3f\n", Grouped(largest.lines).c_str(),
                     Grouped(reference->lines).c_str(), perLineRatio);
    }

    std::fprintf(out, "\ntargets, at %s lines:\n", Grouped(largest.lines).c_str());
    // Shared by all the targets, since Target prints it before the next one overwrites it.
    char value[64];
    const double copyRatio = largest.ratio;
    std::snprintf(value, sizeof value, "%.2fx", copyRatio);
    Target(out, "load time at most 1.25x psql's \\copy", value, copyRatio <= 1.25);
    if (perLineRatio > 0) {
        // A ratio of 1.08 shows as +8.0 %. A negative figure means that the largest size was
        // faster per line, and passes.
        std::snprintf(value, sizeof value, "%+.1f %%", (perLineRatio - 1) * 100);
        const std::string what = "per-line time within 20 % of that at " + Grouped(reference->lines);
        Target(out, what.c_str(), value, perLineRatio <= 1.20);
    }
    // Judged on the whole process, not on its growth: a peak of 100,000 kB for a file of 50 MB is
    // 2.05x and passes.
    const double memory = static_cast<double>(largest.peakKb) * 1024 / static_cast<double>(largest.fileBytes);
    std::snprintf(value, sizeof value, "%.2fx", memory);
    Target(out, "peak memory at most 2.5x the file size", value, memory <= 2.5);
    std::snprintf(value, sizeof value, "%.1f ms", largest.worstLateMs);
    Target(out, "worst timer lateness at most 50 ms", value, largest.worstLateMs <= 50);
}

}  // namespace bench
