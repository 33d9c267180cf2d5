#include "cli/cli_driver.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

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

constexpr const char* kUsage =
    "usage: corvane-cli run FILE.85 [--set ADDR=HH[,HH...]]... [--dump "
    "START-END]... [--max-steps N]\n"
    "       corvane-cli asm FILE.85 [--listing [OUT.lst]] [--hex OUT.hex] [--bin OUT.bin]\n"
    "       corvane-cli --help | --version\n";

// The answer to --help: the usage, every option and the exit statuses.
constexpr const char* kHelp =
    "\n"
    "Assembles and runs an Intel 8085 program without a window, with the desktop program's\n"
    "machine, assembler and run loop. Addresses and bytes are hexadecimal.\n"
    "\n"
    "Commands:\n"
    "  run FILE.85            assemble FILE.85 and run it from its first instruction until HLT,\n"
    "                         a run-time error or the step limit; then print the registers, the\n"
    "                         flags, SP, PC, the T-state count and each --dump range\n"
    "  asm FILE.85            only assemble FILE.85\n"
    "\n"
    "Options:\n"
    "  --set ADDR=HH[,HH...]  (run) write the bytes into memory from ADDR before the program is\n"
    "                         assembled; may be repeated\n"
    "  --dump START-END       (run) print memory from START to END inclusive, 16 bytes a line;\n"
    "                         may be repeated\n"
    "  --max-steps N          (run) stop after N instructions (decimal, default 1000000000)\n"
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
    "\n"
    "Output files are written whole or not at all: a file that cannot be written keeps its old\n"
    "contents.\n";

// The driver's stand-in for the windows: warnings go to standard error.
class CliHost : public MachineHost {
public:
    explicit CliHost(std::ostream& err) : m_err(err) {}

    void AppendProgress(std::string_view line) override { m_err << line << '\n'; }

private:
    std::ostream& m_err;
};

struct MemoryPatch {
    std::uint16_t address;
    std::vector<std::uint8_t> bytes;
};

struct DumpRange {
    std::uint16_t first, last;
};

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
        bytes.remove_prefix(comma + 1);
    }
    return patch;
}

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
bool ReadProgram(const std::string& path, std::string& text, std::ostream& err) {
    // Opening a named pipe would wait for a writer for ever; only a regular file (or a link to
    // one) is a program.
    std::error_code statusError;
    const std::filesystem::file_status status = std::filesystem::status(path, statusError);
    if (!statusError && std::filesystem::exists(status) &&
        !std::filesystem::is_regular_file(status)) {
        err << "Cannot read " << path << ": it is not a regular file\n";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        err << "Cannot open " << path << '\n';
        return false;
    }
    const auto tooLarge = [&] {
        err << "Cannot read " << path << ": the file is larger than 16 MB\n";
        return false;
    };
    std::string bytes;
    std::error_code error;
    if (const std::uintmax_t size = std::filesystem::file_size(path, error); !error) {
        if (size > static_cast<std::uintmax_t>(kProgramFileLimitBytes)) return tooLarge();
        bytes.reserve(static_cast<std::size_t>(size));
    }
    char buffer[1 << 16];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        // A file that grows while it is read, or a device, is still held to the limit.
        if (bytes.size() + static_cast<std::size_t>(file.gcount()) >
            static_cast<std::size_t>(kProgramFileLimitBytes))
            return tooLarge();
        bytes.append(buffer, static_cast<std::size_t>(file.gcount()));
    }
    if (file.bad()) {
        err << "Cannot read " << path << '\n';
        return false;
    }
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    text = NormalizeLineEnds(bytes);
    return true;
}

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

void PrintDump(const MachineState& m, DumpRange range, std::ostream& out) {
    for (std::uint32_t row = range.first; row <= range.last; row += 16) {
        out << HexPad(row, 4) << ':';
        for (std::uint32_t a = row; a <= range.last && a < row + 16; ++a)
            out << ' ' << HexPad(m.Memory[a], 2);
        out << '\n';
    }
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

int RunCli(const std::vector<std::string>& args, const std::string& programDirectory,
           std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && args[0] == "--help") {
        out << kUsage << kHelp;
        return FinishOutput(out, err) ? kCliHalted : kCliUsageError;
    }
    if (args.size() == 1 && args[0] == "--version") {
        out << "corvane-cli " << CORVANE_VERSION << '\n';
        return FinishOutput(out, err) ? kCliHalted : kCliUsageError;
    }
    if (args.size() < 2 || (args[0] != "run" && args[0] != "asm")) {
        err << kUsage;
        return kCliUsageError;
    }
    const bool run = args[0] == "run";
    const std::string& path = args[1];
    std::vector<MemoryPatch> patches;
    std::vector<DumpRange> dumps;
    std::uint64_t maxSteps = 1'000'000'000;
    bool listing = false;
    std::string listingPath, hexPath, binPath;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& option = args[i];
        const bool takesValue =
            run && (option == "--set" || option == "--dump" || option == "--max-steps");
        if (takesValue && i + 1 == args.size()) {
            err << "Option " << option << " needs a value\n" << kUsage;
            return kCliUsageError;
        }
        if (run && option == "--set") {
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
            patches.push_back(std::move(*patch));
        } else if (run && option == "--dump") {
            auto range = ParseDump(args[++i]);
            if (!range) {
                err << "Invalid --dump range: " << args[i] << '\n' << kUsage;
                return kCliUsageError;
            }
            dumps.push_back(*range);
        } else if (run && option == "--max-steps") {
            const std::string& value = args[++i];
            const auto [end, ec] =
                std::from_chars(value.data(), value.data() + value.size(), maxSteps);
            if (ec != std::errc{} || end != value.data() + value.size()) {
                err << "Invalid --max-steps value: " << value << '\n' << kUsage;
                return kCliUsageError;
            }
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

    // An output file named like the program would replace the program with its own export.
    for (const std::string* output : {&listingPath, &hexPath, &binPath}) {
        std::error_code sameError;
        if (!output->empty() && std::filesystem::equivalent(path, *output, sameError)) {
            err << "Cannot write " << *output << ": it is the program file\n";
            return kCliUsageError;
        }
    }

    // Start the machine as the desktop program does at start-up.
    auto machine = std::make_unique<MachineState>();
    MachineState& m = *machine;
    InstructionSet table;
    CliHost host(err);
    InitMachineState(m);
    const InstructionSetLoad load =
        LoadInstructionSetFromPlaces(DataFilePlaces(programDirectory, "InstSet.Dat"), table, host);
    if (!load.ok) {
        err << "Fatal error ! " << load.fatalMessage << '\n';
        return kCliUsageError;
    }
    if (load.statusText != "Finished loading instruction set") err << load.statusText << '\n';
    ResetCPU(m, host, false);
    for (const MemoryPatch& patch : patches)
        for (std::size_t i = 0; i < patch.bytes.size(); ++i)
            WriteMemory(m, host, static_cast<std::uint16_t>(patch.address + i), patch.bytes[i]);

    std::string text;
    if (!ReadProgram(path, text, err)) return kCliUsageError;
    // As the editor hands its text to the assembler: always ending in a line break.
    if (text.empty() || text.back() != '\n') text += "\r\n";
    m.StopRequested = false;
    const AssembledProgram program = AssembleProgram(text, table, m.StartAddress);
    LoadProgram(m, program);
    if (!program.ok()) {
        const int line = LineNumberAt(text, m.ErrorLineStart);
        const auto lineEnd = text.find("\r\n", static_cast<std::size_t>(m.ErrorLineStart));
        err << "Compiler error : " << m.CompileErrorText << '\n'
            << "Line " << line << ": "
            << text.substr(static_cast<std::size_t>(m.ErrorLineStart),
                           lineEnd == std::string::npos
                               ? std::string::npos
                               : lineEnd - static_cast<std::size_t>(m.ErrorLineStart))
            << '\n';
        return kCliAssemblyError;
    }
    if (!run) {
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
            const BinaryImage image = BuildBinaryImage(program);
            const std::string_view bytes(reinterpret_cast<const char*>(image.bytes.data()),
                                         image.bytes.size());
            if (!save(binPath, bytes)) return kCliUsageError;
            if (image.bytes.empty())
                out << "Start address: none (the program has no code)\n";
            else
                out << "Start address: " << HexPad(image.startAddress, 4) << '\n';
        }
        return FinishOutput(out, err) ? kCliHalted : kCliUsageError;
    }
    if (m.EntryAddress == -1) {
        err << "No code to execute !\n";
        return kCliRuntimeError;
    }

    // A continuous run, as the simulation window starts one; breakpoint marks do not stop it.
    m.TStates = 0;
    m.WarnedOpcodes.fill(false);
    m.PC = static_cast<std::uint16_t>(m.EntryAddress);
    m.CurrentLine = 0;
    m.RuntimeErrorText.clear();
    m.Running = true;
    RunLoop(m, table, host, false, maxSteps);

    int status = kCliHalted;
    if (!m.RuntimeErrorText.empty()) {
        err << "Runtime error : " << m.RuntimeErrorText << '\n';
        status = kCliRuntimeError;
    } else if (m.Running) {
        err << "Step limit reached after " << maxSteps << " instructions\n";
        status = kCliStepLimit;
    }
    PrintState(m, out);
    for (const DumpRange& range : dumps) PrintDump(m, range, out);
    return FinishOutput(out, err) ? status : kCliUsageError;
}

} // namespace corvane
