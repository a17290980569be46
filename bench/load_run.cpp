/*
 * Runs one load in this process and gathers its time, memory, timer lateness, server CPU and
 * stored rows. MeasureLoad first opens the session, the window and the staging table and lets the
 * screen settle, and only then takes the starting figures. The checks that query the table come
 * after the closing figures, so their work is not counted. FiguresLine and ParseFiguresLine carry
 * the result from child to parent as text, so both must handle the fields in the same order.
 */
#include "bench/load_run.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "import/Loader.h"
#include "import/U_frmImportZel.h"
#include "login/Main.h"
#include "platform/application.h"
#include "platform/format_settings.h"
#include "platform/ui.h"
#include "bench/lateness.h"
#include "bench/process_cpu.h"

namespace bench {
namespace {

// A figure of /proc/self/status, in kB.
long StatusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    // The colon keeps a key from matching a longer name. stol skips the blanks and stops at the
    // unit, so "VmRSS:  5120 kB" gives 5120.
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    throw std::runtime_error("no " + key + " in /proc/self/status");
}

// Lets the window come up and paint before anything is timed.
void Settle(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Has to ask over the connection that did the load, since a temporary table is visible only to its
// own session.
std::size_t RowsInTable(platform::TSQLConnection& connection) {
    // Binary results: a text column comes as its bytes.
    platform::PgResult result = connection.Query("select count(*)::text from tempzeldoc_poz", {});
    return std::stoul(std::string(PQgetvalue(result.get(), 0, 0), static_cast<std::size_t>(PQgetlength(result.get(), 0, 0))));
}

// Notes when the last row was posted: what follows is the apply.
class LastPost : public platform::DataSetObserver {
public:
    std::chrono::steady_clock::time_point at{};

private:
    void DataSetOpened() override {}
    void DataSetClosed() override {}
    // Each append overwrites the time, so the last one stands when the load returns.
    void RowsAppended() override { at = std::chrono::steady_clock::now(); }
};

}  // namespace

LoadFigures MeasureLoad(const std::string& file, const std::string& database, bool showWindow) {
    platform::SetFormatSettings(platform::RegionalSettings::Romanian());
    // A box on an offscreen screen would wait for a click that never comes.
    platform::MessageRecorder recorder;

    Tu_frmLogIn login;
    login.ConRavPg->Params.Add("Database=" + database);
    login.ConRavPg->Open();
    TForm1 window;
    if (showWindow) window.show();
    // The tables are made in the session opened above, and before the data set on them is opened.
    CreateTempTables();
    window.dsTempDoc_Poz->Open();
    Settle(300);

    LastPost lastPost;
    window.dsTempDoc_Poz->AddObserver(&lastPost);
    LoadFigures figures;
    // The process id leads to the backend's /proc entry. If either reading fails, serverCpuSeconds
    // keeps its -1.
    const int backend = PQbackendPID(login.ConRavPg->Handle());
    const auto serverBefore = ProcessCpuSeconds(backend);
    figures.startKb = StatusKb("VmRSS");
    LatenessMeter meter(std::chrono::milliseconds(10));
    // Started just ahead of the clock, so a stall at the very beginning of the load is caught as
    // well.
    meter.Start();
    const auto start = std::chrono::steady_clock::now();
    LoadFileToDataSet(file, '\t', *window.dsTempDoc_Poz);
    // Taken before the pending events are handled: the load time covers LoadFileToDataSet alone,
    // while the meter runs on until its overdue firing has come.
    const auto end = std::chrono::steady_clock::now();
    // As the load command does next: the timer's firing after the apply lands here.
    platform::Application().ProcessMessagesNow();
    meter.Stop();
    const auto serverAfter = ProcessCpuSeconds(backend);
    if (serverBefore && serverAfter) figures.serverCpuSeconds = *serverAfter - *serverBefore;

    window.dsTempDoc_Poz->RemoveObserver(&lastPost);
    figures.seconds = std::chrono::duration<double>(end - start).count();
    figures.applySeconds = std::chrono::duration<double>(end - lastPost.at).count();
    // A high-water mark of the whole process, start-up included, which is why startKb is kept
    // beside it.
    figures.peakKb = StatusKb("VmHWM");
    figures.worstLateMs = meter.WorstMs();
    figures.worstLateAt = meter.WorstAtSeconds();
    figures.messages = recorder.messages.size();
    for (const auto& message : recorder.messages) std::fprintf(stderr, "message: %s\n", message.text.c_str());
    figures.tableRows = RowsInTable(*login.ConRavPg);
    // Guards against timing a load whose rows never reached the grid's model.
    if (static_cast<std::size_t>(window.DBGrid2->model()->rowCount()) != window.dsTempDoc_Poz->RecordCount())
        throw std::runtime_error("the grid does not show every row");
    return figures;
}

std::string FiguresLine(const LoadFigures& f) {
    std::ostringstream out;
    // The default of six digits would turn 1234.5678 into 1234.57.
    out.precision(9);
    out << "figures " << f.seconds << ' ' << f.applySeconds << ' ' << f.serverCpuSeconds << ' ' << f.peakKb << ' ' << f.startKb << ' ' << f.worstLateMs << ' ' << f.worstLateAt << ' '
        << f.tableRows << ' ' << f.messages;
    return out.str();
}

// Other output may surround the figures. A line with the right prefix but a missing or unreadable
// field is passed over and the search goes on; nullopt means that none was complete.
std::optional<LoadFigures> ParseFiguresLine(const std::string& output) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("figures ", 0) != 0) continue;
        std::istringstream in(line.substr(8));
        LoadFigures f;
        if (in >> f.seconds >> f.applySeconds >> f.serverCpuSeconds >> f.peakKb >> f.startKb >> f.worstLateMs >> f.worstLateAt >> f.tableRows >> f.messages) return f;
    }
    return std::nullopt;
}

}  // namespace bench
