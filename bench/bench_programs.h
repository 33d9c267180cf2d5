// What the benchmarks share: the clock and the long counting loop they all run.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "assembler/assemble_program.h"
#include "model/assembled_program.h"
#include "model/instruction_set.h"
#include "model/machine_state.h"

namespace corvane::bench {

inline double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A 24-bit down-counter: four instructions per inner pass, FFFFh inner passes per outer one;
// `outer` is the outer count as a source number (40H runs some 16.8 million instructions).
inline std::string CountingLoop(const std::string& outer) {
    return "        MVI E," + outer + "\r\n"
           "OUTER:  LXI B,0FFFFH\r\n"
           "INNER:  DCX B\r\n"
           "        MOV A,B\r\n"
           "        ORA C\r\n"
           "        JNZ INNER\r\n"
           "        DCR E\r\n"
           "        JNZ OUTER\r\n"
           "        HLT\r\n";
}

// A machine after start-up with `source` assembled into it, or nothing when the source does
// not assemble (the error is in `error`).
inline std::unique_ptr<MachineState> AssembledMachine(const InstructionSet& table, MachineHost& host,
                                                      const std::string& source, std::string& error) {
    auto machine = std::make_unique<MachineState>();
    InitMachineState(*machine);
    ResetCPU(*machine, host, false);
    const AssembledProgram program = AssembleProgram(source, table, machine->StartAddress);
    LoadProgram(*machine, program);
    if (!program.ok()) {
        error = program.errorText;
        return nullptr;
    }
    return machine;
}

} // namespace corvane::bench
