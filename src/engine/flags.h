// Flag helpers of the 8085: the sign/zero/parity table, the branch conditions.
#pragma once

#include <array>
#include <cstdint>

#include "model/machine_state.h"

namespace corvane {

// S, Z and P for every 8-bit result, computed once instead of counting bits per instruction.
inline constexpr std::array<std::uint8_t, 256> kSZP = [] {
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        int ones = 0;
        for (int bit = 0; bit < 8; ++bit) ones += (v >> bit) & 1;
        table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(
            (v & 0x80 ? kFlagS : 0) | (v == 0 ? kFlagZ : 0) | (ones % 2 == 0 ? kFlagP : 0));
    }
    return table;
}();

// The condition of conditional jumps, calls and returns: 0 NZ, 1 Z, 2 NC, 3 C, 4 PO, 5 PE,
// 6 P, 7 M. Odd codes test for a set flag, even codes for a clear one.
constexpr bool ConditionMet(std::uint8_t flags, int code) {
    constexpr std::uint8_t kMask[4] = {kFlagZ, kFlagCY, kFlagP, kFlagS};
    const bool set = (flags & kMask[code >> 1]) != 0;
    return (code & 1) ? set : !set;
}

} // namespace corvane
