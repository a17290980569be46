#pragma once
// Rows kept compactly: each row is one run of bytes in large blocks (a null
// bitmap, then the values of its non-null fields, a text with its length in
// front as a base-128 varint, one byte for the usual short ones), so a
// million rows cost a million small records, not tens of millions of heap
// objects.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/fields.h"

namespace platform {

class RowStore {
public:
    explicit RowStore(std::vector<TFieldType> kinds = {});

    void Reset(std::vector<TFieldType> kinds);
    std::size_t Count() const { return rows_.size(); }
    const std::vector<TFieldType>& Kinds() const { return kinds_; }

    void Append(const std::vector<FieldValue>& values);
    CellView Cell(std::size_t row, std::size_t field) const;

    // Visits the fields of a row in order: f(fieldIndex, cell).
    template <class Visitor>
    void ForEachCell(std::size_t row, Visitor&& visit) const {
        const unsigned char* p = rows_[row];
        const unsigned char* bitmap = p;
        p += BitmapBytes();
        for (std::size_t f = 0; f < kinds_.size(); ++f) {
            CellView cell;
            if (bitmap[f / 8] & (1u << (f % 8))) {
                cell.isNull = false;
                p = Decode(kinds_[f], p, cell);
            }
            visit(f, cell);
        }
    }

    std::size_t BytesUsed() const { return bytesUsed_; }

private:
    std::size_t BitmapBytes() const { return (kinds_.size() + 7) / 8; }
    static const unsigned char* Decode(TFieldType kind, const unsigned char* p, CellView& cell);
    unsigned char* Reserve(std::size_t size);

    static constexpr std::size_t kBlockSize = 1 << 20;
    std::vector<TFieldType> kinds_;
    std::vector<std::unique_ptr<unsigned char[]>> blocks_;
    std::size_t blockUsed_ = 0;
    std::size_t blockCapacity_ = 0;
    std::size_t bytesUsed_ = 0;
    std::vector<const unsigned char*> rows_;
};

}  // namespace platform
