/*
 * Drives corvane-cli, which assembles 8085 programs and runs or exports them without a window.
 * RunCli checks the arguments. For `run` it collects them into RunOptions; for `asm` it collects
 * the listing, HEX and binary paths. It then loads the instruction set once and hands it,
 * read-only, to every run. Each run goes through AssembleProgramFile (start-up state, --set bytes,
 * reading and assembling the file), then RunLoop with the step budget, then the --expect
 * comparison, and prints text or JSON. Several files run on worker threads, each into its own
 * buffers, and their output is printed in the order given. Messages pass through a MessageLog,
 * which CliHost also feeds, so they reach standard error and the JSON alike.
 */
#include "cli/cli_driver.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>

#include "assembler/assemble_program.h"
#include "assembler/program_export.h"
#include "model/assembled_program.h"
#include "model/data_files.h"
#include "model/hex_text.h"
#include "model/instruction_set.h"
#include "model/machine_state.h"
#include "model/program_limits.h"
#include "model/safe_write.h"
#include "model/text_helpers.h"
#include "run/simulation.h"

namespace corvane {

namespace {

// Printed after every usage error, and ahead of kHelp for --help.
constexpr const char* kUsage =
    "usage: corvane-cli run FILE.85... [--set ADDR=HH[,HH...]]... [--dump START-END]...\n"
    "                       [--max-steps N] [--expect SPEC]... [--json]\n"
    "       corvane-cli asm FILE.85 [--listing [OUT.lst]] [--hex OUT.hex] [--bin OUT.bin]\n"
    "       corvane-cli --help | --version\n";

// The answer to --help: the usage, every option and the exit statuses.
constexpr const char* kHelp =
    "\n"
    "Assembles and runs an Intel 8085 program without a window, with the desktop program's\n"
    "machine, assembler and run loop. Addresses and bytes are hexadecimal.\n"
    "\n"
    "Commands:\n"
    "  run FILE.85...         assemble FILE.85 and run it from its first instruction until HLT,\n"
    "                         a run-time error or the step limit; then print the registers, the\n"
    "                         flags, SP, PC, the T-state count and each --dump range. Several\n"
    "                         files run in parallel, each with the same options; their results\n"
    "                         follow in the order given, each under a line \"==> FILE <==\", and\n"
    "                         their messages on standard error begin with \"FILE: \"\n"
    "  asm FILE.85            only assemble FILE.85\n"
    "\n"
    "Options:\n"
    "  --set ADDR=HH[,HH...]  (run) write the bytes into memory from ADDR before the program is\n"
    "                         assembled; may be repeated\n"
    "  --dump START-END       (run) print memory from START to END inclusive, 16 bytes a line;\n"
    "                         may be repeated\n"
    "  --max-steps N          (run) stop after N instructions (decimal, default 1000000000)\n"
    "  --expect SPEC          (run) once the program reached HLT, compare it with SPEC: items\n"
    "                         separated by commas, A=08 (A B C D E H L, BC DE HL SP PC), CY=1\n"
    "                         (S Z AC P CY) or 2000=25 17 01 (bytes from an address). Each\n"
    "                         difference is printed on standard error and the exit status is 5.\n"
    "                         After an assembly error, a run-time error or the step limit nothing\n"
    "                         is compared and that status stays; may be repeated\n"
    "  --json                 (run) print the results as one JSON object per file, one a line,\n"
    "                         with the messages and the --expect differences (see corvane-cli(1))\n"
    "  --listing [OUT.lst]    (asm) each source line with its address and code bytes, then the\n"
    "                         labels and their addresses; into OUT.lst, or on standard output\n"
    "                         when no file is named\n"
    "  --hex OUT.hex          (asm) write the code as Intel HEX: data records of up to 16 bytes,\n"
    "                         one run for each ;ORG block, then the end-of-file record\n"
    "  --bin OUT.bin          (asm) write memory from the lowest to the highest assembled "
    "address,\n"
    "                         gaps filled with 00, and print \"Start address: ADDR\", where the\n"
    "                         file's first byte belongs\n"
    "  --help                 print this help and exit\n"
    "  --version              print the version and exit\n"
    "\n"
    "The instruction set InstSet.Dat is read from the folder of corvane-cli, or else from\n"
    "../share/corvane/ relative to it.\n"
    "\n"
    "Exit status:\n"
    "  0  the program reached HLT (run), or it assembled (asm)\n"
    "  1  assembly error\n"
    "  2  run-time error\n"
    "  3  step limit reached\n"
    "  4  usage error, unreadable or oversized program file, missing or malformed instruction\n"
    "     set, or results or an output file that could not be written in full\n"
    "  5  the program reached HLT but does not match --expect\n"
    "With several program files, the exit status is the highest of theirs.\n"
    "\n"
    "Output files are written whole or not at all: a file that cannot be written keeps its old\n"
    "contents.\n";

// The messages of one run: written to standard error as they come, and kept for --json.
class MessageLog {
public:
    // Only a reference to the stream is held, so the stream must outlive the log; in parallel runs
    // it is the file's own string stream.
    explicit MessageLog(std::ostream& err) : m_err(err) {}

