#pragma once
// Invoice-line files for the load benchmark: "pozitii_facturi.txt" as the
// Windows side writes it, and the same rows in COPY's text format for the
// psql baseline.
#include <cstddef>
#include <string>

namespace bench {

struct SampleFiles {
    std::string lines;    // Windows-1250, tab separated, dd.mm.yyyy, decimal comma, CR LF
    std::string copy;     // Windows-1250, COPY text format: ISO dates, decimal point, LF
    std::size_t lineBytes = 0;
    std::size_t lineCount = 0;
};

// Writes both files into dir; keys (nr_doc, data_doc, scv) never repeat.
SampleFiles WriteSampleFiles(const std::string& dir, std::size_t lineCount);

}  // namespace bench
