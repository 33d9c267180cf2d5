// Filling and copying blocks of simulated RAM, as the Fill Memory and Copy memory block
// dialogs do it. Addresses are typed as exactly four hexadecimal digits; a refusal returns false
// and changes nothing (the dialog beeps and stays open).
#pragma once

#include <string_view>

#include "model/machine_state.h"

namespace corvane {

// Sets every byte from start to end (inclusive) to the value of `data`'s leading hexadecimal
// digits (0 when there are none). Refused when an address is not four hexadecimal digits or
// start > end. On success marks the program as needing assembly; the caller rebuilds the dump.
bool FillMemoryBlock(MachineState& m, std::string_view start, std::string_view end,
                     std::string_view data);

// Copies start..end to the block beginning at `destination`, overlapping blocks included (the
// result is that of a copy through a buffer). Refused when an address is not four hexadecimal
// digits, start > end, or the destination block would run past FFFFh.
bool CopyMemoryBlock(MachineState& m, std::string_view start, std::string_view end,
                     std::string_view destination);

} // namespace corvane