    // The line break goes only to the stream; the kept lines have none, as the JSON "messages"
    // array wants them.
    void Add(std::string line) {
        m_err << line << '\n';
        m_lines.push_back(std::move(line));
    }
    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    std::ostream& m_err;
    std::vector<std::string> m_lines;
};

// The driver's stand-in for the windows: warnings go to the message log.
class CliHost : public MachineHost {
public:
    explicit CliHost(MessageLog& log) : m_log(log) {}

    // Every progress line the engine or loader hands to the host becomes a message, so warnings
    // reach both standard error and the JSON output.
    void AppendProgress(std::string_view line) override { m_log.Add(std::string(line)); }

private:
    MessageLog& m_log;
};

// One --set value. RunCli rejects values whose bytes would run past FFFFh, so address + i never
// wraps when they are written.
struct MemoryPatch {
    std::uint16_t address;
    std::vector<std::uint8_t> bytes;
};

// Inclusive at both ends; ParseDump guarantees first <= last.
struct DumpRange {
    std::uint16_t first, last;
};

// Splits at the first '=' and reads the address (up to FFFF), then each comma-separated field as
// one byte. For example, "2000=05,3" gives address 2000h with bytes 05 and 03. Any field that is
// not a byte rejects the whole value.
std::optional<MemoryPatch> ParseSet(std::string_view value) {
    const auto equals = value.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const auto address = ParseHexDigits(value.substr(0, equals), 0xFFFF);
    if (!address) return std::nullopt;
    MemoryPatch patch{static_cast<std::uint16_t>(*address), {}};
    std::string_view bytes = value.substr(equals + 1);
    while (true) {
        const auto comma = bytes.find(',');
        const auto value = ParseHexDigits(bytes.substr(0, comma), 0xFF);
        if (!value) return std::nullopt;
        patch.bytes.push_back(static_cast<std::uint8_t>(*value));
        if (comma == std::string_view::npos) break;
        // Steps past the comma; the field with no comma after it is the last, and the loop leaves
        // after storing it.
        bytes.remove_prefix(comma + 1);
    }
    return patch;
}

// "2000-200F" gives 2000h to 200Fh inclusive. The split is at the first '-', and a range whose end
// is below its start is rejected.
std::optional<DumpRange> ParseDump(std::string_view value) {
    const auto dash = value.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const auto first = ParseHexDigits(value.substr(0, dash), 0xFFFF);
    const auto last = ParseHexDigits(value.substr(dash + 1), 0xFFFF);
    if (!first || !last || *last < *first) return std::nullopt;
    return DumpRange{static_cast<std::uint16_t>(*first), static_cast<std::uint16_t>(*last)};
}

// The program file as CR LF text, without a leading UTF-8 byte-order mark (the desktop program
// drops it too). The raw bytes are released before the text is returned, so that a large file
// is held about three times over at most, and only while its line ends are rewritten.
bool ReadProgram(const std::string& path, std::string& text, MessageLog& log) {
    // Opening a named pipe would wait for a writer for ever; only a regular file (or a link to
    // one) is a program.
    std::error_code statusError;
    // The error_code form does not throw. A path that does not exist skips this check and is
    // reported by the open below.
    const std::filesystem::file_status status = std::filesystem::status(path, statusError);
    if (!statusError && std::filesystem::exists(status) &&
        !std::filesystem::is_regular_file(status)) {
        log.Add("Cannot read " + path + ": it is not a regular file");
        return false;
    }
    // Binary mode keeps the bytes as they are; line ends are rewritten only after the whole file
    // is in memory.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        log.Add("Cannot open " + path);
        return false;
    }
    // Returns false so that both size checks can end with `return tooLarge();`.
    const auto tooLarge = [&] {
        log.Add("Cannot read " + path + ": the file is larger than 16 MB");
        return false;
    };
    std::string bytes;
    std::error_code error;
    // The size on disk only serves to reserve the buffer; when it cannot be read, the loop below
    // still reads the file and enforces the limit.
    if (const std::uintmax_t size = std::filesystem::file_size(path, error); !error) {
        if (size > static_cast<std::uintmax_t>(kProgramFileLimitBytes)) return tooLarge();
        bytes.reserve(static_cast<std::size_t>(size));
    }
    char buffer[1 << 16];
    // read() returns false for the last, partial block, but gcount() still holds its length, so
    // that block is appended too; the loop ends when nothing more comes.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        // A file that grows while it is read, or a device, is still held to the limit.
        if (bytes.size() + static_cast<std::size_t>(file.gcount()) >
            static_cast<std::size_t>(kProgramFileLimitBytes))
            return tooLarge();
        bytes.append(buffer, static_cast<std::size_t>(file.gcount()));
    }
    // Reaching the end of the file sets failbit, which is normal here; only badbit means the read
    // itself failed.
    if (file.bad()) {
        log.Add("Cannot read " + path);
        return false;
    }
    // compare() on a string shorter than three bytes simply differs, so an empty file passes
    // through.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    text = NormalizeLineEnds(bytes);
    return true;
}

