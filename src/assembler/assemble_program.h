// The assembly pass: the editor's text into the simulated memory, one pass over the lines and
// one over the label references, leaving the line map, the breakpoints and, on failure, the
// first error with the range of its line.
#pragma once

#include "model/instruction_set.h"
#include "model/machine_state.h"

namespace corvane {

// Assembles the host's editor text. Returns false on the first error (CompileErrorText,
// ErrorLineStart and ErrorLineEnd set) or when StopRequested is found set at a yield.
bool AssembleProgram(MachineState &m, const InstructionSet &table, MachineHost &host);

// Line number (from 1) of the line that starts at or contains `position` in CR LF text.
int LineNumberAt(const std::string &crlfText, int position);

} // namespace corvane
