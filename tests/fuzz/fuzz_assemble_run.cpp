// The assembler on arbitrary source bytes, then up to 100,000 instructions of whatever
// assembled. After every instruction: T-states only grow, and a program that still runs sits
// on the source line whose code starts at PC. Every range of written addresses the engine reports
// lies in memory.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "assembler/assemble_program.h"
#include "engine/execute.h"
#include "model/assembled_program.h"
#include "model/instruction_set.h"
#include "model/machine_state.h"

namespace {

using namespace corvane;

// Checks that every written range and editor range the engine reports exists. `text` is the
// assembled text, for the range check.
class FuzzHost : public MachineHost {
public:
    std::string text;
    void MemoryWritten(const DirtyRange& written) override {
        if (written.Empty() || written.First < 0 || written.Last > 0xFFFF) std::abort();
    }
    void SelectEditorRange(int start, int length) override {
        if (start < 0 || length < 0 || static_cast<std::size_t>(start + length) > text.size())
            std::abort();
    }
};

const InstructionSet& Table() {
    static const InstructionSet table = [] {
        InstructionSet loaded;
        MachineHost host;
        if (!LoadInstructionSet(CORVANE_DATA_DIR "/InstSet.Dat", loaded, host).ok) std::abort();
        return loaded;
    }();
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto machine = std::make_unique<MachineState>();
    MachineState& m = *machine;
    FuzzHost host;
    InitMachineState(m);
    ResetCPU(m, host, false);
    host.text.assign(reinterpret_cast<const char*>(data), size);
    // The text as the editor hands it over: ending in a line break.
    if (host.text.empty() || host.text.back() != '\n') host.text += "\r\n";

    const AssembledProgram program = AssembleProgram(host.text, Table(), m.StartAddress);
    LoadProgram(m, program);
    std::size_t previousEnd = 0;
    for (const CodeSegment& segment : program.segments) {
        // Ascending, apart, not empty, and inside memory.
        if (segment.bytes.empty() || segment.address < previousEnd ||
            segment.address + segment.bytes.size() > 0x10000)
            std::abort();
        previousEnd = segment.address + segment.bytes.size() + 1;
    }
    if (!program.ok()) {
        if (m.CompileErrorText.empty() || m.ErrorLineStart < 0 ||
            m.ErrorLineStart > m.ErrorLineEnd ||
            static_cast<std::size_t>(m.ErrorLineEnd) > host.text.size())
            std::abort();
        return 0;
    }
    if (m.EntryAddress < 0) return 0;

    m.TStates = 0;
    m.PC = static_cast<std::uint16_t>(m.EntryAddress);
    m.CurrentLine = 0;
    m.Running = true;
    m.StepMode = (size & 1) != 0;
    for (int i = 0; i < 100000 && m.Running; ++i) {
        const std::int64_t before = m.TStates;
        ExecuteInstruction(m, Table(), host, false);
        if (m.TStates < before) std::abort();
        if (m.Running && (m.CurrentLine < 1 || m.CurrentLine > m.LineCount ||
                          m.LineAddress(m.CurrentLine) != m.PC))
            std::abort();
        if (!m.Running && !m.RuntimeErrorText.empty() && m.RuntimeErrorText != kMissingHlt)
            std::abort();
    }
    return 0;
}
