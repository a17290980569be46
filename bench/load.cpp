// The load benchmark: LoadFileToDataSet of generated "pozitii_facturi.txt"
// files into the staging table, with the import window's grid on screen,
// against psql's \copy of the same rows measured in the same run.
//
//   bench_load [--sizes 10000,100000,1000000] [--runs N] [--database NAME] [--dir DIR] [--hidden]
//
// Each load runs in a fresh child process (bench_load --one FILE), since
// the peak resident size only ever grows.
// --dir keeps the generated files in DIR, for profiling one load with
//   bench_load --one DIR/pozitii_facturi.txt
// --hidden loads with the import window not shown, to tell what painting
//   the grid costs.
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/load_run.h"
#include "bench/psql_copy.h"
#include "bench/report.h"
#include "bench/sample_files.h"
#include "bench/shell.h"

namespace {

struct Options {
    std::vector<std::size_t> sizes{10000, 100000, 1000000};
    int runs = 5;
    std::string database;
    std::string oneFile;  // set in a child: measure this file's load only
    std::string keepDir;
    bool hidden = false;
};

// Splits at commas and drops underscores, so "10_000,500" gives 10000 and 500. An empty item
// between two commas makes stoul throw, and zero is refused because per-line figures divide by the
// size.
std::vector<std::size_t> ParseSizes(const std::string& text) {
    std::vector<std::size_t> sizes;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        item.erase(std::remove(item.begin(), item.end(), '_'), item.end());
        const std::size_t n = std::stoul(item);
        if (n == 0) throw std::invalid_argument("a size must be at least 1");
        sizes.push_back(n);
    }
    // Reached only for an empty argument, which yields no item at all.
    if (sizes.empty()) throw std::invalid_argument("--sizes needs at least one size");
    return sizes;
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    const char* database = std::getenv("PGDATABASE");
    // A PGDATABASE that is set but empty counts as unset; --database, read in the loop below,
    // overrides both.
    options.database = database && *database ? database : "izw_bench";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i on to the value it returns, so the loop's own increment then steps past it. An
        // option at the very end of the arguments throws instead.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--sizes") options.sizes = ParseSizes(value());
        else if (arg == "--runs") options.runs = std::max(1, std::stoi(value()));
        else if (arg == "--database") options.database = value();
        else if (arg == "--one") options.oneFile = value();
        else if (arg == "--dir") options.keepDir = value();
        else if (arg == "--hidden") options.hidden = true;
        else throw std::invalid_argument("unknown argument " + arg);
    }
    return options;
}

// A folder of our own, removed at the end; or the one asked for, kept.
class TempDir {
public:
    // An empty name asks for a throwaway folder. A named one is created with its parents if
    // needed, and remove_ stays false so that the destructor leaves it alone.
    explicit TempDir(const std::string& keep) : remove_(keep.empty()) {
        if (!keep.empty()) {
            std::filesystem::create_directories(keep);
            path_ = keep;
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "izw-bench.XXXXXX").string();
        // mkdtemp replaces the X's in the string's own buffer, so pattern holds the real folder
        // name afterwards.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~TempDir() {
        if (!remove_) return;
        // With an error_code a failed removal is dropped; an exception leaving a destructor would
        // end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }

private:
    bool remove_;
    std::string path_;
};

// The link names the running executable, so the child is this same program whatever the working
// directory or PATH.
std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// One load in a fresh process; what the child says besides its figures is passed on.
bench::LoadFigures MeasureInChild(const std::string& file, const Options& options) {
    // Only the options that shape a single load are handed down. The child's stderr is folded into
    // the output, so that its error text can be quoted when no figures come back.
    const std::string output = bench::RunAndRead(bench::QuotedForShell(SelfPath()) + " --one " +
                                                 bench::QuotedForShell(file) + " --database " +
                                                 bench::QuotedForShell(options.database) +
                                                 (options.hidden ? " --hidden" : "") + " 2>&1");
    const auto figures = bench::ParseFiguresLine(output);
    if (!figures) throw std::runtime_error("the measuring process gave no figures:\n" + output);
    // Pushes out what is already printed before the child's lines go to stderr, to keep the two in
    // order on one terminal.
    std::fflush(stdout);
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("figures ", 0) != 0) std::fprintf(stderr, "  child: %s\n", line.c_str());
    return *figures;
}

int RunChild(int argc, char** argv, const Options& options) {
    // Has to precede the QApplication, which picks its platform plugin while being constructed. A
    // value already in the environment wins, so a load can be watched on a real screen.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    const bench::LoadFigures figures = bench::MeasureLoad(options.oneFile, options.database, !options.hidden);
    std::printf("%s\n", bench::FiguresLine(figures).c_str());
    return 0;
}

// Sorts its own copy, so the caller's list keeps its run order. An odd count gives the middle
// value, an even one the mean of the middle two: 1, 2, 4, 9 gives 3. The list must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The time of a load that lost rows or asked for a message box is not comparable, so it ends the
// whole benchmark through the handler in main instead of entering the medians.
void CheckLoad(const bench::LoadFigures& load, std::size_t size) {
    if (load.tableRows != size || load.messages != 0)
        throw std::runtime_error("the load of " + std::to_string(size) + " lines stored " +
                                 std::to_string(load.tableRows) + " rows and showed " +
                                 std::to_string(load.messages) + " message(s)");
}

