#pragma once
// One measured load, in this process: the real login window's connection,
// the real import window with its grid on screen, the real staging table
// and LoadFileToDataSet, under Romanian regional settings.
#include <cstddef>
#include <optional>
#include <string>

namespace bench {

struct LoadFigures {
    double seconds = 0;         // LoadFileToDataSet, apply included
    double applySeconds = 0;    // of which: from the last row posted to the end
    double serverCpuSeconds = -1;  // of the session's backend during the load; -1 if unknown
    long peakKb = 0;            // VmHWM after the load: the whole process
    long startKb = 0;           // VmRSS just before the load
    double worstLateMs = 0;     // of a 10 ms timer, during the load
    double worstLateAt = 0;     // seconds into the load when it came
    std::size_t tableRows = 0;  // rows in the staging table afterwards
    std::size_t messages = 0;   // message boxes the load asked for
};

// Needs a QApplication. With the window hidden (to see what the grid costs)
// nothing is painted.
LoadFigures MeasureLoad(const std::string& file, const std::string& database, bool showWindow = true);

// The one line a child process hands its parent.
std::string FiguresLine(const LoadFigures& figures);
std::optional<LoadFigures> ParseFiguresLine(const std::string& output);

}  // namespace bench
