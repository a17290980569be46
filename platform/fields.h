#pragma once
// Field kinds and values of a dataset.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The kinds the staging tables use; any other column type is ftUnknown,
// which the loader leaves unset.
enum class TFieldType { ftUnknown, ftString, ftDate, ftFloat, ftInteger, ftBoolean };

// The value of one field in the row being edited.
struct FieldValue {
    bool isNull = true;
    std::string text;     // ftString, ftUnknown (8-bit, as the server sends it)
    int32_t number = 0;   // ftInteger, ftBoolean (0/1), ftDate (days since 2000-01-01)
    double real = 0;      // ftFloat
};

// A read-only view of one stored cell.
struct CellView {
    bool isNull = true;
    std::string_view text;
    int32_t number = 0;
    double real = 0;
};

}  // namespace platform
