#pragma once

#include <cstdint>

namespace gb::dbase::locks {

// Byte-range locks on the table file (.dbf). Record locks sit where dBASE-compatible
// programs put them, counting down from 0xEFFFFFFE by record number; the open mode and the
// short update lock sit above that range.
constexpr uint64_t kRecordBase = 0xEFFFFFFEull;
constexpr uint64_t kOpenMode = 0xF0000000ull; // shared by every shared open, exclusive for one
constexpr uint64_t kUpdate = 0xF0000001ull;   // exclusive while a change is written, shared while read

constexpr uint64_t recordOffset(uint32_t recno) {
    return kRecordBase - recno;
}

} // namespace gb::dbase::locks
