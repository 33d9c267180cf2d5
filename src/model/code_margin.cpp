/*
 * Builds the margin rows by reading each code line's opcode back from Memory and looking up its
 * T-states in the table. A row is found by line with a binary search, and the text forms are built
 * only when asked for.
 */
#include "model/code_margin.h"

#include <algorithm>

#include "model/hex_text.h"

namespace corvane {

std::string MarginLine::AddressText() const { return HexPad(Address, 4); }

std::string MarginLine::TStatesText() const {
    // A taken count of zero marks an opcode with no taken variant, so a single number is shown.
    if (TakenTStates == 0) return std::to_string(TStates);
    return std::to_string(TStates) + "/" + std::to_string(TakenTStates);
}

std::vector<MarginLine> ComputeMarginLines(const MachineState& m, const InstructionSet& table) {
    std::vector<MarginLine> lines;
    lines.reserve(m.CodeLines.size());
    for (const CodeLine& code : m.CodeLines) {
        const auto address = static_cast<std::uint16_t>(code.Address & 0xFFFF);
        const std::uint8_t opcode = m.Memory[address];
        const std::uint16_t tstates = table.TStatesOf[opcode];
        const int extra = TakenExtraTStates(opcode);
        // A taken count only exists when TakenExtraTStates gives a nonzero extra; it is stored as
        // the full sum, so TStatesText can print both counts directly.
        lines.push_back({code.Line, address, tstates,
                         static_cast<std::uint16_t>(extra == 0 ? 0 : tstates + extra)});
    }
    return lines;
}

// lower_bound needs `lines` ascending by Line, as ComputeMarginLines gives them; the returned
// pointer stays valid only while `lines` is unchanged.
const MarginLine* FindMarginLine(const std::vector<MarginLine>& lines, int line) {
    const auto found =
        std::lower_bound(lines.begin(), lines.end(), line,
                         [](const MarginLine& entry, int wanted) { return entry.Line < wanted; });
    return found != lines.end() && found->Line == line ? &*found : nullptr;
}

} // namespace corvane