// Writes three lines, for example "A=08 B=00 C=00 D=00 E=00 H=20 L=00", then F with each flag bit,
// then SP, PC and the T-state count. names[slot - 1] pairs each slot from kRegB to kRegL with its
// letter.
void PrintState(const MachineState& m, std::ostream& out) {
    const char* names = "BCDEHL";
    out << "A=" << HexPad(m.A(), 2);
    for (int slot = kRegB; slot <= kRegL; ++slot)
        out << ' ' << names[slot - 1] << '=' << HexPad(m.Reg[static_cast<std::size_t>(slot)], 2);
    auto bit = [&](std::uint8_t mask) { return (m.Flags & mask) ? '1' : '0'; };
    out << "\nF=" << HexPad(m.Flags, 2) << " S=" << bit(kFlagS) << " Z=" << bit(kFlagZ)
        << " AC=" << bit(kFlagAC) << " P=" << bit(kFlagP) << " CY=" << bit(kFlagCY) << '\n';
    out << "SP=" << HexPad(m.SP, 4) << " PC=" << HexPad(m.PC, 4) << " T=" << m.TStates << '\n';
}

// Rows start at `first`, not at a multiple of 16. For 2000-2011 the rows are 2000 (16 bytes) and
// 2010 (2 bytes). The 32-bit counters keep row += 16 from wrapping past FFFFh into an endless
// loop.
void PrintDump(const MachineState& m, DumpRange range, std::ostream& out) {
    for (std::uint32_t row = range.first; row <= range.last; row += 16) {
        out << HexPad(row, 4) << ':';
        for (std::uint32_t a = row; a <= range.last && a < row + 16; ++a)
            out << ' ' << HexPad(m.Memory[a], 2);
        out << '\n';
    }
}

// The registers --expect may name, with their width in hexadecimal digits.
struct RegisterName {
    std::string_view name;
    int digits;
};
// The digit count sets the range ParseExpect accepts: 2 digits allows up to FF, 4 digits up to
// FFFF.
constexpr RegisterName kExpectRegisters[] = {
    {"A", 2}, {"B", 2},  {"C", 2},  {"D", 2},  {"E", 2},  {"H", 2},
    {"L", 2}, {"BC", 4}, {"DE", 4}, {"HL", 4}, {"SP", 4}, {"PC", 4},
};

struct FlagName {
    std::string_view name;
    std::uint8_t mask;
};
// Also sets the order of the "flags" object in the JSON output.
constexpr FlagName kExpectFlags[] = {
    {"S", kFlagS}, {"Z", kFlagZ}, {"AC", kFlagAC}, {"P", kFlagP}, {"CY", kFlagCY},
};

// Called only with names from kExpectRegisters. For example, "D" is at index 2 in "BCDEHL", so its
// slot is kRegB + 2.
std::uint16_t RegisterValue(const MachineState& m, std::string_view name) {
    if (name == "BC") return m.bc();
    if (name == "DE") return m.de();
    if (name == "HL") return m.hl();
    if (name == "SP") return m.SP;
    if (name == "PC") return m.PC;
    if (name == "A") return m.A();
    // B C D E H L: the slots kRegB to kRegL in that order.
    return m.Reg[static_cast<std::size_t>(kRegB + std::string_view("BCDEHL").find(name))];
}

// One --expect value that does not hold.
struct ExpectDifference {
    std::string item; // the register, the flag, or the byte's address
    std::string expected, actual;
};

// Returns one difference for each register, flag or memory byte that differs. A multi-byte memory
// item can give several differences, one per byte, each under its own address.
std::vector<ExpectDifference> CompareExpectations(const MachineState& m,
                                                  const std::vector<ExpectItem>& items) {
    std::vector<ExpectDifference> differences;
    for (const ExpectItem& item : items) {
        switch (item.kind) {
        case ExpectKind::Register: {
            // One-letter names are byte registers (two digits); pairs, SP and PC print with four.
            const int digits = item.name.size() == 1 ? 2 : 4;
            const std::uint16_t actual = RegisterValue(m, item.name);
            if (actual != item.values[0])
                differences.push_back(
                    {item.name, HexPad(item.values[0], digits), HexPad(actual, digits)});
            break;
        }
        case ExpectKind::Flag: {
            const auto flag = std::find_if(std::begin(kExpectFlags), std::end(kExpectFlags),
                                           [&](const FlagName& f) { return f.name == item.name; });
            // In this file, Flag items come only from ParseExpect, which accepts only names in
            // kExpectFlags, so the search always finds one.
            const int actual = (m.Flags & flag->mask) ? 1 : 0;
            if (actual != item.values[0])
                differences.push_back(
                    {item.name, std::to_string(item.values[0]), std::to_string(actual)});
            break;
        }
        case ExpectKind::Memory:
            for (std::size_t i = 0; i < item.values.size(); ++i) {
                // ParseExpect keeps an item's bytes at or below FFFFh, so this cast does not wrap.
                const auto address = static_cast<std::uint16_t>(item.address + i);
                if (m.Memory[address] != item.values[i])
                    differences.push_back({HexPad(address, 4), HexPad(item.values[i], 2),
                                           HexPad(m.Memory[address], 2)});
            }
            break;
        }
    }
    return differences;
}

