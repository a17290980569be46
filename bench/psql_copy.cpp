/*
 * Times one \copy by writing a psql script, running it and reading the figures back from the text
 * psql prints. The script creates the table, prints the backend's stat, times the copy and prints
 * the stat again, all in one session. TimePsqlCopy then takes the time from psql's own line and
 * the CPU seconds from the difference of the two stats.
 */
#include "bench/psql_copy.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "bench/process_cpu.h"
#include "bench/shell.h"

namespace bench {
namespace {

// The lines table exactly as the import window creates it.
constexpr char kCreateLines[] =
    "create temp table  tempzeldoc_poz ( nr_doc varchar(15), data_doc date, scv int4, articol varchar(80), "
    "pret float8, cant float8, um varchar(4), proc_tva float8, conts_chelt varchar(7), conta_chelt varchar(25), "
    "conts_venit varchar(7), conta_venit varchar(25), da_nu_discount boolean, "
    "CONSTRAINT tempdoc_poz_pkey PRIMARY KEY (data_doc, nr_doc, scv));";

// The backend's /proc stat, printed by the shell psql starts.
constexpr char kPrintBackendStat[] = "\\! echo \"backend-stat $(cat /proc/$IZW_BACKEND/stat 2>/dev/null)\"\n";

}  // namespace

CopyFigures TimePsqlCopy(const std::string& copyFile, const std::string& scriptDir, const std::string& database) {
    const std::string script = scriptDir + "/copy.sql";
    {
        // The inner scope closes the stream, which writes out its buffer before psql opens the
        // script.
        std::ofstream out(script);
        // The program's session speaks WIN1250 too; the file holds those bytes.
        out << "set client_encoding to 'WIN1250';\n"
            << kCreateLines << "\n"
            << "select pg_backend_pid() as izw_backend \\gset\n\\setenv IZW_BACKEND :izw_backend\n"
            << kPrintBackendStat << "\\timing on\n"
            << "\\copy tempzeldoc_poz from " << QuotedForPsql(copyFile) << "\n"
            << "\\timing off\n"
            << kPrintBackendStat;
        if (!out) throw std::runtime_error("cannot write " + script);
    }
    // -X skips the user's psqlrc, whose settings could change the output parsed below.
    // ON_ERROR_STOP makes psql quit at the first failing statement.
    const std::string command = "psql -X -q -v ON_ERROR_STOP=1 -d " + QuotedForShell(database) + " -f " +
                                QuotedForShell(script) + " 2>&1";
    const std::string output = RunAndRead(command);

    CopyFigures figures;
    // The only statement timed is the \copy: "Time: 1234.567 ms ..."
    const std::size_t at = output.rfind("Time: ");
    if (at == std::string::npos) throw std::runtime_error("psql gave no timing:\n" + output);
    // stod stops at the blank before the unit, so 1234.567 ms becomes 1.234567 s.
    figures.seconds = std::stod(output.substr(at + 6)) / 1000.0;

    std::vector<std::optional<double>> cpu;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("backend-stat ", 0) == 0) cpu.push_back(CpuSecondsOfStat(line.substr(13)));
    // Exactly one stat on each side of the copy is needed. An unreadable one leaves an empty text,
    // which parses to nullopt, and the CPU figure stays unset.
    if (cpu.size() == 2 && cpu[0] && cpu[1]) figures.serverCpuSeconds = *cpu[1] - *cpu[0];
    return figures;
}

}  // namespace bench
