// Throughput of the engine (as a continuous run executes it) and of the assembler.
// Prints figures only; nothing here asserts on time.
//
//   corvane-bench [data-directory]
//       the four engine programs, the bubble sort with memory monitoring, the assembler;
//       InstSet.Dat is read from the directory given, else from beside this executable
//   corvane-bench [data-directory] --program NAME --instructions N
//       one continuous run of at most N instructions of one program (counting, sort,
//       multiply, calls), for counting host instructions with valgrind --tool=callgrind:
//       the difference between two budgets is the run loop's own cost; with --record the
//       run also writes the step-back log
//
// Each engine program runs twice, without and with the step-back log, and the share of the
// plain rate that the logging run keeps is printed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "assembler/assemble_program.h"
#include "bench_programs.h"
#include "model/instruction_set.h"
#include "model/machine_state.h"
#include "model/step_history.h"
#include "run/simulation.h"

using namespace corvane;
using corvane::bench::Now;

namespace {

struct Program {
    const char* key;
    const char* name;
    std::string source;
};

const Program kPrograms[] = {
    {"counting", "counting loop", bench::CountingLoop("40H")},
    {"sort", "bubble sort", bench::kBubbleSort},
    {"multiply", "DAD multiply", bench::kDadMultiply},
    {"calls", "CALL/PUSH/POP/RET mix", bench::kCallMix},
};

// One continuous run from the entry address, as the simulation window starts one.
std::uint64_t RunOnce(MachineState& m, const InstructionSet& table, MachineHost& host,
                      std::uint64_t budget) {
    m.TStates = 0;
    m.PC = static_cast<std::uint16_t>(m.EntryAddress);
    m.CurrentLine = 0;
    m.Running = true;
    m.StopRequested = false;
    m.RuntimeErrorText.clear();
    return RunLoop(m, table, host, true, budget);
}

// Prints the program's best rate of three runs and returns it (0 when it did not assemble).
double RunProgram(const char* name, const std::string& source, const InstructionSet& table,
                  bool monitorMemory, bool record) {
    MachineHost host;
    std::string error;
    const auto machine = bench::AssembledMachine(table, host, source, error);
    if (!machine) {
        std::printf("%s: assembly failed: %s\n", name, error.c_str());
        return 0;
    }
    MachineState& m = *machine;
    m.MonitorMemory = monitorMemory;
    m.History.Enabled = record;
    double best = 0;
    std::uint64_t instructions = 0;
    std::int64_t tstates = 0;
    for (int round = 0; round < 3; ++round) {
        const double start = Now();
        instructions = RunOnce(m, table, host, ~std::uint64_t{0});
        const double elapsed = Now() - start;
        tstates = m.TStates;
        const double rate = static_cast<double>(instructions) / elapsed;
        if (rate > best) best = rate;
    }
    if (!m.RuntimeErrorText.empty() || m.Running)
        std::printf("%s: the run did not end at its HLT\n", name);
    const double perInstruction = static_cast<double>(tstates) / static_cast<double>(instructions);
    std::printf("%-34s %12llu instructions  %8.1f M instr/s  %8.1f M T-states/s  (%.0fx a 3 MHz "
                "8085)\n",
                name, static_cast<unsigned long long>(instructions), best / 1e6,
                best * perInstruction / 1e6, best * perInstruction / 3e6);
    return best;
}

void AssembleLarge(const InstructionSet& table) {
    std::string source;
    const char* body[] = {"LOOP%d: MVI A,12H ; a comment",
                          "        LXI H,2000H",
                          "        MOV M,A",
                          "        JNZ LOOP%d",
                          "        ADD B",
                          "        INX H"};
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
    std::printf("%-34s %12d lines        %8.2f M lines/s   (%.3f s%s)\n", "assembler, 60,000 lines",
                machine->LineCount, machine->LineCount / elapsed / 1e6, elapsed,
                ok ? "" : ", FAILED");
}

// The directory of this executable; argv[0]'s when the system does not say.
std::string ExecutableDirectory(const char* argv0) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) return self.parent_path().string();
    const std::filesystem::path given(argv0 ? argv0 : "");
    return given.has_parent_path() ? given.parent_path().string() : std::string(".");
}

} // namespace

int main(int argc, char** argv) {
    std::string dir;
    const char* only = nullptr;
    std::uint64_t budget = 0;
    bool record = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--record") == 0)
            record = true;
        else if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc)
            only = argv[++i];
        else if (std::strcmp(argv[i], "--instructions") == 0 && i + 1 < argc)
            budget = std::strtoull(argv[++i], nullptr, 10);
        else
            dir = argv[i];
    }
    if (dir.empty()) dir = ExecutableDirectory(argc > 0 ? argv[0] : nullptr);
    InstructionSet table;
    MachineHost host;
    const auto load = LoadInstructionSet(dir + "/InstSet.Dat", table, host);
    if (!load.ok) {
        std::fprintf(stderr, "%s\n", load.fatalMessage.c_str());
        return 1;
    }

    if (only != nullptr) {
        for (const Program& program : kPrograms) {
            if (std::strcmp(program.key, only) != 0) continue;
            MachineHost editor;
            std::string error;
            const auto machine = bench::AssembledMachine(table, editor, program.source, error);
            if (!machine) {
                std::fprintf(stderr, "assembly failed: %s\n", error.c_str());
                return 1;
            }
            machine->MonitorMemory = false;
            machine->History.Enabled = record;
            const std::uint64_t done =
                RunOnce(*machine, table, editor, budget > 0 ? budget : ~std::uint64_t{0});
            std::printf("%s: %llu instructions\n", program.name,
                        static_cast<unsigned long long>(done));
            return 0;
        }
        std::fprintf(stderr, "no program %s (counting, sort, multiply, calls)\n", only);
        return 2;
    }

    // What the log holds at most, from the sizes of its two rings.
    const double logMiB = static_cast<double>(StepHistory::kCheckpoints * sizeof(StepCheckpoint) +
                                              StepHistory::kByteCapacity * sizeof(std::uint32_t)) /
                          (1024.0 * 1024.0);
    std::printf("step-back log: the last %llu instructions at least, in %.1f MiB\n",
                static_cast<unsigned long long>(StepHistory::kCapacity), logMiB);
    for (const Program& program : kPrograms) {
        const double plain = RunProgram(program.name, program.source, table, false, false);
        const std::string recorded = std::string(program.name) + ", step-back log";
        const double logged = RunProgram(recorded.c_str(), program.source, table, false, true);
        if (plain > 0)
            std::printf("%-34s %8.0f %% of the rate without it\n", "  step-back log keeps",
                        100.0 * logged / plain);
    }
    RunProgram("bubble sort, monitor memory", bench::kBubbleSort, table, true, false);
    AssembleLarge(table);
    return 0;
}