// The options of `run`, the same for every program file.
struct RunOptions {
    std::vector<MemoryPatch> patches;
    std::vector<DumpRange> dumps;
    // The default given in the help text. It is passed to RunLoop as the instruction budget.
    std::uint64_t maxSteps = 1'000'000'000;
    std::vector<ExpectItem> expectations;
    bool json = false;
};

// How a run ended, as --json names it.
enum class Outcome { Halted, AssemblyError, RuntimeError, StepLimit, Unreadable };

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Halted: return "halted";
    case Outcome::AssemblyError: return "assembly-error";
    case Outcome::RuntimeError: return "runtime-error";
    case Outcome::StepLimit: return "step-limit";
    case Outcome::Unreadable: return "unreadable";
    }
    // The switch covers every enumerator; this return only satisfies the compiler.
    return "";
}

// How one program file's run ended.
struct RunReport {
    // The defaults are overwritten by RunProgramFile. status starts as AssembleProgramFile's
    // result, so an assembly error keeps this outcome.
    Outcome outcome = Outcome::AssemblyError;
    int status = kCliHalted;
    bool ran = false; // the machine holds the state the program left
    // The instruction count RunLoop returned.
    std::uint64_t executed = 0;
    bool checked = false; // the --expect items were compared
    std::vector<ExpectDifference> differences;
};

// Starts the machine as the desktop program does at start-up, writes the --set bytes, then
// reads and assembles the program file into it. Reports a failure in `log` and returns its
// status; kCliHalted when the program assembled.
int AssembleProgramFile(const std::string& path, const InstructionSet& table,
                        const std::vector<MemoryPatch>& patches, MachineState& m, CliHost& host,
                        MessageLog& log, std::string& text, AssembledProgram& program) {
    // Start-up state first, then the --set bytes, then assembly, which is the order the help text
    // promises.
    InitMachineState(m);
    ResetCPU(m, host, false);
    for (const MemoryPatch& patch : patches)
        for (std::size_t i = 0; i < patch.bytes.size(); ++i)
            WriteMemory(m, host, static_cast<std::uint16_t>(patch.address + i), patch.bytes[i]);

    // An unreadable or oversized file is exit status 4; RunProgramFile reports it as "unreadable".
    if (!ReadProgram(path, text, log)) return kCliUsageError;
    // As the editor hands its text to the assembler: always ending in a line break.
    if (text.empty() || text.back() != '\n') text += "\r\n";
    m.StopRequested = false;
    program = AssembleProgram(text, table, m.StartAddress);
    LoadProgram(m, program);
    if (program.ok()) return kCliHalted;
    // ErrorLineStart is an offset into `text`. The message quotes that line up to its CR LF, or to
    // the end of the text when none follows.
    const int line = LineNumberAt(text, m.ErrorLineStart);
    const auto start = static_cast<std::size_t>(m.ErrorLineStart);
    const auto lineEnd = text.find("\r\n", start);
    log.Add("Compiler error : " + m.CompileErrorText);
    log.Add("Line " + std::to_string(line) + ": " +
            text.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start));
    return kCliAssemblyError;
}

// The --json object of one run. Bytes and addresses are hexadecimal strings as the text output
// writes them; the machine's state is there only when the program ran.
nlohmann::ordered_json RunResultJson(const std::string& path, const RunReport& report,
                                     const MachineState& m, const RunOptions& options,
                                     const MessageLog& log) {
    // ordered_json keeps the keys in insertion order, so every object starts with file, outcome
    // and status.
    nlohmann::ordered_json result;
    result["file"] = path;
    result["outcome"] = OutcomeName(report.outcome);
    result["status"] = report.status;
    // Registers, flags, counts and dumps appear only when the program ran; assembly errors and
    // unreadable files carry just the messages.
    if (report.ran) {
        nlohmann::ordered_json registers;
        const char* names[] = {"B", "C", "D", "E", "H", "L"};
        registers["A"] = HexPad(m.A(), 2);
        for (int slot = kRegB; slot <= kRegL; ++slot)
            registers[names[slot - 1]] = HexPad(m.Reg[static_cast<std::size_t>(slot)], 2);
        registers["F"] = HexPad(m.Flags, 2);
        registers["SP"] = HexPad(m.SP, 4);
        registers["PC"] = HexPad(m.PC, 4);
        result["registers"] = registers;
        nlohmann::ordered_json flags;
        for (const FlagName& flag : kExpectFlags)
            flags[std::string(flag.name)] = (m.Flags & flag.mask) ? 1 : 0;
        result["flags"] = flags;
        result["tstates"] = m.TStates;
        result["instructions"] = report.executed;
        nlohmann::ordered_json dumps = nlohmann::ordered_json::array();
        for (const DumpRange& range : options.dumps) {
            nlohmann::ordered_json bytes = nlohmann::ordered_json::array();
            // Each dump is the full inclusive list of bytes. The 32-bit counter lets a range
            // ending at FFFF stop instead of wrapping.
            for (std::uint32_t a = range.first; a <= range.last; ++a)
                bytes.push_back(HexPad(m.Memory[a], 2));
            dumps.push_back({{"start", HexPad(range.first, 4)},
                             {"end", HexPad(range.last, 4)},
                             {"bytes", bytes}});
        }
        result["dumps"] = dumps;
    }
    // Always present, even as an empty array.
    result["messages"] = log.Lines();
    // The "expect" object appears only when --expect was given; "passed" is true only if the
    // comparison ran and found no difference.
    if (!options.expectations.empty()) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const ExpectDifference& d : report.differences)
            list.push_back({{"item", d.item}, {"expected", d.expected}, {"actual", d.actual}});
        result["expect"] = {{"checked", report.checked},
                            {"passed", report.checked && report.differences.empty()},
                            {"differences", list}};
    }
    return result;
}

