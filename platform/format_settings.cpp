/*
 * Keeps one settings value for the whole program, read from the environment at first use unless
 * SetFormatSettings has already filled it.
 */
#include "platform/format_settings.h"

#include <optional>

namespace platform {
namespace {
std::optional<RegionalSettings>& Storage() {
    static std::optional<RegionalSettings> settings;
    return settings;
}
}  // namespace

const RegionalSettings& FormatSettings() {
    if (!Storage()) Storage() = RegionalSettings::FromEnvironment();
    return *Storage();
}

void SetFormatSettings(const RegionalSettings& settings) { Storage() = settings; }

}  // namespace platform
