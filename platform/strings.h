#pragma once
// A list of "key=value" text lines; a setting is found by its key, the text
// before the first "=", without regard to letter case.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TStrings {
public:
    void Clear() { lines_.clear(); }
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::vector<std::string>& Lines() const { return lines_; }
    // The value of the first line with that key; empty when there is none.
    std::string Values(const std::string& key) const;

private:
    std::vector<std::string> lines_;
};

// ASCII case-insensitive equality, as the platform compares names.
bool SameText(std::string_view a, std::string_view b);

}  // namespace platform