// Assembles and runs one program file with the shared instruction set, which it only reads,
// so that several files can run at once. Writes the results to `out` and the messages to
// `err`; returns the file's exit status.
int RunProgramFile(const std::string& path, const InstructionSet& table, const RunOptions& options,
                   std::ostream& out, std::ostream& err) {
    // Each call owns its machine, log and host; the only thing it shares with other files is the
    // read-only instruction set.
    auto machine = std::make_unique<MachineState>();
    MachineState& m = *machine;
    // Nothing steps back here: the run goes at the engine's full speed, without the log.
    m.History.Enabled = false;
    MessageLog log(err);
    CliHost host(log);
    std::string text;
    AssembledProgram program;
    RunReport report;
    report.status = AssembleProgramFile(path, table, options.patches, m, host, log, text, program);
    // Assembly errors keep RunReport's default outcome; only a read failure needs mapping here.
    if (report.status == kCliUsageError) report.outcome = Outcome::Unreadable;
    // An assembly that succeeded with an entry address of -1 is reported as a run-time error
    // (status 2) with this message.
    if (report.status == kCliHalted && m.EntryAddress == -1) {
        log.Add("No code to execute !");
        report.status = kCliRuntimeError;
        report.outcome = Outcome::RuntimeError;
    } else if (report.status == kCliHalted) {
        // A continuous run, as the simulation window starts one; breakpoint marks do not stop
        // it.
        m.TStates = 0;
        m.WarnedOpcodes.fill(false);
        m.PC = static_cast<std::uint16_t>(m.EntryAddress);
        m.CurrentLine = 0;
        m.RuntimeErrorText.clear();
        m.Running = true;
        // The returned count goes into the text and JSON reports; maxSteps bounds the run.
        report.executed = RunLoop(m, table, host, false, options.maxSteps);
        report.ran = true;
        report.outcome = Outcome::Halted;
        // Checked in this order: a run-time error text wins; otherwise a machine still Running
        // used up the budget; otherwise the program halted.
        if (!m.RuntimeErrorText.empty()) {
            log.Add("Runtime error : " + m.RuntimeErrorText);
            report.status = kCliRuntimeError;
            report.outcome = Outcome::RuntimeError;
        } else if (m.Running) {
            log.Add("Step limit reached after " + std::to_string(options.maxSteps) +
                    " instructions");
            report.status = kCliStepLimit;
            report.outcome = Outcome::StepLimit;
        }
    }

    // Only a program that reached HLT is compared: any other end already has its status.
    if (!options.expectations.empty() && report.outcome == Outcome::Halted) {
        report.checked = true;
        report.differences = CompareExpectations(m, options.expectations);
        for (const ExpectDifference& d : report.differences)
            err << d.item << ": expected " << d.expected << ", got " << d.actual << '\n';
        // A mismatch (status 5) replaces the halted status 0 only after the comparison ran.
        if (!report.differences.empty()) report.status = kCliExpectMismatch;
    } else if (!options.expectations.empty()) {
        log.Add("Expectations not checked: the program did not reach HLT");
    }

    // dump(-1) writes the object on one line, so several files give one JSON object per line.
    if (options.json) {
        // Invalid UTF-8 (a binary file's "source line", a file name) becomes U+FFFD.
        out << RunResultJson(path, report, m, options, log)
                   .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
            << '\n';
    } else if (report.ran) {
        PrintState(m, out);
        for (const DumpRange& range : options.dumps) PrintDump(m, range, out);
    }
    return report.status;
}

