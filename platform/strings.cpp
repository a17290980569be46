/*
 * Finds settings by a linear scan of the lines, comparing keys with only ASCII letters folded.
 */
#include "platform/strings.h"

#include <algorithm>

namespace platform {
namespace {
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool SameText(std::string_view a, std::string_view b) {
    // Sizes are compared first because std::equal reads as many characters from `b` as `a` has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string TStrings::Values(const std::string& key) const {
    for (const auto& line : lines_) {
        const auto eq = line.find('=');
        if (eq != std::string::npos && SameText(std::string_view(line).substr(0, eq), key)) return line.substr(eq + 1);
    }
    return {};
}

}  // namespace platform
