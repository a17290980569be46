#include "platform/codepage.h"

#include <iconv.h>

#include <array>

#include "platform/errors.h"

namespace platform {

namespace {

struct Cp1250Tables {
    std::array<char16_t, 256> toUnicode{};
    std::array<unsigned char, 65536> fromUnicode{};  // '?' where there is no form

    Cp1250Tables() {
        iconv_t cd = iconv_open("UTF-8", "WINDOWS-1250");
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw Exception("The Windows-1250 code page is not available (iconv_open failed)");
        for (int b = 0; b < 256; ++b) {
            char in[1] = {static_cast<char>(b)};
            char out[8] = {};
            char* ip = in;
            char* op = out;
            size_t inLeft = 1, outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const size_t rc = iconv(cd, &ip, &inLeft, &op, &outLeft);
            toUnicode[b] = rc == static_cast<size_t>(-1) || inLeft != 0 ? char16_t{0xFFFD}
                                                                         : DecodeUtf8(out, op);
        }
        iconv_close(cd);
        fromUnicode.fill('?');
        // Reverse from the highest byte down, so that where two bytes gave one
        // character (none does in Windows-1250) the lower byte wins.
        for (int b = 255; b >= 0; --b)
            if (toUnicode[b] != 0xFFFD) fromUnicode[toUnicode[b]] = static_cast<unsigned char>(b);
        // Romanian keyboards type s and t with a comma below, which the code
        // page lacks; its cedilla forms are the letters Romanian text in it uses.
        fromUnicode[0x0219] = fromUnicode[0x015F];  // ș -> ş
        fromUnicode[0x021B] = fromUnicode[0x0163];  // ț -> ţ
        fromUnicode[0x0218] = fromUnicode[0x015E];  // Ș -> Ş
        fromUnicode[0x021A] = fromUnicode[0x0162];  // Ț -> Ţ
    }

    // One BMP character from its UTF-8 bytes; U+FFFD for anything else.
    static char16_t DecodeUtf8(const char* begin, const char* end) {
        const auto* p = reinterpret_cast<const unsigned char*>(begin);
        const auto n = end - begin;
        if (n == 1 && p[0] < 0x80) return p[0];
        if (n == 2 && (p[0] & 0xE0) == 0xC0) return static_cast<char16_t>(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
        if (n == 3 && (p[0] & 0xF0) == 0xE0)
            return static_cast<char16_t>(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
        return 0xFFFD;
    }
};

const Cp1250Tables& Tables() {
    static const Cp1250Tables tables;  // thread-safe initialisation
    return tables;
}

}  // namespace

QString FromCp1250(std::string_view bytes) {
    const auto& table = Tables().toUnicode;
    QString result(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = result.data();
    for (size_t i = 0; i < bytes.size(); ++i) out[i] = QChar(table[static_cast<unsigned char>(bytes[i])]);
    return result;
}

std::string ToCp1250(const QString& text) {
    const auto& table = Tables().fromUnicode;
    std::string result;
    result.reserve(static_cast<size_t>(text.size()));
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode())) {
            result += '?';  // one character outside the BMP: one '?'
            ++i;
            continue;
        }
        result += static_cast<char>(table[c]);
    }
    return result;
}

}  // namespace platform
