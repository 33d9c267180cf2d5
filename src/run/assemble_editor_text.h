// The compile step of a simulation: the editor's text through the assembler into the machine,
// with the status texts, yields and the Stop button the user sees while it works.
#pragma once

#include "model/instruction_set.h"
#include "model/machine_host.h"
#include "model/machine_state.h"

namespace corvane {

// Shows "Compiling ...", gives the editor's text its missing final line break (the one edit of
// the text the program makes), assembles it from StartAddress yielding every 100 lines, and
// loads the result into the machine. A StopRequested found set after a yield cancels the
// assembly. Returns whether the program assembled; the status text is then cleared, and after a
// line that does not encode it reads "Compile error".
bool AssembleEditorText(MachineState& m, const InstructionSet& table, MachineHost& host);

} // namespace corvane
