/*
 * Checks the typed addresses and writes simulated RAM directly. On success it marks the program
 * for reassembly and drops the step-back history, because those records no longer match memory.
 */
#include "model/memory_blocks.h"

#include <cstring>

#include "model/hex_text.h"

namespace corvane {

bool FillMemoryBlock(MachineState& m, std::string_view start, std::string_view end,
                     std::string_view data) {
    if (!IsHex4(start) || !IsHex4(end)) return false;
    const std::uint32_t first = LeadingHexValue(start), last = LeadingHexValue(end);
    if (first > last) return false;
    // Only the first two characters count, so a data value of 1FF fills memory with 1Fh.
    const auto value = static_cast<std::uint8_t>(LeadingHexValue(data.substr(0, 2)));
    // The 32-bit counter lets last be FFFFh. A 16-bit counter would wrap to 0 and the loop would
    // never end.
    for (std::uint32_t address = first; address <= last; ++address) m.Memory[address] = value;
    m.NeedsCompile = true;
    m.History.Clear();
    return true;
}

bool CopyMemoryBlock(MachineState& m, std::string_view start, std::string_view end,
                     std::string_view destination) {
    if (!IsHex4(start) || !IsHex4(end) || !IsHex4(destination)) return false;
    const std::uint32_t first = LeadingHexValue(start), last = LeadingHexValue(end);
    const std::uint32_t target = LeadingHexValue(destination);
    // For example, copying 1000h..10FFh to FF80h would end at 1007Fh, so it is refused.
    if (first > last || target + (last - first) > 0xFFFF) return false;
    // memmove reads every source byte before it is overwritten, whichever way the blocks overlap.
    std::memmove(&m.Memory[target], &m.Memory[first], last - first + 1);
    m.NeedsCompile = true;
    m.History.Clear();
    return true;
}

} // namespace corvane
