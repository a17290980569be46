/*
 * Fills a trace descriptor with a bounded copy; readers must stop at kTextSize, since a full array
 * has no NUL.
 */
#include "platform/trace.h"

#include <algorithm>
#include <cstring>

namespace platform {

void FillTraceDesc(SQLTRACEDesc& desc, TRACECat category, std::string_view text) {
    const std::size_t n = std::min(text.size(), SQLTRACEDesc::kTextSize);
    std::memcpy(desc.pszTrace, text.data(), n);
    if (n < SQLTRACEDesc::kTextSize) desc.pszTrace[n] = '\0';
    desc.eTraceCat = category;
}

}  // namespace platform
