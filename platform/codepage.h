#pragma once
// Windows-1250 <-> Unicode, used only where 8-bit text meets a widget.
#include <QString>
#include <string>
#include <string_view>

namespace platform {

// Bytes without a Windows-1250 mapping (0x81, 0x83, 0x88, 0x90, 0x98) become U+FFFD.
QString FromCp1250(std::string_view bytes);
// Characters without a Windows-1250 form become '?'.
std::string ToCp1250(const QString& text);

}  // namespace platform
