// Inputs nobody should write but somebody will: each must end in a clear message or a result,
// in bounded time, without touching anything else.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <streambuf>
#include <vector>

#include "cli/cli_driver.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// HostileProgram pairs one source text with the exit status RunCli must return and the prefix of
// standard error it must print. Because source is a function, the megabyte-sized texts are built
// only when their case runs.
struct HostileProgram {
    const char* name;
    std::function<std::string()> source;
    int status;
    const char* messageStart; // start of standard error; empty for none
};

// Repeat reserves the whole length up front so the loop never reallocates; for example,
// Repeat("AGAIN: NOP\r\n", 5000) builds 12 × 5000 = 60000 bytes.
std::string Repeat(const std::string& line, int count) {
    std::string text;
    text.reserve(line.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) text += line;
    return text;
}

// The fixed seed 85 gives the same bytes on every run, so a random_binary failure can be
// reproduced; each byte is the low eight bits of one generator output.
std::string RandomBytes(std::size_t size) {
    std::mt19937 random(85);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Worked sizes: "HLT\r\n;" is 6 bytes, so adding (16 << 20) - 6 filler bytes gives exactly
// 16777216 bytes, which runs, and one byte more is refused with "Cannot read ". Seventy thousand
// three-byte LXI lines need 210000 bytes, more than the 65536 an address can reach. ";ORG FFFF"
// without H is refused while ";ORG FFFFH" runs.
const HostileProgram kPrograms[] = {
    {"empty_file", [] { return std::string(); }, kCliRuntimeError, "No code to execute !"},
    {"only_blanks", [] { return std::string("   \t \r\n\t\r\n  "); }, kCliRuntimeError,
     "No code to execute !"},
    {"nul_bytes", [] { return std::string(1000, '\0'); }, kCliAssemblyError,
     "Compiler error : Invalid Mnemonic"},
    {"random_binary", [] { return RandomBytes(100000); }, kCliAssemblyError, "Compiler error : "},
    {"ten_megabytes_of_comments_then_code",
     [] {
         // Each comment line is 65 bytes with its CRLF, so 160000 of them come to 10400000 bytes,
         // still under the 16 MiB that the sixteen-megabyte cases show is accepted.
         return Repeat("; a comment line that says nothing at all, padded out to length\r\n",
                       160000) +
                "HLT\r\n";
     },
     kCliHalted, ""},
    {"one_megabyte_line", [] { return "MVI A," + std::string(1 << 20, '1') + "\r\nHLT\r\n"; },
     kCliAssemblyError, "Compiler error : Hexadecimal expression too long"},
    {"one_megabyte_comment_line",
     [] { return "NOP ;" + std::string(1 << 20, 'x') + "\r\nHLT\r\n"; }, kCliHalted, ""},
    {"seventy_thousand_three_byte_lines",
     [] { return Repeat("LXI H,1234H\r\n", 70000) + "HLT\r\n"; }, kCliAssemblyError,
     "Compiler error : Compiled code exceeds available RAM"},
    {"ten_thousand_character_label",
     [] {
         // The label itself is accepted; JMP back to it loops forever, so this case ends at the
         // 200000-step limit rather than with an error.
         const std::string label(10000, 'L');
         return label + ": NOP\r\nJMP " + label + "\r\n";
     },
     kCliStepLimit, "Step limit reached"},
    {"label_defined_five_thousand_times", [] { return Repeat("AGAIN: NOP\r\n", 5000) + "HLT\r\n"; },
     kCliAssemblyError, "Compiler error : Duplicate label"},
    {"org_zero", [] { return std::string(";ORG 0\r\nHLT\r\n"); }, kCliHalted, ""},
    {"org_ffff_without_h", [] { return std::string(";ORG FFFF\r\nHLT\r\n"); }, kCliAssemblyError,
     "Compiler error : Invalid instruction address"},
    {"org_ffffh_last_byte", [] { return std::string(";ORG FFFFH\r\nHLT\r\n"); }, kCliHalted, ""},
    {"org_past_memory", [] { return std::string(";ORG 10000\r\nHLT\r\n"); }, kCliAssemblyError,
     "Compiler error : Invalid instruction address"},
    {"org_negative", [] { return std::string(";ORG -1\r\nHLT\r\n"); }, kCliAssemblyError,
     "Compiler error : Invalid instruction address"},
    {"forty_digit_number", [] { return "LXI H," + std::string(40, '9') + "\r\nHLT\r\n"; },
     kCliAssemblyError, "Compiler error : Hexadecimal expression too long"},
    {"forty_digit_origin", [] { return ";ORG " + std::string(40, '7') + "\r\nHLT\r\n"; },
     kCliAssemblyError, "Compiler error : Invalid instruction address"},
    // The return addresses run down through memory until they overwrite the CALL itself.
    {"endless_call_recursion_overwrites_its_code",
     [] { return std::string("DEEP: CALL DEEP\r\n"); }, kCliRuntimeError,
     "Runtime error : Missing HLT. Uncompiled address reached"},
    {"jump_into_data", [] { return std::string("JMP 2000H\r\nHLT\r\n"); }, kCliRuntimeError,
     "Runtime error : Missing HLT. Uncompiled address reached"},
    // A byte-order mark is dropped, as the desktop program drops it; only a leading one.
    {"utf8_byte_order_mark", [] { return std::string("\xEF\xBB\xBFMVI A,1\r\nHLT\r\n"); },
     kCliHalted, ""},
    {"only_a_byte_order_mark", [] { return std::string("\xEF\xBB\xBF"); }, kCliRuntimeError,
     "No code to execute !"},
    {"byte_order_mark_on_line_two", [] { return std::string("NOP\r\n\xEF\xBB\xBFHLT\r\n"); },
     kCliAssemblyError, "Compiler error : Invalid Mnemonic"},
    {"sixteen_megabytes_exactly", [] { return "HLT\r\n;" + std::string((16 << 20) - 6, 'x'); },
     kCliHalted, ""},
    {"one_byte_over_sixteen_megabytes",
     [] { return "HLT\r\n;" + std::string((16 << 20) - 5, 'x'); }, kCliUsageError, "Cannot read "},
    {"sixteen_megabytes_of_cr", [] { return std::string(16 << 20, '\r'); }, kCliRuntimeError,
     "No code to execute !"},
};

// The fixture only supplies GetParam for the parameterized test below.
class HostileProgramTest : public ::testing::TestWithParam<HostileProgram> {};

// Each case writes its text to a file in binary mode, so CRs, NULs and other raw bytes reach the
// driver exactly as the table gives them.
TEST_P(HostileProgramTest, EndsWithItsMessage) {
    const HostileProgram& program = GetParam();
    // The case name is part of the file name, so no two cases share a temporary file.
    const fs::path path =
        fs::temp_directory_path() / (std::string("corvane_hostile_") + program.name + ".85");
    {
        std::ofstream file(path, std::ios::binary);
        file << program.source();
    }
    std::ostringstream out, err;
    // --max-steps 200000 bounds every endless program, and CORVANE_DATA_DIR is passed as the data
    // folder from which the driver loads its files.
    const int status =
        RunCli({"run", path.string(), "--max-steps", "200000"}, CORVANE_DATA_DIR, out, err);
    // The file is removed before the checks, so a failed expectation still leaves no file behind.
    fs::remove(path);
    EXPECT_EQ(status, program.status) << err.str();
    // An empty messageStart means standard error must stay completely empty.
    if (*program.messageStart == '\0')
        EXPECT_EQ(err.str(), "");
    else
        EXPECT_EQ(err.str().rfind(program.messageStart, 0), 0u) << err.str();
}

// The case names become the test names and must stay unique.
INSTANTIATE_TEST_SUITE_P(Programs, HostileProgramTest, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

// A named pipe would block the driver for ever at open; a folder is no program either.
TEST(HostileProgramFile, AnythingButARegularFileIsRefused) {
    // remove_all first clears anything left by an earlier run, since mkfifo fails when the name
    // already exists; ASSERT_EQ then stops the test if no pipe could be made.
    const fs::path folder = fs::temp_directory_path() / "corvane_hostile_not_regular";
    fs::remove_all(folder);
    fs::create_directories(folder / "a_folder.85");
    const fs::path pipe = folder / "a_pipe.85";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Both the pipe and the folder must yield the same usage status and this exact message,
    // including its trailing newline.
    for (const fs::path& path : {pipe, folder / "a_folder.85"}) {
        std::ostringstream out, err;
        EXPECT_EQ(RunCli({"run", path.string()}, CORVANE_DATA_DIR, out, err), kCliUsageError);
        EXPECT_EQ(err.str(), "Cannot read " + path.string() + ": it is not a regular file\n");
    }
    // The whole folder, pipe included, is deleted at the end.
    fs::remove_all(folder);
}

// HostileInstructionSet gives the InstSet.Dat contents to write into a fresh folder, along with
// the status and a text that must appear anywhere on standard error.
struct HostileInstructionSet {
    const char* name;
    const char* contents; // nullptr: no file at all
    int status;
    const char* message; // expected somewhere on standard error
};

const HostileInstructionSet kInstructionSets[] = {
    {"missing", nullptr, kCliUsageError, "Instruction set not found - "},
    {"empty", "", kCliAssemblyError, "Missing or extra instructions ! ( 0 1 2 3 "},
    {"line_without_commas", "00 NOP 4\r\n", kCliUsageError, "line 1"},
    {"line_with_one_comma", "; fine\r\n00,NOP 4\r\n", kCliUsageError, "line 2"},
    {"opcode_100", "100,NOP,4\r\n", kCliUsageError, "line 1"},
    {"opcode_not_hexadecimal", "0G,NOP,4\r\n", kCliUsageError, "line 1"},
    {"duplicate_opcode_last_wins", "76,NOP,4\r\n76,HLT,5\r\n", kCliHalted,
     "Missing or extra instructions !"},
    {"utf8_byte_order_mark",
     "\xEF\xBB\xBF"
     "76,HLT,5\r\n",
     kCliHalted, "Missing or extra instructions !"},
    {"cr_only_line_ends", "00,NOP,4\r76,HLT,5\r", kCliHalted, "Missing or extra instructions !"},
    {"tabs_between_fields", "76\t,\tHLT\t,\t5\r\n", kCliHalted, "Missing or extra instructions !"},
};

class HostileInstructionSetTest : public ::testing::TestWithParam<HostileInstructionSet> {};

// The same folder serves as the data folder, so RunCli reads the InstSet.Dat just written. When
// contents is null no file is written, which produces the "missing" case. The program is always a
// single HLT.
TEST_P(HostileInstructionSetTest, ReportsOrRuns) {
    const HostileInstructionSet& set = GetParam();
    const fs::path dir = fs::temp_directory_path() / (std::string("corvane_iset_") + set.name);
    fs::create_directories(dir);
    // The temporary ofstream is flushed and closed at the end of this statement, before the
    // program file is written.
    if (set.contents) std::ofstream(dir / "InstSet.Dat", std::ios::binary) << set.contents;
    std::ofstream(dir / "prog.85", std::ios::binary) << "HLT\r\n";
    std::ostringstream out, err;
    const int status = RunCli({"run", (dir / "prog.85").string()}, dir.string(), out, err);
    fs::remove_all(dir);
    EXPECT_EQ(status, set.status) << err.str();
    // find rather than a prefix check, because the expected text can follow other output on
    // standard error.
    EXPECT_NE(err.str().find(set.message), std::string::npos) << err.str();
}

INSTANTIATE_TEST_SUITE_P(InstructionSets, HostileInstructionSetTest,
                         ::testing::ValuesIn(kInstructionSets),
                         [](const auto& info) { return std::string(info.param.name); });

// All 256 opcodes are defined as NOP, with std::hex writing them in lower case without padding
// ("0", "a", "ff"), and then 76 is written again as HLT. The run must halt, and the missing list
// must be the empty "( )", although the message itself is still printed.
TEST(HostileInstructionSet, AllOpcodesDefinedListsNothingMissing) {
    const fs::path dir = fs::temp_directory_path() / "corvane_iset_all256";
    fs::create_directories(dir);
    {
        std::ofstream file(dir / "InstSet.Dat", std::ios::binary);
        for (int op = 0; op < 256; ++op) file << std::hex << op << ",NOP,4\r\n";
        file << "76,HLT,5\r\n";
    }
    std::ofstream(dir / "prog.85", std::ios::binary) << "HLT\r\n";
    std::ostringstream out, err;
    EXPECT_EQ(RunCli({"run", (dir / "prog.85").string()}, dir.string(), out, err), kCliHalted);
    fs::remove_all(dir);
    EXPECT_NE(err.str().find("Missing or extra instructions ! ( )"), std::string::npos)
        << err.str();
}

// A stream whose every write fails, as standard output does on a full disk or a closed pipe.
class RefusingBuffer : public std::streambuf {
protected:
    // Returning eof from overflow reports a failed single-character write, which makes the ostream
    // set badbit.
    int overflow(int) override { return traits_type::eof(); }
    // Returning 0 from xsputn reports that none of a block was written, so bulk writes fail as
    // well.
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// LostOutputCase gives the command and extra options for one run whose standard output refuses
// every write, together with the status expected.
struct LostOutputCase {
    const char* name;
    std::vector<std::string> options; // after the command and the file
    const char* command;
    int status;
};

// The three cases that print something must fail with a usage status, while asm with no options
// prints nothing, so the refusing stream goes unnoticed and the run ends halted with standard
// error empty.
const LostOutputCase kLostOutputCases[] = {
    {"run_state", {}, "run", kCliUsageError},
    {"run_with_dump", {"--dump", "1000-10FF"}, "run", kCliUsageError},
    {"listing", {"--listing"}, "asm", kCliUsageError},
    {"asm_writes_nothing", {}, "asm", kCliHalted},
};

class LostOutputTest : public ::testing::TestWithParam<LostOutputCase> {};

TEST_P(LostOutputTest, IsReportedAndFails) {
    const LostOutputCase& c = GetParam();
    const fs::path path =
        fs::temp_directory_path() / (std::string("corvane_lost_") + c.name + ".85");
    std::ofstream(path, std::ios::binary) << "MVI A,1\r\nHLT\r\n";
    // The driver receives the command, then the file, then the case's options, in that order.
    std::vector<std::string> args{c.command, path.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // refusing is declared before out, so the buffer outlives the stream that writes into it.
    RefusingBuffer refusing;
    std::ostream out(&refusing);
    std::ostringstream err;
    const int status = RunCli(args, CORVANE_DATA_DIR, out, err);
    fs::remove(path);
    EXPECT_EQ(status, c.status) << err.str();
    // A halted case must print nothing on standard error; every other case must name the failed
    // write there.
    if (c.status == kCliHalted)
        EXPECT_EQ(err.str(), "");
    else
        EXPECT_NE(err.str().find("Cannot write the output"), std::string::npos) << err.str();
}

INSTANTIATE_TEST_SUITE_P(Streams, LostOutputTest, ::testing::ValuesIn(kLostOutputCases),
                         [](const auto& info) { return std::string(info.param.name); });

// HostileArguments describes one run of "run FILE" with extra options, giving either the error
// prefix expected or the text expected on standard output.
struct HostileArguments {
    const char* name;
    std::vector<std::string> options; // after "run FILE"
    int status;
    const char* message; // start of standard error; empty for none
    const char* output;  // expected somewhere on standard output; empty for none
};

// --set writes its bytes one after another from the given address. FFFF with two bytes would need
// address 10000 and is refused instead of wrapping, as the 0000 dump showing 00 confirms. From
// FFF0, seventeen bytes also end at 10000, while FFFE with two bytes ends at FFFF and is accepted.
// An option missing its value is named even when it comes after other options.
const HostileArguments kArguments[] = {
    {"set_two_bytes_from_ffff",
     {"--set", "FFFF=AA,BB"},
     kCliUsageError,
     "Invalid --set value: FFFF=AA,BB runs past FFFF",
     ""},
    {"set_seventeen_bytes_from_fff0",
     {"--set", "FFF0=1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,10,11"},
     kCliUsageError,
     "Invalid --set value: FFF0=",
     ""},
    {"set_last_byte_at_ffff",
     {"--set", "FFFE=AA,BB", "--dump", "FFFE-FFFF"},
     kCliHalted,
     "",
     "FFFE: AA BB\n"},
    {"set_nothing_written_to_0000",
     {"--set", "FFFF=AA", "--dump", "0000-0000"},
     kCliHalted,
     "",
     "0000: 00\n"},
    {"set_without_value", {"--set"}, kCliUsageError, "Option --set needs a value", ""},
    {"dump_without_value", {"--dump"}, kCliUsageError, "Option --dump needs a value", ""},
    {"max_steps_without_value",
     {"--max-steps"},
     kCliUsageError,
     "Option --max-steps needs a value",
     ""},
    {"value_missing_after_others",
     {"--dump", "1000-1001", "--set"},
     kCliUsageError,
     "Option --set needs a value",
     ""},
};

class HostileArgumentsTest : public ::testing::TestWithParam<HostileArguments> {};

TEST_P(HostileArgumentsTest, AreRefusedByName) {
    const HostileArguments& c = GetParam();
    const fs::path path =
        fs::temp_directory_path() / (std::string("corvane_args_") + c.name + ".85");
    std::ofstream(path, std::ios::binary) << "HLT\r\n";
    std::vector<std::string> args{"run", path.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::ostringstream out, err;
    const int status = RunCli(args, CORVANE_DATA_DIR, out, err);
    fs::remove(path);
    EXPECT_EQ(status, c.status) << err.str();
    // On success standard error must be empty and the expected dump text must appear on standard
    // output; on refusal standard error must start with the message and standard output must stay
    // empty.
    if (*c.message == '\0') {
        EXPECT_EQ(err.str(), "");
        EXPECT_NE(out.str().find(c.output), std::string::npos) << out.str();
    } else {
        EXPECT_EQ(err.str().rfind(c.message, 0), 0u) << err.str();
        EXPECT_EQ(out.str(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Arguments, HostileArgumentsTest, ::testing::ValuesIn(kArguments),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane
