#pragma once
// One message of the driver's trace, as the monitor hands it on.
#include <cstddef>
#include <string_view>

namespace platform {

enum class TRACECat { Connect, Query, Execute, Copy, Transact, ServerMessage };

struct SQLTRACEDesc {
    static constexpr std::size_t kTextSize = 1024;
    // 8-bit text, ended by a NUL where it is shorter than the array.
    char pszTrace[kTextSize];
    TRACECat eTraceCat;
};
using pSQLTRACEDesc = const SQLTRACEDesc*;

// Fills a descriptor: the text cut to 1024 bytes, NUL-ended when shorter.
void FillTraceDesc(SQLTRACEDesc& desc, TRACECat category, std::string_view text);

// What a server notice or warning traces: "(N):" and then the message, so
// that the text after the marker is what the server said.
inline constexpr std::string_view kServerMessageMarker = "(N):";

}  // namespace platform
