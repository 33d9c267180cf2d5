/*
 * Copies an assembled program into the machine. The segment bytes go into Memory, the program map
 * fields are copied across, and the address-to-line map is rebuilt only when assembly succeeded.
 */
#include "model/assembled_program.h"

#include <algorithm>

namespace corvane {

void LoadProgram(MachineState& m, const AssembledProgram& program) {
    // History is emptied before any memory is rewritten.
    m.History.Clear();
    for (const CodeSegment& segment : program.segments) {
        // Segments end at FFFFh; one that claimed more would be cut rather than wrap round.
        const std::size_t room = m.Memory.size() - segment.address;
        std::copy_n(segment.bytes.begin(), std::min(segment.bytes.size(), room),
                    m.Memory.begin() + segment.address);
    }
    m.EntryAddress = program.entryAddress;
    m.LineCount = program.lineCount;
    m.CodeLines = program.codeLines;
    m.Breakpoints = program.breakpoints;
    m.CompileErrorText = program.errorText;
    m.ErrorLineStart = program.errorLineStart;
    m.ErrorLineEnd = program.errorLineEnd;
    // A failed load still keeps the error text and range, so the failing line can be shown.
    if (program.ok()) {
        BuildAddressLines(m);
        m.NeedsCompile = false;
    } else {
        m.AddressLine.clear();
    }
}

} // namespace corvane
