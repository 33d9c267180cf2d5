#include "test_support.h"

#include <stdexcept>

#include "assembler/assemble_program.h"
#include "run/simulation.h"

namespace corvane::testing {

const InstructionSet& RealInstructionSet() {
    static const InstructionSet table = [] {
        InstructionSet loaded;
        MachineHost host;
        const auto result = LoadInstructionSet(CORVANE_DATA_DIR "/InstSet.Dat", loaded, host);
        if (!result.ok) throw std::runtime_error(result.fatalMessage);
        return loaded;
    }();
    return table;
}

Machine::Machine(const std::string& source) {
    InitMachineState(m);
    ResetCPU(m, host, false);
    host.text = source;
}

bool Machine::Assemble() { return AssembleProgram(m, RealInstructionSet(), host); }

void Machine::Run(std::uint64_t maxInstructions) {
    if (!Assemble()) throw std::runtime_error("assembly failed: " + m.CompileErrorText);
    m.TStates = 0;
    m.PC = static_cast<std::uint16_t>(m.EntryAddress);
    m.CurrentLine = 0;
    m.RuntimeErrorText.clear();
    m.Running = true;
    RunLoop(m, RealInstructionSet(), host, false, maxInstructions);
}

std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

} // namespace corvane::testing