// Writes `text` with `prefix` before each of its lines.
void WritePrefixedLines(std::string_view text, std::string_view prefix, std::ostream& stream) {
    // A trailing newline does not produce an empty prefixed line, and a last line without one
    // still gets it. For example, "a\nb" with "p: " gives "p: a\np: b\n".
    while (!text.empty()) {
        const auto end = text.find('\n');
        stream << prefix << text.substr(0, end) << '\n';
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// Runs several program files on as many threads as there are cores, each with its own
// machine, and prints their results in the order given as soon as each one's turn comes.
// Returns the highest of their exit statuses.
int RunProgramFiles(const std::vector<std::string>& paths, const InstructionSet& table,
                    const RunOptions& options, std::ostream& out, std::ostream& err) {
    // One slot per file. `done` is set under the mutex when the file's buffered output and status
    // are in place.
    struct FileResult {
        bool done = false;
        int status = kCliHalted;
        std::string out, err;
    };
    std::vector<FileResult> results(paths.size());
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // next++ is an atomic fetch-and-add, so each index goes to exactly one worker; a worker
        // stops once the count passes the last file.
        for (std::size_t i = next++; i < paths.size(); i = next++) {
            std::ostringstream fileOut, fileErr;
            const int status = RunProgramFile(paths[i], table, options, fileOut, fileErr);
            {
                const std::lock_guard lock(mutex);
                results[i] = {true, status, fileOut.str(), fileErr.str()};
            }
            finished.notify_all();
        }
    };
    // hardware_concurrency() may return 0, hence the floor of 1; there are never more threads than
    // files.
    const std::size_t threadCount =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), paths.size());
    // Joined when this function returns, after every result has been printed.
    std::vector<std::jthread> workers;
    for (std::size_t t = 0; t < threadCount; ++t) workers.emplace_back(work);

    int worst = kCliHalted;
    // The results are printed strictly in the given order. File i is waited for even when later
    // files are already done, and it is moved out under the lock.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        FileResult result;
        {
            std::unique_lock lock(mutex);
            finished.wait(lock, [&] { return results[i].done; });
            result = std::move(results[i]);
        }
        // Text mode separates files with "==> FILE <==" headers; JSON lines carry the name in
        // their "file" key instead.
        if (!options.json) out << (i > 0 ? "\n" : "") << "==> " << paths[i] << " <==\n";
        out << result.out;
        out.flush();
        WritePrefixedLines(result.err, paths[i] + ": ", err);
        // Status numbers rise with severity as ordered in the help text, so the highest one is the
        // result, e.g. 5 over 3 over 0.
        worst = std::max(worst, result.status);
    }
    return worst;
}

} // namespace

// The stream that took the results: a full disk or a closed pipe shows only here, once the
// buffered output is flushed, and must not pass for success.
bool FinishOutput(std::ostream& out, std::ostream& err) {
    out.flush();
    if (out) return true;
    err << "Cannot write the output: it is incomplete (disk full or pipe closed)\n";
    return false;
}

// Splits `spec` at commas and trims each item. It returns the parsed items, or an error and no
// items. For example, "A=08, CY=1, 2000=25 17 01" gives a register, a flag and a three-byte memory
// item.
ExpectParse ParseExpect(std::string_view spec) {
    const std::string_view whole = spec;
    ExpectParse result;
    // Clears any items already parsed, so a caller sees either every item or only the error.
    const auto fail = [&](std::string_view item, std::string_view why) {
        result.items.clear();
        result.error = std::string(item) + " (" + std::string(why) + ")";
        return result;
    };
    // Adds the whitespace-separated bytes in `bytes` to a memory item and returns the reason for a
    // failure, or an empty string.
    const auto addBytes = [](ExpectItem& item, std::string_view bytes) -> std::string {
        while (true) {
            const auto start =
                std::find_if(bytes.begin(), bytes.end(), [](char ch) { return !IsWhite(ch); });
            bytes.remove_prefix(static_cast<std::size_t>(start - bytes.begin()));
            if (bytes.empty()) return {};
            const auto end = std::find_if(bytes.begin(), bytes.end(), IsWhite);
            const std::string_view word(bytes.data(),
                                        static_cast<std::size_t>(end - bytes.begin()));
            const auto value = ParseHexDigits(word, 0xFF);
            if (!value) return std::string(word) + " is not a byte";
            // Memory ends at FFFFh; a byte past it would be compared with 0000h.
            if (item.address + item.values.size() > 0xFFFF) return "runs past FFFF";
            item.values.push_back(static_cast<std::uint16_t>(*value));
            bytes.remove_prefix(word.size());
        }
    };
    while (true) {
        const auto comma = spec.find(',');
        const std::string_view item = TrimWhite(spec.substr(0, comma));
        // Catches doubled or trailing commas, such as "A=08,,B=01" or "A=08,".
        if (item.empty()) {
            result.items.clear();
            result.error = "an empty item in \"" + std::string(whole) + "\"";
            return result;
        }
        const auto equals = item.find('=');
        // A bare item may hold several bytes: "2000=05, 03 04" puts 05, 03 and 04 at 2000h to
        // 2002h.
        if (equals == std::string_view::npos) {
            // A bare byte continues the memory item before it: "2000=05,03" as --set takes it.
            if (result.items.empty() || result.items.back().kind != ExpectKind::Memory)
                return fail(item, "not NAME=VALUE");
            if (std::string why = addBytes(result.items.back(), item); !why.empty())
                return fail(item, why);
        } else {
            // The name is upper-cased, so "cy=1" and "hl=2000" are accepted. Register and flag
            // names are tried before addresses, so "C=", "AC=" and "BC=" never mean addresses; the
            // address 00ACh must be written as "0AC=".
            const std::string name = UpperCase(TrimWhite(item.substr(0, equals)));
            const std::string_view value = TrimWhite(item.substr(equals + 1));
            ExpectItem parsed;
            const auto reg = std::find_if(std::begin(kExpectRegisters), std::end(kExpectRegisters),
                                          [&](const RegisterName& r) { return r.name == name; });
            const auto flag = std::find_if(std::begin(kExpectFlags), std::end(kExpectFlags),
                                           [&](const FlagName& f) { return f.name == name; });
            if (reg != std::end(kExpectRegisters)) {
                const auto number = ParseHexDigits(value, reg->digits == 2 ? 0xFF : 0xFFFF);
                if (!number)
                    return fail(item, name + (reg->digits == 2 ? " takes a byte, 00 to FF"
                                                               : " takes 0000 to FFFF"));
                parsed = {ExpectKind::Register, name, 0, {static_cast<std::uint16_t>(*number)}};
            } else if (flag != std::end(kExpectFlags)) {
                // Only the exact text "0" or "1" is accepted.
                if (value != "0" && value != "1") return fail(item, "a flag is 0 or 1");
                parsed = {ExpectKind::Flag, name, 0, {static_cast<std::uint16_t>(value == "1")}};
            } else if (const auto address = ParseHexDigits(name, 0xFFFF)) {
                parsed = {ExpectKind::Memory, "", static_cast<std::uint16_t>(*address), {}};
                if (std::string why = addBytes(parsed, value); !why.empty()) return fail(item, why);
                // A memory item with an address but no bytes, such as "2000=", is rejected.
                if (parsed.values.empty()) return fail(item, "no bytes");
            } else {
                return fail(item, "not a register, flag or address");
            }
            result.items.push_back(std::move(parsed));
        }
        if (comma == std::string_view::npos) break;
        spec.remove_prefix(comma + 1);
    }
    return result;
}

