// Windows-1250 <-> Unicode (platform/codepage.h).
#include <gtest/gtest.h>

#include <QString>

#include <set>
#include <string>

#include "platform/codepage.h"

namespace platform {
namespace {

// The bytes to which Windows-1250 assigns no character. The tests below derive their expectations
// from this table: 256 - 5 = 251 mapped bytes.
constexpr unsigned char kUnmapped[] = {0x81, 0x83, 0x88, 0x90, 0x98};

// Takes the byte as an int from 0 to 255. The table is unsigned char, so 0x81 compares as 129 and
// not as a negative number.
bool IsUnmapped(int b) {
    for (unsigned char u : kUnmapped)
        if (u == b) return true;
    return false;
}

// Uses the count-and-character constructor, so byte 0 gives a string of length one rather than an
// empty one.
std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

struct ByteCase {
    std::string name;
    int byte;
    char16_t unicode;
};

class Cp1250ByteTest : public ::testing::TestWithParam<ByteCase> {};

// Checks one pair in both directions: byte 0xBA must decode to U+015F, and U+015F must encode to
// 0xBA. The size is asserted first because at(0) needs a character to be there.
TEST_P(Cp1250ByteTest, DecodesAndEncodes) {
    const ByteCase& c = GetParam();
    const QString decoded = FromCp1250(Byte(c.byte));
    ASSERT_EQ(decoded.size(), 1);
    EXPECT_EQ(decoded.at(0).unicode(), c.unicode);
    EXPECT_EQ(ToCp1250(QString(QChar(c.unicode))), Byte(c.byte));
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Cp1250ByteTest,
    ::testing::Values(
        // Romanian letters as Windows-1250 has them (s and t with cedilla).
        ByteCase{"a_breve", 0xE3, u'\u0103'}, ByteCase{"A_breve", 0xC3, u'\u0102'},
        ByteCase{"a_circumflex", 0xE2, u'\u00E2'}, ByteCase{"A_circumflex", 0xC2, u'\u00C2'},
        ByteCase{"i_circumflex", 0xEE, u'\u00EE'}, ByteCase{"I_circumflex", 0xCE, u'\u00CE'},
        ByteCase{"s_cedilla", 0xBA, u'\u015F'}, ByteCase{"S_cedilla", 0xAA, u'\u015E'},
        ByteCase{"t_cedilla", 0xFE, u'\u0163'}, ByteCase{"T_cedilla", 0xDE, u'\u0162'},
        // Others of the upper half and the ASCII half.
        ByteCase{"euro", 0x80, u'\u20AC'}, ByteCase{"S_caron", 0x8A, u'\u0160'},
        ByteCase{"z_caron", 0x9E, u'\u017E'}, ByteCase{"nbsp", 0xA0, u'\u00A0'},
        ByteCase{"dot_above", 0xFF, u'\u02D9'}, ByteCase{"nul", 0x00, u'\0'}, ByteCase{"tab", 0x09, u'\t'},
        ByteCase{"A", 0x41, u'A'}, ByteCase{"question_mark", 0x3F, u'?'}, ByteCase{"del", 0x7F, u'\u007F'}),
    [](const auto& info) { return info.param.name; });

class Cp1250UnmappedTest : public ::testing::TestWithParam<int> {};

// The two directions are not inverse here: 0x81 decodes to U+FFFD, and encoding that gives '?'
// (0x3F), so the original byte is lost.
TEST_P(Cp1250UnmappedTest, BecomesReplacementCharacter) {
    const QString decoded = FromCp1250(Byte(GetParam()));
    ASSERT_EQ(decoded.size(), 1);
    EXPECT_EQ(decoded.at(0).unicode(), 0xFFFD);
    EXPECT_EQ(ToCp1250(decoded), "?");
}

INSTANTIATE_TEST_SUITE_P(Bytes, Cp1250UnmappedTest, ::testing::Values(0x81, 0x83, 0x88, 0x90, 0x98),
                         [](const auto& info) {
                             // A test name may hold only letters, digits and underscores. The
                             // number is decimal, so byte 0x81 appears as x129.
                             std::string name = "x";
                             name += std::to_string(info.param);
                             return name;
                         });

// Goes through all 256 bytes and collects the decoded characters in a set, so two bytes that share
// a character are noticed.
TEST(Cp1250Test, EveryOtherByteIsMappedToADistinctCharacter) {
    std::set<char16_t> seen;
    for (int b = 0; b < 256; ++b) {
        const QString decoded = FromCp1250(Byte(b));
        // Stands before the skip, so an unmapped byte must give exactly one character too.
        ASSERT_EQ(decoded.size(), 1) << b;
        if (IsUnmapped(b)) continue;
        EXPECT_NE(decoded.at(0).unicode(), 0xFFFD) << "byte " << b;
        // The second member of insert's result is false when an earlier byte already gave this
        // character.
        EXPECT_TRUE(seen.insert(decoded.at(0).unicode()).second) << "byte " << b;
        if (b < 0x80) {
            EXPECT_EQ(decoded.at(0).unicode(), b) << "ASCII byte " << b;
        }
    }
    EXPECT_EQ(seen.size(), 251u);
}

// Converts the 251 mapped bytes as one string, which also covers the NUL at its start and shows
// that neighbouring bytes do not affect each other.
TEST(Cp1250Test, AllMappableBytesRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        if (!IsUnmapped(b)) all += static_cast<char>(b);
    const QString decoded = FromCp1250(all);
    EXPECT_EQ(decoded.size(), static_cast<qsizetype>(all.size()));
    EXPECT_EQ(ToCp1250(decoded), all);
}

TEST(Cp1250Test, RomanianTextWithCedillas) {
    // A hex escape runs on as long as hex digits follow. The space after \xDE and the 'i' after
    // \xBA end theirs, so "Ia" and "i" remain plain letters.
    const std::string bytes = "\xE3\xE2\xEE\xBA\xFE\xC3\xC2\xCE\xAA\xDE Ia\xBAi";
    const QString text = QString::fromUtf16(u"ăâîşţĂÂÎŞŢ Iaşi");
    EXPECT_EQ(FromCp1250(bytes), text);
    EXPECT_EQ(ToCp1250(text), bytes);
}

// This mapping goes one way: U+0219 encodes to 0xBA, but 0xBA decodes to U+015F, so text typed
// with comma-below letters comes back with cedillas.
TEST(Cp1250Test, CommaBelowLettersBecomeTheirCedillaForms) {
    // ș ț Ș Ț (U+0219, U+021B, U+0218, U+021A), as a Romanian keyboard types
    // them, are not in Windows-1250; the cedilla forms stand for them.
    EXPECT_EQ(ToCp1250(QString::fromUtf16(u"ăâîșțĂÂÎȘȚ")), "\xE3\xE2\xEE\xBA\xFE\xC3\xC2\xCE\xAA\xDE");
}

// One character gives one '?', whatever its length in UTF-16. U+FFFD is treated like any other
// character without a form, which is how a decoded unmapped byte ends as '?'.
TEST(Cp1250Test, CharactersWithoutFormBecomeQuestionMarks) {
    EXPECT_EQ(ToCp1250(QString::fromUtf16(u"a\u4E2Db\uFFFDc")), "a?b?c");
    // A character outside the BMP (a surrogate pair) gives one '?'.
    EXPECT_EQ(ToCp1250(QString::fromUtf16(u"x\U0001F600y")), "x?y");
    // A lone surrogate gives one '?'.
    EXPECT_EQ(ToCp1250(QString(QChar(char16_t{0xD800}))), "?");
}

TEST(Cp1250Test, EmptyAndEmbeddedNul) {
    EXPECT_TRUE(FromCp1250("").isEmpty());
    EXPECT_EQ(ToCp1250(QString()), "");
    // The explicit length keeps all three bytes; built from the literal alone, the string would
    // stop at the NUL and hold only "a".
    const std::string withNul("a\0b", 3);
    const QString decoded = FromCp1250(withNul);
    ASSERT_EQ(decoded.size(), 3);
    EXPECT_EQ(decoded.at(1).unicode(), 0);
    EXPECT_EQ(ToCp1250(decoded), withNul);
}

}  // namespace
}  // namespace platform
