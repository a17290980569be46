/*
 * Packs rows of typed values into large byte blocks and reads them back as views. Append measures
 * a row, reserves exactly that many bytes and then writes them; ForEachCell and Decode walk the
 * same bytes forward. The kinds given to Reset fix the layout, so the two passes of Append and
 * Decode must agree on the size of each kind. A decoded text points into its block and is valid
 * only until Reset or the store's destruction.
 */
#include "platform/row_store.h"

#include <cstring>

namespace platform {
namespace {

std::size_t VarintSize(std::size_t n) {
    std::size_t size = 1;
    for (; n >= 0x80; n >>= 7) ++size;
    return size;
}

unsigned char* PutVarint(unsigned char* p, std::size_t n) {
    // Seven bits go into each byte, lowest first, with the top bit set while more follow: 300
    // becomes 0xAC 0x02. VarintSize must count the same bytes.
    for (; n >= 0x80; n >>= 7) *p++ = static_cast<unsigned char>(n | 0x80);
    *p++ = static_cast<unsigned char>(n);
    return p;
}

const unsigned char* GetVarint(const unsigned char* p, std::size_t& n) {
    n = 0;
    for (unsigned shift = 0;; shift += 7) {
        const unsigned char byte = *p++;
        // For 0xAC 0x02 this adds 44 and then 2 << 7, which is 300.
        n |= std::size_t{byte & 0x7fu} << shift;
        if (byte < 0x80) return p;
    }
}

}  // namespace

RowStore::RowStore(std::vector<TFieldType> kinds) { Reset(std::move(kinds)); }

void RowStore::Reset(std::vector<TFieldType> kinds) {
    kinds_ = std::move(kinds);
    blocks_.clear();
    rows_.clear();
    rows_.shrink_to_fit();
    blockUsed_ = blockCapacity_ = bytesUsed_ = 0;
}

unsigned char* RowStore::Reserve(std::size_t size) {
    // A row never spans two blocks: if it doesn't fit, the rest of the current block stays unused,
    // and a row above kBlockSize gets a block of its own size. Growing `blocks_` moves only the
    // owning pointers, so the addresses in `rows_` stay valid.
    if (blockUsed_ + size > blockCapacity_) {
        blockCapacity_ = size > kBlockSize ? size : kBlockSize;
        // Every byte handed out is written before it is read.
        blocks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(blockCapacity_));
        blockUsed_ = 0;
    }
    unsigned char* p = blocks_.back().get() + blockUsed_;
    blockUsed_ += size;
    bytesUsed_ += size;
    return p;
}

// `values` needs an entry for each kind, in the same order.
void RowStore::Append(const std::vector<FieldValue>& values) {
    std::size_t size = BitmapBytes();
    for (std::size_t f = 0; f < kinds_.size(); ++f) {
        const FieldValue& v = values[f];
        if (v.isNull) continue;
        switch (kinds_[f]) {
            case TFieldType::ftString:
            case TFieldType::ftUnknown: size += VarintSize(v.text.size()) + v.text.size(); break;
            case TFieldType::ftFloat: size += sizeof(double); break;
            case TFieldType::ftBoolean: size += 1; break;
            case TFieldType::ftDate:
            case TFieldType::ftInteger: size += sizeof(int32_t); break;
        }
    }
    unsigned char* row = Reserve(size);
    unsigned char* bitmap = row;
    std::memset(bitmap, 0, BitmapBytes());
    unsigned char* p = row + BitmapBytes();
    for (std::size_t f = 0; f < kinds_.size(); ++f) {
        const FieldValue& v = values[f];
        if (v.isNull) continue;
        // A set bit means the field has a value; field 10 is bit 2 of byte 1.
        bitmap[f / 8] = static_cast<unsigned char>(bitmap[f / 8] | (1u << (f % 8)));
        switch (kinds_[f]) {
            case TFieldType::ftString:
            case TFieldType::ftUnknown:
                p = PutVarint(p, v.text.size());
                std::memcpy(p, v.text.data(), v.text.size());
                p += v.text.size();
                break;
            case TFieldType::ftFloat:
                // Copied bytewise because a value may start at any address after the bitmap and
                // texts.
                std::memcpy(p, &v.real, sizeof v.real);
                p += sizeof v.real;
                break;
            case TFieldType::ftBoolean: *p++ = v.number ? 1 : 0; break;
            case TFieldType::ftDate:
            case TFieldType::ftInteger:
                std::memcpy(p, &v.number, sizeof v.number);
                p += sizeof v.number;
                break;
        }
    }
    rows_.push_back(row);
}

const unsigned char* RowStore::Decode(TFieldType kind, const unsigned char* p, CellView& cell) {
    switch (kind) {
        case TFieldType::ftString:
        case TFieldType::ftUnknown: {
            std::size_t n;
            p = GetVarint(p, n);
            cell.text = std::string_view(reinterpret_cast<const char*>(p), n);
            return p + n;
        }
        case TFieldType::ftFloat: std::memcpy(&cell.real, p, sizeof cell.real); return p + sizeof cell.real;
        case TFieldType::ftBoolean: cell.number = *p; return p + 1;
        case TFieldType::ftDate:
        case TFieldType::ftInteger: std::memcpy(&cell.number, p, sizeof cell.number); return p + sizeof cell.number;
    }
    return p;
}

CellView RowStore::Cell(std::size_t row, std::size_t field) const {
    CellView result;
    // Offsets aren't stored, so the whole row is decoded to reach one field; use ForEachCell to
    // read several.
    ForEachCell(row, [&](std::size_t f, const CellView& cell) {
        if (f == field) result = cell;
    });
    return result;
}

}  // namespace platform
