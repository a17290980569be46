#pragma once
// The benchmark's figures per size, and the targets they are held against.
#include <cstddef>
#include <cstdio>
#include <vector>

namespace bench {

struct SizeResult {
    std::size_t lines = 0;
    std::size_t fileBytes = 0;
    double loadSeconds = 0;  // median
    double applySeconds = 0; // median: from the last row posted to the end
    double psqlSeconds = 0;  // median
    double ratio = 0;        // median of each load over the psql runs around it
    double loadServerCpu = -1;  // median CPU seconds of the server backend, -1 if unknown
    double psqlServerCpu = -1;
    long peakKb = 0;         // worst load, whole process
    long startKb = 0;        // the process before the load, same load as peakKb
    double worstLateMs = 0;  // worst load
};

void PrintResults(std::FILE* out, const std::vector<SizeResult>& results);

}  // namespace bench
