// Throughput of the engine (as a continuous run executes it) and of the assembler.
// Prints figures only; nothing here asserts on time.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "assembler/assemble_program.h"
#include "model/instruction_set.h"
#include "model/machine_state.h"
#include "run/simulation.h"
#include "bench_programs.h"

using namespace corvane;
using corvane::bench::CountingLoop;
using corvane::bench::Now;

namespace {

// Bubble sort of 200 descending bytes at 2000h, repeated by an outer counter.
const char* kBubbleSort =
    "        MVI D,20H\r\n"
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

void RunProgram(const char* name, const std::string& source, const InstructionSet& table, bool monitorMemory) {
    MachineHost host;
    std::string error;
    const auto machine = bench::AssembledMachine(table, host, source, error);
    if (!machine) {
        std::printf("%s: assembly failed: %s\n", name, error.c_str());
        return;
    }
    MachineState& m = *machine;
    m.MonitorMemory = monitorMemory;
    double best = 0;
    std::uint64_t instructions = 0;
    std::int64_t tstates = 0;
    for (int round = 0; round < 3; ++round) {
        m.TStates = 0;
        m.PC = static_cast<std::uint16_t>(m.EntryAddress);
        m.CurrentLine = 0;
        m.Running = true;
        m.RuntimeErrorText.clear();
        const double start = Now();
        instructions = RunLoop(m, table, host, true);
        const double elapsed = Now() - start;
        tstates = m.TStates;
        const double rate = static_cast<double>(instructions) / elapsed;
        if (rate > best) best = rate;
    }
    std::printf("%-28s %12llu instructions  %8.1f M instr/s  %8.1f M T-states/s  (%.0fx a 3 MHz 8085)\n",
                name, static_cast<unsigned long long>(instructions), best / 1e6,
                best * static_cast<double>(tstates) / static_cast<double>(instructions) / 1e6,
                best * static_cast<double>(tstates) / static_cast<double>(instructions) / 3e6);
}

void AssembleLarge(const InstructionSet& table) {
    std::string source;
    const char* body[] = {"LOOP%d: MVI A,12H ; a comment", "        LXI H,2000H", "        MOV M,A",
                          "        JNZ LOOP%d", "        ADD B", "        INX H"};
    char line[64];
    for (int i = 0; i < 10000; ++i) {
        // Start again at 1000h now and then: 60,000 lines of code would not fit in 64 KiB.
        if (i % 4000 == 0) source += ";ORG 1000\r\n";
        for (const char* pattern : body) {
            std::snprintf(line, sizeof line, pattern, i);
            source += line;
            source += "\r\n";
        }
    }
    auto machine = std::make_unique<MachineState>();
    InitMachineState(*machine);
    const double start = Now();
    const AssembledProgram program = AssembleProgram(source, table, machine->StartAddress);
    LoadProgram(*machine, program);
    const bool ok = program.ok();
    const double elapsed = Now() - start;
    std::printf("%-28s %12d lines        %8.2f M lines/s   (%.3f s%s)\n", "assembler, 60,000 lines",
                machine->LineCount, machine->LineCount / elapsed / 1e6, elapsed, ok ? "" : ", FAILED");
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";
    InstructionSet table;
    MachineHost host;
    const auto load = LoadInstructionSet(dir + "/InstSet.Dat", table, host);
    if (!load.ok) {
        std::fprintf(stderr, "%s\n", load.fatalMessage.c_str());
        return 1;
    }
    RunProgram("counting loop", CountingLoop("40H"), table, true);
    RunProgram("bubble sort, monitor memory", kBubbleSort, table, true);
    RunProgram("bubble sort, no monitoring", kBubbleSort, table, false);
    AssembleLarge(table);
    return 0;
}