int RunCli(const std::vector<std::string>& args, const std::string& programDirectory,
           std::ostream& out, std::ostream& err) {
    // --help and --version count only as the sole argument; their status is 0 unless writing the
    // answer fails.
    if (args.size() == 1 && args[0] == "--help") {
        out << kUsage << kHelp;
        return FinishOutput(out, err) ? kCliHalted : kCliUsageError;
    }
    if (args.size() == 1 && args[0] == "--version") {
        out << "corvane-cli " << CORVANE_VERSION << '\n';
        return FinishOutput(out, err) ? kCliHalted : kCliUsageError;
    }
    // Needs a command and at least one more argument.
    if (args.size() < 2 || (args[0] != "run" && args[0] != "asm")) {
        err << kUsage;
        return kCliUsageError;
    }
    const bool run = args[0] == "run";
    // `asm` takes one program file, first; `run` any number, anywhere among its options.
    std::vector<std::string> paths;
    if (!run) paths.push_back(args[1]);
    RunOptions options;
    bool listing = false;
    std::string listingPath, hexPath, binPath;
    // `run` starts scanning at 1 because its files may be anywhere; `asm` starts after its file at
    // 1.
    for (std::size_t i = run ? 1 : 2; i < args.size(); ++i) {
        const std::string& option = args[i];
        const bool takesValue = run && (option == "--set" || option == "--dump" ||
                                        option == "--max-steps" || option == "--expect");
        // A value-taking option given last is rejected before args[++i] would read past the end.
        if (takesValue && i + 1 == args.size()) {
            err << "Option " << option << " needs a value\n" << kUsage;
            return kCliUsageError;
        }
        // Under `run`, any argument not starting with "--" is a program file, "-x" included; under
        // `asm` such an argument ends as an unknown option.
        if (run && option.rfind("--", 0) != 0) {
            paths.push_back(option);
        } else if (run && option == "--set") {
            auto patch = ParseSet(args[++i]);
            if (!patch) {
                err << "Invalid --set value: " << args[i] << '\n' << kUsage;
                return kCliUsageError;
            }
            // Memory ends at FFFFh; bytes past it would wrap to 0000h unnoticed.
            if (patch->address + patch->bytes.size() > 0x10000) {
                err << "Invalid --set value: " << args[i] << " runs past FFFF\n" << kUsage;
                return kCliUsageError;
            }
            options.patches.push_back(std::move(*patch));
        } else if (run && option == "--dump") {
            auto range = ParseDump(args[++i]);
            if (!range) {
                err << "Invalid --dump range: " << args[i] << '\n' << kUsage;
                return kCliUsageError;
            }
            options.dumps.push_back(*range);
        } else if (run && option == "--max-steps") {
            const std::string& value = args[++i];
            // from_chars reads an unsigned decimal only: a sign, trailing characters or a value
            // past 64 bits is rejected.
            const auto [end, ec] =
                std::from_chars(value.data(), value.data() + value.size(), options.maxSteps);
            if (ec != std::errc{} || end != value.data() + value.size()) {
                err << "Invalid --max-steps value: " << value << '\n' << kUsage;
                return kCliUsageError;
            }
        } else if (run && option == "--expect") {
            ExpectParse parsed = ParseExpect(args[++i]);
            if (!parsed.error.empty()) {
                err << "Invalid --expect item: " << parsed.error << '\n' << kUsage;
                return kCliUsageError;
            }
            // Repeated --expect options add up into one list.
            options.expectations.insert(options.expectations.end(), parsed.items.begin(),
                                        parsed.items.end());
        } else if (run && option == "--json") {
            options.json = true;
        } else if (!run && option == "--listing") {
            if (listing) {
                err << "Option --listing given twice\n" << kUsage;
                return kCliUsageError;
            }
            listing = true;
            // The file name is optional: the next argument is it unless it is another option.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) listingPath = args[++i];
        } else if (!run && (option == "--hex" || option == "--bin")) {
            std::string& target = option == "--hex" ? hexPath : binPath;
            // An empty name is rejected here, so a non-empty target below means the option came
            // twice.
            if (i + 1 == args.size() || args[i + 1].empty()) {
                err << "Option " << option << " needs a file name\n" << kUsage;
                return kCliUsageError;
            }
            if (!target.empty()) {
                err << "Option " << option << " given twice\n" << kUsage;
                return kCliUsageError;
            }
            target = args[++i];
        } else {
            err << "Unknown option: " << option << '\n' << kUsage;
            return kCliUsageError;
        }
    }
    if (paths.empty()) {
        err << "No program file\n" << kUsage;
        return kCliUsageError;
    }

    // An output file named like the program would replace the program with its own export.
    for (const std::string* output : {&listingPath, &hexPath, &binPath}) {
        std::error_code sameError;
        if (!output->empty() && std::filesystem::equivalent(paths[0], *output, sameError)) {
            err << "Cannot write " << *output << ": it is the program file\n";
            return kCliUsageError;
        }
    }

    // The instruction set is read once; every run only reads it.
    InstructionSet table;
    {
        MessageLog log(err);
        CliHost host(log);
        // Tries each place DataFilePlaces lists for InstSet.Dat, as the help text describes.
        const InstructionSetLoad load = LoadInstructionSetFromPlaces(
            DataFilePlaces(programDirectory, "InstSet.Dat"), table, host);
        if (!load.ok) {
            err << "Fatal error ! " << load.fatalMessage << '\n';
            return kCliUsageError;
        }
        // Any status other than the plain success text is passed on as a warning, and the run goes
        // ahead.
        if (load.statusText != "Finished loading instruction set") err << load.statusText << '\n';
    }

    if (run) {
        // A single file runs on this thread, straight into `out` and `err`, with no header or
        // prefix.
        const int status = paths.size() == 1 ? RunProgramFile(paths[0], table, options, out, err)
                                             : RunProgramFiles(paths, table, options, out, err);
        // A failed write of the results turns any status into 4.
        return FinishOutput(out, err) ? status : kCliUsageError;
    }

    // `asm` assembles with no --set bytes, into a fresh machine of its own.
    auto machine = std::make_unique<MachineState>();
    MessageLog log(err);
    CliHost host(log);
    std::string text;
    AssembledProgram program;
    if (const int status =
            AssembleProgramFile(paths[0], table, {}, *machine, host, log, text, program);
        status != kCliHalted)
        return status;
    // WriteFileSafely writes a file whole or not at all; its error text goes to standard error,
    // and the caller returns 4.
    const auto save = [&](const std::string& file, std::string_view bytes) {
        std::string error;
        if (WriteFileSafely(file, bytes, error)) return true;
        err << error << '\n';
        return false;
    };
    if (listing) {
        const std::string listingText = FormatListing(program, table, text);
        if (listingPath.empty())
            out << listingText;
        else if (!save(listingPath, listingText))
            return kCliUsageError;
    }
    if (!hexPath.empty() && !save(hexPath, FormatIntelHex(program))) return kCliUsageError;
    if (!binPath.empty()) {
        // The start address is printed only after the file was written; an image with no bytes is
        // reported as having no code.
        const BinaryImage image = BuildBinaryImage(program);
        const std::string_view bytes(reinterpret_cast<const char*>(image.bytes.data()),
                                     image.bytes.size());
        if (!save(binPath, bytes)) return kCliUsageError;
        if (image.bytes.empty())
            out << "Start address: none (the program has no code)\n";
        else
            out << "Start address: " << HexPad(image.startAddress, 4) << '\n';
    }
    // Also covers the listing written to standard output: a failed write makes the status 4.
    return FinishOutput(out, err) ? kCliHalted : kCliUsageError;
}

} // namespace corvane
