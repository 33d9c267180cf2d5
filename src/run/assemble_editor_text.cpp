/*
 * Compiles the editor's text into the machine, keeping the editor's lines and the assembled lines
 * in step on the final line break.
 */
#include "run/assemble_editor_text.h"

#include <string>

#include "assembler/assemble_program.h"
#include "model/assembled_program.h"

namespace corvane {

bool AssembleEditorText(MachineState& m, const InstructionSet& table, MachineHost& host) {
    host.SetStatusText("Compiling ...");
    std::string text = host.EditorText();
    // An empty text also gains a line break, added in the editor as well.
    if (text.empty() || text.back() != '\n') {
        text += "\r\n";
        host.AppendEditorLineBreak();
    }
    const AssembledProgram program = AssembleProgram(text, table, m.StartAddress, [&] {
        host.Yield();
        return !m.StopRequested;
    });
    LoadProgram(m, program);
    if (program.ok())
        host.SetStatusText("");
    else if (program.status == AssemblyStatus::LineError)
        host.SetStatusText("Compile error");
    // On a failure other than LineError the status still reads "Compiling ...".
    return program.ok();
}

} // namespace corvane
