#pragma once
// The baseline: psql's \copy of the same rows into a fresh temporary table
// of the staging table's shape, timed by psql itself (\timing) inside one
// session, so that neither start-up nor the table's creation is counted.
#include <optional>
#include <string>

namespace bench {

struct CopyFigures {
    double seconds = 0;
    std::optional<double> serverCpuSeconds;  // of the backend, during the \copy
};

// Throws when psql fails.
CopyFigures TimePsqlCopy(const std::string& copyFile, const std::string& scriptDir, const std::string& database);

}  // namespace bench
