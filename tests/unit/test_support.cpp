/*
 * Implements the test fixtures: it reads and loads the project's instruction set data, and gives a
 * Machine wrapper that assembles the recording host's editor text, loads it into the machine
 * state, and runs, steps or simulates it through the engine. Every engine call here shares the one
 * cached instruction set. Run goes through Start, which goes through Assemble.
 */
#include "test_support.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "assembler/assemble_program.h"
#include "engine/execute.h"
#include "model/assembled_program.h"
#include "model/hex_text.h"
#include "run/simulation.h"

namespace corvane::testing {

std::string RealInstructionSetText() {
    std::ifstream file(CORVANE_DATA_DIR "/InstSet.Dat", std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " CORVANE_DATA_DIR "/InstSet.Dat");
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

const InstructionSet& RealInstructionSet() {
    // The function-local static loads on first use. A failed load throws, which leaves the static
    // uninitialised, so a later call tries again.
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
    // The reset talks to the host, so the host is then replaced by a fresh one, which drops
    // anything the reset recorded.
    ResetCPU(m, host, false);
    host = RecordingHost{};
    host.text = source;
}

bool Machine::Assemble() {
    // Yields and Stop as the simulation's compile step has them, so that tests can press Stop.
    const AssembledProgram program =
        AssembleProgram(host.text, RealInstructionSet(), m.StartAddress, [this] {
            host.Yield();
            // Returning false tells the assembler to cancel, so a Stop pressed from onYield takes
            // effect at the next yield.
            return !m.StopRequested;
        });
    LoadProgram(m, program);
    return program.ok();
}

void Machine::Start() {
    if (!Assemble()) throw std::runtime_error("assembly failed: " + m.CompileErrorText);
    m.TStates = 0;
    m.PC = static_cast<std::uint16_t>(m.EntryAddress);
    m.CurrentLine = 0;
    m.RuntimeErrorText.clear();
    m.Running = true;
}

void Machine::Run(std::uint64_t maxInstructions) {
    Start();
    RunLoop(m, RealInstructionSet(), host, false, maxInstructions);
}

void Machine::Execute() { ExecuteInstruction(m, RealInstructionSet(), host, false); }

void Machine::ConnectSimulationWindow() {
    host.onShowSimulationWindow = [this] { corvane::Simulate(m, RealInstructionSet(), host); };
}

void Machine::Simulate(SimulationMode mode) {
    m.Mode = mode;
    corvane::Simulate(m, RealInstructionSet(), host);
}

std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

std::string HexBytes(const MachineState& m, int address, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ' ';
        // Addresses wrap at 64K: address 0xFFFF with count 2 reads 0xFFFF, then 0x0000.
        text += HexPad(m.Memory[static_cast<std::size_t>((address + i) & 0xFFFF)], 2);
    }
    return text;
}

} // namespace corvane::testing