// psql, load, psql, load, ..., psql: every load is held against the mean of
// the two psql runs around it, since this machine's speed drifts.
bench::SizeResult MeasureSize(const Options& options, const std::string& dir, std::size_t size) {
    // Written once per size and read by all its runs. The names do not depend on the size, so the
    // next size overwrites these files.
    const bench::SampleFiles files = bench::WriteSampleFiles(dir, size);
    std::printf("%zu lines, %.1f bytes a line:\n", size, static_cast<double>(files.lineBytes) / static_cast<double>(size));
    bench::SizeResult result;
    result.lines = size;
    result.fileBytes = files.lineBytes;
    std::vector<double> psql, psqlCpu, loads, applies, ratios, loadCpu;
    // A run without a server figure adds to psql but not to psqlCpu; equal lengths therefore mean
    // that every run so far had one.
    auto runPsql = [&] {
        const bench::CopyFigures copy = bench::TimePsqlCopy(files.copy, dir, options.database);
        psql.push_back(copy.seconds);
        if (copy.serverCpuSeconds) psqlCpu.push_back(*copy.serverCpuSeconds);
    };
    // Gives the first load its earlier neighbour, so N loads go with N + 1 psql runs.
    runPsql();
    for (int run = 0; run < options.runs; ++run) {
        const bench::LoadFigures load = MeasureInChild(files.lines, options);
        CheckLoad(load, size);
        runPsql();
        // The last two entries are the runs just before and just after this load. With 2.0 s and
        // 2.4 s around a load of 3.3 s, this is 2.2 s and the ratio 1.50x.
        const double around = (psql[psql.size() - 2] + psql.back()) / 2;
        std::printf("  load %.3f s (reading %.3f s, apply %.3f s), psql \\copy around it %.3f s: %.2fx; "
                    "late %.1f ms at %.2f s",
                    load.seconds, load.seconds - load.applySeconds, load.applySeconds, around, load.seconds / around,
                    load.worstLateMs, load.worstLateAt);
        // With equal lengths, the last CPU figure surely belongs to the psql run just made and not
        // to an earlier one.
        if (load.serverCpuSeconds >= 0 && psqlCpu.size() == psql.size())
            std::printf("; server CPU %.3f s, for psql %.3f s", load.serverCpuSeconds, psqlCpu.back());
        std::printf("\n");
        std::fflush(stdout);
        loads.push_back(load.seconds);
        applies.push_back(load.applySeconds);
        ratios.push_back(load.seconds / around);
        if (load.serverCpuSeconds >= 0) loadCpu.push_back(load.serverCpuSeconds);
        // Both figures are replaced together, because the report subtracts one from the other and
        // a mix of two processes would show a growth that no load had.
        if (load.peakKb > result.peakKb) {
            result.peakKb = load.peakKb;
            result.startKb = load.startKb;
        }
        result.worstLateMs = std::max(result.worstLateMs, load.worstLateMs);
    }
    // A median is given only when every run had a figure; otherwise the field stays at -1 and the
    // report leaves out the server CPU for this size.
    if (loadCpu.size() == loads.size()) result.loadServerCpu = Median(loadCpu);
    if (psqlCpu.size() == psql.size()) result.psqlServerCpu = Median(psqlCpu);
    result.loadSeconds = Median(loads);
    result.applySeconds = Median(applies);
    result.psqlSeconds = Median(psql);
    // The median of the single ratios, which need not equal loadSeconds divided by psqlSeconds.
    result.ratio = Median(ratios);
    return result;
}

int RunParent(const Options& options) {
    std::printf("ImportZelW load benchmark: LoadFileToDataSet of pozitii_facturi.txt into tempzeldoc_poz,\n"
                "the import window's grid on screen, Romanian regional settings (database %s).\n"
                "Baseline: psql's \\copy of the same rows (COPY text format, WIN1250) into a fresh temporary\n"
                "table of the same shape, timed by psql, run before and after each of %d load(s) per size.\n"
                "Times are medians; x psql is the median of each load over the psql runs around it;\n"
                "memory and lateness are the worst of the loads.%s\n",
                options.database.c_str(), options.runs,
                options.hidden ? "\nThe import window is NOT shown in this run (--hidden)." : "");
    std::fflush(stdout);
    // Outlives all the sizes. An exception on its way to main also runs the destructor, so a
    // throwaway folder goes then too.
    const TempDir dir(options.keepDir);
    std::vector<bench::SizeResult> results;
    for (const std::size_t size : options.sizes) results.push_back(MeasureSize(options, dir.Path(), size));
    bench::PrintResults(stdout, results);
    return 0;
}

}  // namespace

// --one alone decides the role: with a file this process measures one load, without it the process
// starts such children. A failure in either role becomes one line on stderr and exit status 1.
int main(int argc, char** argv) {
    try {
        const Options options = ParseOptions(argc, argv);
        return options.oneFile.empty() ? RunParent(options) : RunChild(argc, argv, options);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_load: %s\n", failure.what());
        return 1;
    }
}
