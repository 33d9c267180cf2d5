// What the benchmarks share: the clock, the four engine programs and a machine to run them in.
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
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A 24-bit down-counter: four instructions per inner pass, FFFFh inner passes per outer one;
// `outer` is the outer count as a source number (40H runs some 16.8 million instructions).
inline std::string CountingLoop(const std::string& outer) {
    return "        MVI E," + outer +
           "\r\n"
           "OUTER:  LXI B,0FFFFH\r\n"
           "INNER:  DCX B\r\n"
           "        MOV A,B\r\n"
           "        ORA C\r\n"
           "        JNZ INNER\r\n"
           "        DCR E\r\n"
           "        JNZ OUTER\r\n"
           "        HLT\r\n";
}

// Bubble sort of 200 descending bytes at 2000h, repeated by an outer counter (some 9.6 million
// instructions): memory reads and stores through HL, compares and conditional jumps.
inline const char* const kBubbleSort = "        MVI D,20H\r\n"
                                       "AGAIN:  LXI H,2000H\r\n"
                                       "        MVI C,0C8H\r\n"
                                       "FILL:   MOV M,C\r\n"
                                       "        INX H\r\n"
                                       "        DCR C\r\n"
                                       "        JNZ FILL\r\n"
                                       "        MVI B,0C7H\r\n"
                                       "PASS:   LXI H,2000H\r\n"
                                       "        MOV C,B\r\n"
                                       "CMPL:   MOV A,M\r\n"
                                       "        INX H\r\n"
                                       "        CMP M\r\n"
                                       "        JC NOSWAP\r\n"
                                       "        JZ NOSWAP\r\n"
                                       "        MOV E,M\r\n"
                                       "        MOV M,A\r\n"
                                       "        DCX H\r\n"
                                       "        MOV M,E\r\n"
                                       "        INX H\r\n"
                                       "NOSWAP: DCR C\r\n"
                                       "        JNZ CMPL\r\n"
                                       "        DCR B\r\n"
                                       "        JNZ PASS\r\n"
                                       "        DCR D\r\n"
                                       "        JNZ AGAIN\r\n"
                                       "        HLT\r\n";

// Shift-and-add multiplication of a 16-bit number by an 8-bit one with DAD, 65,025 times
// (some 3.4 million instructions); each product is stored at 2000h.
inline const char* const kDadMultiply = "        MVI E,0FFH\r\n"
                                        "OUTER:  MVI C,0FFH\r\n"
                                        "AGAIN:  PUSH D\r\n"
                                        "        LXI D,0123H\r\n"
                                        "        MVI A,0B5H\r\n"
                                        "        MVI B,8\r\n"
                                        "        LXI H,0\r\n"
                                        "MUL:    DAD H\r\n"
                                        "        RLC\r\n"
                                        "        JNC SKIP\r\n"
                                        "        DAD D\r\n"
                                        "SKIP:   DCR B\r\n"
                                        "        JNZ MUL\r\n"
                                        "        SHLD 2000H\r\n"
                                        "        POP D\r\n"
                                        "        DCR C\r\n"
                                        "        JNZ AGAIN\r\n"
                                        "        DCR E\r\n"
                                        "        JNZ OUTER\r\n"
                                        "        HLT\r\n";

// A subroutine that saves and restores three register pairs around a store, called in a
// 24-bit counting loop (some 14.7 million instructions).
inline const char* const kCallMix = "        MVI E,10H\r\n"
                                    "OUTER:  LXI B,0FFFFH\r\n"
                                    "INNER:  CALL WORK\r\n"
                                    "        DCX B\r\n"
                                    "        MOV A,B\r\n"
                                    "        ORA C\r\n"
                                    "        JNZ INNER\r\n"
                                    "        DCR E\r\n"
                                    "        JNZ OUTER\r\n"
                                    "        HLT\r\n"
                                    "WORK:   PUSH B\r\n"
                                    "        PUSH D\r\n"
                                    "        PUSH H\r\n"
                                    "        LXI H,3000H\r\n"
                                    "        MOV M,C\r\n"
                                    "        POP H\r\n"
                                    "        POP D\r\n"
                                    "        POP B\r\n"
                                    "        RET\r\n";

// A machine after start-up with `source` assembled into it, or nothing when the source does
// not assemble (the error is in `error`).
inline std::unique_ptr<MachineState> AssembledMachine(const InstructionSet& table,
                                                      MachineHost& host, const std::string& source,
                                                      std::string& error) {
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
