#pragma once
// The regional settings in force for the program: taken from the operator's
// environment at first use; tests set them explicitly.
#include "platform/regional.h"

namespace platform {

const RegionalSettings& FormatSettings();
void SetFormatSettings(const RegionalSettings& settings);

}  // namespace platform
