// Which trace messages reach the text box, and what of them.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "login/Main.h"
#include "platform/trace.h"

namespace {

struct RelayCase {
    const char* name;
    std::string text;  // the descriptor's bytes (a NUL ends them unless all 1024 are used)
    // nullopt means the message is not relayed at all, while an empty string means a marker was
    // found with nothing after it.
    std::optional<std::string> line;
};

// The 'x' fill leaves non-zero bytes after the text, so a reader that runs past the NUL picks up
// junk and fails the comparison. Text of 1024 bytes or more is cut to fit and gets no NUL.
platform::SQLTRACEDesc DescOf(const std::string& bytes) {
    platform::SQLTRACEDesc desc;
    std::memset(desc.pszTrace, 'x', sizeof desc.pszTrace);
    std::memcpy(desc.pszTrace, bytes.data(), std::min(bytes.size(), sizeof desc.pszTrace));
    if (bytes.size() < sizeof desc.pszTrace) desc.pszTrace[bytes.size()] = '\0';
    desc.eTraceCat = platform::TRACECat::ServerMessage;
    return desc;
}

// 1000 + 4 + 20 = 1024 bytes, so the text fills the array exactly and only the array's size can
// end the line.
const std::string kFullWithoutNul = std::string(1000, 'a') + "(N):" + std::string(20, 'b');

class RelayTest : public testing::TestWithParam<RelayCase> {};

TEST_P(RelayTest, SelectsAndCutsTheLine) {
    const RelayCase& c = GetParam();
    EXPECT_EQ(TraceLineOf(DescOf(c.text)), c.line);
}

// The first "(N):" decides the cut, and later ones stay in the line. Texts with an embedded NUL
// pass their length, 16, because the plain literal constructor would stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, RelayTest,
    testing::Values(
        RelayCase{"NoMarker", "execute: select 1", std::nullopt},
        RelayCase{"LowerCaseMarker", "server NOTICE (n): hello", std::nullopt},
        RelayCase{"LeadingBlankKept", "server NOTICE (N): hello", " hello"},
        RelayCase{"EndsWithMarker", "server NOTICE (N):", ""},
        RelayCase{"SeveralMarkers", "a(N):first(N):second", "first(N):second"},
        RelayCase{"BareMarkerBeforeFull", "(N) then (N):rest", "rest"},
        RelayCase{"BareMarkerOnly", "only (N) here", std::nullopt},
        RelayCase{"Exactly1024BytesWithoutNul", kFullWithoutNul, std::string(20, 'b')},
        RelayCase{"NulEndsTheText", std::string("before\0(N):after", 16), std::nullopt},
        RelayCase{"NulAfterTheLine", std::string("(N):kept\0(N):not", 16), "kept"},
        RelayCase{"EightBitTextUnchanged", "(N):Factur\xe3 \xba", "Factur\xe3 \xba"}),
    [](const testing::TestParamInfo<RelayCase>& info) { return std::string(info.param.name); });

// The marker starts at byte 2000, beyond the cut, so it must not survive. The explicit length is
// needed because no NUL ends the array.
TEST(TraceDescTest, LongTextIsCutAt1024BytesWithoutNul) {
    platform::SQLTRACEDesc desc;
    platform::FillTraceDesc(desc, platform::TRACECat::Execute, std::string(2000, 'q') + "(N):late");
    EXPECT_EQ(std::string(desc.pszTrace, sizeof desc.pszTrace), std::string(1024, 'q'));
}

}  // namespace
