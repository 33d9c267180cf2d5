// The headless driver as a teacher uses it: programs in files, results on standard output,
// messages on standard error, and the exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/cli_driver.h"
#include "test_support.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary directory, named from the random seed and the test name. out
// and err hold the last run's standard output and standard error.
class CliTest : public ::testing::Test {
protected:
    fs::path dir =
        fs::temp_directory_path() /
        ("corvane_cli_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string out, err;

    // The directory is made before each test and removed with all its contents afterwards.
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // Writing in binary keeps the given line endings and bytes exactly. The temporary stream
    // closes at the end of the statement, so the file is complete before its path is returned.
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // Runs the driver with string streams in place of standard output and standard error. dataDir
    // is the folder where the instruction set is looked for, and it defaults to the build's data
    // folder. The exit status is returned.
    int Run(std::vector<std::string> args, const std::string& dataDir = CORVANE_DATA_DIR) {
        std::ostringstream o, e;
        const int status = RunCli(args, dataDir, o, e);
        out = o.str();
        err = e.str();
        return status;
    }
};

TEST_F(CliTest, RunsToHltAndPrintsStateAndDumps) {
    const auto file = Write("count.85", ";ORG 2000\r\nSTART: MVI A,5\r\nLOOP: DCR A\r\nJNZ LOOP\r\n"
                                        ";BREAK\r\nSTA 2010H\r\nHLT\r\n");
    // Dump ranges are inclusive and print 16 bytes a row: 2000 to 2011 is 18 bytes, shown as 16
    // and then 2. Each --dump starts its own row.
    ASSERT_EQ(Run({"run", file, "--dump", "2000-2011", "--dump", "200A-200B"}), kCliHalted) << err;
    // MVI 7 + 5 DCR 4 + 4 taken JNZ 10 + 1 untaken 7 + STA 13 + HLT 5; the ;BREAK does not stop it.
    EXPECT_EQ(out, "A=00 B=00 C=00 D=00 E=00 H=00 L=00\n"
                   "F=44 S=0 Z=1 AC=0 P=1 CY=0\n"
                   "SP=FFF0 PC=200A T=92\n"
                   "2000: 3E 05 3D C2 02 20 32 10 20 76 00 00 00 00 00 00\n"
                   "2010: 00 00\n"
                   "200A: 00 00\n");
    EXPECT_EQ(err, "");
}

TEST_F(CliTest, SetWritesBytesBeforeTheProgramRuns) {
    const auto file =
        Write("add.85", "LXI H,2000H\r\nMOV A,M\r\nINX H\r\nADD M\r\nINX H\r\nMOV M,A\r\nHLT\r\n");
    ASSERT_EQ(Run({"run", file, "--set", "2000=25,17", "--dump", "2000-2002"}), kCliHalted) << err;
    // --set writes 25 at 2000 and 17 at 2001 before the run, and the program adds them: 25 + 17 =
    // 3C.
    EXPECT_NE(out.find("A=3C"), std::string::npos) << out;
    EXPECT_NE(out.find("2000: 25 17 3C\n"), std::string::npos) << out;
}

TEST_F(CliTest, AcceptsEveryLineEnding) {
    // CR LF, LF and CR alone are all accepted, and the last line needs no break. T = 7 + 7 + 5 =
    // 19, and PC is one past HLT at 1004.
    for (const char* newline : {"\r\n", "\n", "\r"}) {
        const std::string nl = newline;
        const auto file =
            Write("ends.85", "MVI B,27H" + nl + "; comment" + nl + "MVI A,1" + nl + "HLT");
        ASSERT_EQ(Run({"run", file}), kCliHalted) << err;
        EXPECT_EQ(out, "A=01 B=27 C=00 D=00 E=00 H=00 L=00\nF=00 S=0 Z=0 AC=0 P=0 CY=0\n"
                       "SP=FFF0 PC=1005 T=19\n");
    }
}

TEST_F(CliTest, ReportsAssemblyErrorWithLine) {
    const auto file = Write("bad.85", "NOP\r\n  MOVE A,B\r\nHLT\r\n");
    EXPECT_EQ(Run({"run", file}), kCliAssemblyError);
    // The line is quoted as written, leading blanks kept, and standard output stays empty.
    EXPECT_EQ(err, "Compiler error : Invalid Mnemonic\nLine 2:   MOVE A,B\n");
    EXPECT_EQ(out, "");
}

TEST_F(CliTest, ReportsRuntimeErrorAndStillPrintsState) {
    const auto file = Write("nohlt.85", "MVI A,1\r\n");
    // After the 2-byte MVI the run reaches 1002, where nothing was assembled. The state is still
    // printed, with T=7.
    EXPECT_EQ(Run({"run", file}), kCliRuntimeError);
    EXPECT_EQ(err, "Runtime error : Missing HLT. Uncompiled address reached\n");
    EXPECT_NE(out.find("PC=1002 T=7"), std::string::npos) << out;
}

TEST_F(CliTest, StopsAtStepLimit) {
    const auto file = Write("loop.85", "LOOP: OUT 01H\r\nJMP LOOP\r\n");
    // --max-steps counts instructions. The 1001st is an OUT at 1000, which leaves PC at 1002, and
    // 1001 steps at 10 T each give T=10010.
    EXPECT_EQ(Run({"run", file, "--max-steps", "1001"}), kCliStepLimit);
    // One warning for the whole run, then the limit; 501 OUTs and 500 JMPs ran.
    EXPECT_EQ(err, "Warning : Instruction OUT (D3H) not supported.\n"
                   "Step limit reached after 1001 instructions\n");
    EXPECT_NE(out.find("PC=1002 T=10010"), std::string::npos) << out;
}

TEST_F(CliTest, ListingShowsAddressesAndBytes) {
    // LF-only input is accepted. Lines without code show blank address and byte columns, and the
    // symbol table follows a blank line. MVI takes 2000 to 2001, JNZ 2002 to 2004 and HLT 2005.
    const auto file = Write("list.85", ";ORG 2000\nSTART: MVI A,5\nJNZ START\n\nHLT\n");
    ASSERT_EQ(Run({"asm", file, "--listing"}), kCliHalted) << err;
    EXPECT_EQ(out, "                ;ORG 2000\n"
                   "2000  3E 05     START: MVI A,5\n"
                   "2002  C2 00 20  JNZ START\n"
                   "                \n"
                   "2005  76        HLT\n"
                   "\n"
                   "Symbol table:\n"
                   "START  2000\n");
}

// The file an export option wrote, or the text it printed, and the exit status.
struct ExportCase {
    const char* name;
    // "@" stands for the output file's path, "%" for the program's.
    std::vector<std::string> options;
    // The exit status the driver must return.
    int status;
    std::string expectedFile; // the output file's contents afterwards
    std::string expectedOut;
    std::string errorPart; // part of the message on standard error; empty: no message
};

// Makes failure messages show the case by its name alone.
void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

// Combines the file helpers of the fixture with a parameter.
class CliExportTest : public CliTest, public ::testing::WithParamInterface<ExportCase> {};

// The second ;ORG leaves 2002 and 2003 unassembled between MVI and HLT.
constexpr const char* kExportSource = ";ORG 2000\nSTART: MVI A,5\n;ORG 2004\nHLT\n";

TEST_P(CliExportTest, WritesTheFileOrReportsIt) {
    const ExportCase& c = GetParam();
    const auto file = Write("prog.85", kExportSource);
    // A file that is there before: a failed write must leave it as it was.
    const auto target = Write("out.dat", "old");
    std::vector<std::string> args{"asm", file};
    for (const std::string& option : c.options)
        args.push_back(option == "@" ? target : option == "%" ? file : option);
    EXPECT_EQ(Run(args), c.status) << err;
    EXPECT_EQ(out, c.expectedOut);
    if (c.errorPart.empty())
        EXPECT_EQ(err, "");
    else
        EXPECT_NE(err.find(c.errorPart), std::string::npos) << err;
    // The program file must be unchanged, and above all when --bin names it.
    std::ifstream program(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(program), {}), kExportSource);
    std::ifstream written(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), c.expectedFile);
}

const std::string kExportListing = "                ;ORG 2000\n"
                                   "2000  3E 05     START: MVI A,5\n"
                                   "                ;ORG 2004\n"
                                   "2004  76        HLT\n"
                                   "\n"
                                   "Symbol table:\n"
                                   "START  2000\n";

// The bin file runs from the first to the last assembled address with the gap filled by 00, and it
// prints the start address, which the bytes do not carry. A failed write, a refused target, a
// missing name or a repeated option all leave "old" in place and give a usage error. --listing
// with no name, followed by another option, prints to standard output.
INSTANTIATE_TEST_SUITE_P(
    Options, CliExportTest,
    ::testing::ValuesIn(std::vector<ExportCase>{
        {"HexFile",
         {"--hex", "@"},
         kCliHalted,
         // 02+20+00+00+3E+05 = 65h -> 9Bh; 01+20+04+00+76 = 9Bh -> 65h.
         ":022000003E059B\r\n:012004007665\r\n:00000001FF\r\n",
         "",
         ""},
        {"BinFileAndStartAddress",
         {"--bin", "@"},
         kCliHalted,
         std::string("\x3E\x05\x00\x00\x76", 5),
         "Start address: 2000\n",
         ""},
        {"ListingFile", {"--listing", "@"}, kCliHalted, kExportListing, "", ""},
        {"ListingOnStandardOutputBeforeAnotherOption",
         {"--listing", "--hex", "@"},
         kCliHalted,
         ":022000003E059B\r\n:012004007665\r\n:00000001FF\r\n",
         kExportListing,
         ""},
        {"UnwritableHexKeepsNothingHalfDone",
         {"--hex", "/nonexistent-folder/out.hex"},
         kCliUsageError,
         "old",
         "",
         "Cannot write /nonexistent-folder/out.hex"},
        {"UnwritableBinPrintsNoAddress",
         {"--bin", "/nonexistent-folder/out.bin"},
         kCliUsageError,
         "old",
         "",
         "Cannot write /nonexistent-folder/out.bin"},
        {"BinOverTheProgramIsRefused",
         {"--bin", "%"},
         kCliUsageError,
         "old",
         "",
         "it is the program file"},
        {"HexNeedsAFileName", {"--hex"}, kCliUsageError, "old", "", "--hex needs a file name"},
        {"BinGivenTwice",
         {"--bin", "@", "--bin", "@"},
         kCliUsageError,
         "old",
         "",
         "--bin given twice"},
        {"ListingGivenTwice",
         {"--listing", "--listing"},
         kCliUsageError,
         "old",
         "",
         "--listing given twice"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// --hex and --bin are usage errors with run, and no file appears.
TEST_F(CliTest, ExportOptionsBelongToAsmOnly) {
    const auto file = Write("ok.85", "HLT\r\n");
    for (const char* option : {"--hex", "--bin"}) {
        EXPECT_EQ(Run({"run", file, option, (dir / "x").string()}), kCliUsageError) << option;
        EXPECT_FALSE(fs::exists(dir / "x"));
    }
}

// A program that fails to assemble produces no hex file.
TEST_F(CliTest, AssemblyErrorWritesNoExport) {
    const auto file = Write("bad.85", "MOVE A,B\r\n");
    EXPECT_EQ(Run({"asm", file, "--hex", (dir / "x.hex").string()}), kCliAssemblyError);
    EXPECT_FALSE(fs::exists(dir / "x.hex"));
}

TEST_F(CliTest, UsageErrorsAndUnreadableInput) {
    const auto good = Write("ok.85", "HLT\r\n");
    // These are, in order: no arguments, no file, an unknown command, --set with no bytes, with an
    // address past FFFF or with a value past a byte, a reversed dump range, a step count that is
    // not a number, --listing with run, --dump with asm, a missing file and a folder as the file.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"run"},
        {"frobnicate", good},
        {"run", good, "--set", "2000"},
        {"run", good, "--set", "10000=01"},
        {"run", good, "--set", "2000=100"},
        {"run", good, "--dump", "2010-2000"},
        {"run", good, "--max-steps", "ten"},
        {"run", good, "--listing"},
        {"asm", good, "--dump", "2000-2001"},
        {"run", (dir / "absent.85").string()},
        {"run", dir.string()},
    };
    for (const auto& args : cases) {
        EXPECT_EQ(Run(args), kCliUsageError) << ::testing::PrintToString(args);
        EXPECT_FALSE(err.empty());
        EXPECT_EQ(out, "");
    }
}

TEST_F(CliTest, MissingOrMalformedInstructionSetIsFatal) {
    const auto file = Write("ok.85", "HLT\r\n");
    // The data folder here has no InstSet.Dat, and the message names the path that was tried.
    EXPECT_EQ(Run({"run", file}, dir.string()), kCliUsageError);
    EXPECT_NE(err.find("Instruction set not found - " + dir.string() + "/InstSet.Dat"),
              std::string::npos)
        << err;

    Write("InstSet.Dat", "00,NOP,4\r\n76 HLT 5\r\n");
    EXPECT_EQ(Run({"run", file}, dir.string()), kCliUsageError);
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
}

// An installed copy keeps InstSet.Dat in share/corvane/ beside bin/; the build tree keeps it
// beside the program. The driver reads the one beside it first.
TEST_F(CliTest, InstructionSetIsFoundBesideTheProgramOrInShareCorvane) {
    // The instruction set text from the real data file.
    const std::string real = testing::RealInstructionSetText();
    const std::string malformed = "00,NOP,4\r\n76 HLT 5\r\n";
    struct Case {
        const char* name;
        const char* beside; // InstSet.Dat in bin/, or nullptr for none
        const char* shared; // InstSet.Dat in share/corvane/, or nullptr for none
        int status;
    };
    const Case cases[] = {
        {"beside only", "real", nullptr, kCliHalted},
        {"share/corvane only", nullptr, "real", kCliHalted},
        {"beside wins over share/corvane", "malformed", "real", kCliUsageError},
        {"nowhere", nullptr, nullptr, kCliUsageError},
    };
    const auto file = Write("ok.85", "MVI A,7\r\nHLT\r\n");
    // Each case rebuilds the bin and share/corvane folders from scratch, so no file from an
    // earlier case is left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path prefix = dir / "prefix";
        fs::remove_all(prefix);
        fs::create_directories(prefix / "bin");
        fs::create_directories(prefix / "share" / "corvane");
        const auto put = [&](const fs::path& path, const char* which) {
            if (which != nullptr)
                std::ofstream(path, std::ios::binary)
                    << (std::string(which) == "real" ? real : malformed);
        };
        put(prefix / "bin" / "InstSet.Dat", c.beside);
        put(prefix / "share" / "corvane" / "InstSet.Dat", c.shared);

        const std::string beside = (prefix / "bin" / "InstSet.Dat").string();
        const std::string shared = (prefix / "share" / "corvane" / "InstSet.Dat").string();
        // The driver is given the bin folder. The share/corvane only case halting shows that it
        // also finds the set under share/corvane.
        EXPECT_EQ(Run({"run", file}, (prefix / "bin").string()), c.status) << err;
        if (c.status == kCliHalted) {
            // rfind with position 0 checks that the output starts with the register line showing
            // A=07.
            EXPECT_EQ(out.rfind("A=07 ", 0), 0u) << out;
        } else if (c.beside != nullptr) {
            // A malformed file beside the program is reported by its path and line, even though a
            // good copy exists in share/corvane.
            EXPECT_NE(err.find(beside + ", line 2"), std::string::npos) << err;
        } else {
            // With no copy anywhere, the message lists both paths that were tried.
            EXPECT_NE(err.find("Instruction set not found - " + beside + " or " + shared),
                      std::string::npos)
                << err;
        }
    }
}

TEST_F(CliTest, HelpAndVersionAnswerOnStandardOutput) {
    ASSERT_EQ(Run({"--help"}), kCliHalted) << err;
    EXPECT_EQ(err, "");
    // Help starts with the usage line on standard output and mentions every option, each exit
    // status from 0 to 5, and share/corvane.
    EXPECT_EQ(out.rfind("usage: corvane-cli run FILE.85", 0), 0u) << out;
    for (const char* word :
         {"--set ADDR=HH", "--dump START-END", "--max-steps N", "--expect SPEC", "--json",
          "--listing [OUT.lst]", "--hex OUT.hex", "--bin OUT.bin", "--help", "--version",
          "Exit status:", "  0  ", "  1  ", "  2  ", "  3  ", "  4  ", "  5  ", "share/corvane"})
        EXPECT_NE(out.find(word), std::string::npos) << word;

    ASSERT_EQ(Run({"--version"}), kCliHalted) << err;
    // The version macro is joined to the literal at compile time.
    EXPECT_EQ(out, "corvane-cli " CORVANE_VERSION "\n");
    EXPECT_EQ(err, "");

    // Anything else around them is still a wrong invocation: the usage on standard error.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help", "x"}, {"--version", "--help"}, {"--versions"}}) {
        EXPECT_EQ(Run(args), kCliUsageError) << ::testing::PrintToString(args);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err.rfind("usage: corvane-cli", 0), 0u) << err;
    }
}

// --expect specifications: what each item reads as, or the message that names the bad item.
struct ExpectParseCase {
    const char* name;
    const char* spec;
    std::vector<ExpectItem> items;
    // The expected message, or empty when the spec parses.
    std::string error;
};

void PrintTo(const ExpectParseCase& c, std::ostream* os) { *os << c.name; }

class ExpectParseTest : public ::testing::TestWithParam<ExpectParseCase> {};

TEST_P(ExpectParseTest, ReadsItemsOrNamesTheBadOne) {
    const ExpectParseCase& c = GetParam();
    const ExpectParse parsed = ParseExpect(c.spec);
    EXPECT_EQ(parsed.error, c.error);
    // On an error, items must be empty.
    EXPECT_TRUE(parsed.items == c.items);
}

constexpr auto kReg = ExpectKind::Register;
constexpr auto kFlag = ExpectKind::Flag;
constexpr auto kMem = ExpectKind::Memory;

// ExpectItem is compared as kind, name, address and values. Names are matched case-blind and
// stored in upper case. Pairs, SP and PC take four digits. After an address, bytes separated by
// blanks, or bare bytes after commas, continue from the next address, while a bare byte after a
// register is an error. "C" is a register, but "0C" is address 000C. Each error quotes the item at
// fault and gives a reason.
INSTANTIATE_TEST_SUITE_P(
    Specs, ExpectParseTest,
    ::testing::ValuesIn(std::vector<ExpectParseCase>{
        {"RegisterFlagAndBytes",
         "A=08,CY=1,2000=25 17 01",
         {{kReg, "A", 0, {0x08}}, {kFlag, "CY", 0, {1}}, {kMem, "", 0x2000, {0x25, 0x17, 0x01}}},
         ""},
        {"LowerCasePairsAndBlanks",
         " hl = 2a0f , sp=FFF0,pc=1005, ac=0 ",
         {{kReg, "HL", 0, {0x2A0F}},
          {kReg, "SP", 0, {0xFFF0}},
          {kReg, "PC", 0, {0x1005}},
          {kFlag, "AC", 0, {0}}},
         ""},
        {"BareBytesContinueMemory", "2000=05,03,ff", {{kMem, "", 0x2000, {0x05, 0x03, 0xFF}}}, ""},
        {"RegisterNameWinsOverAddress",
         "C=0A,0C=01",
         {{kReg, "C", 0, {0x0A}}, {kMem, "", 0x000C, {0x01}}},
         ""},
        {"LastAddress", "FFFF=7F", {{kMem, "", 0xFFFF, {0x7F}}}, ""},
        {"UnknownName", "A=01,Q=1", {}, "Q=1 (not a register, flag or address)"},
        {"NoEquals", "A08", {}, "A08 (not NAME=VALUE)"},
        {"BareByteAfterRegister", "A=08,17", {}, "17 (not NAME=VALUE)"},
        {"ByteTooLarge", "A=100", {}, "A=100 (A takes a byte, 00 to FF)"},
        {"ValueMissing", "b=", {}, "b= (B takes a byte, 00 to FF)"},
        {"PairTooLarge", "SP=10000", {}, "SP=10000 (SP takes 0000 to FFFF)"},
        {"FlagNotABit", "Z=2", {}, "Z=2 (a flag is 0 or 1)"},
        {"NotAByte", "2000=25 1G", {}, "2000=25 1G (1G is not a byte)"},
        {"BareByteNotAByte", "2000=25,100", {}, "100 (100 is not a byte)"},
        {"NoBytes", "2000=", {}, "2000= (no bytes)"},
        {"PastFFFF", "FFFF=01 02", {}, "FFFF=01 02 (runs past FFFF)"},
        {"EmptyItem", "A=01,,B=02", {}, "an empty item in \"A=01,,B=02\""},
        {"EmptySpec", "", {}, "an empty item in \"\""},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// One program run with --json: the object on standard output, without its "file", which
// names the program.
struct JsonCase {
    const char* name;
    const char* source;
    std::vector<std::string> options;
    int status;
    // The JSON object expected, without its "file" key.
    const char* expected;
};

void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.name; }

class CliJsonTest : public CliTest, public ::testing::WithParamInterface<JsonCase> {};

TEST_P(CliJsonTest, PrintsOneObjectPerRun) {
    const JsonCase& c = GetParam();
    const auto file = Write("prog.85", c.source);
    std::vector<std::string> args{"run", file, "--json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(Run(args), c.status) << err;
    // Each run prints exactly one line of JSON.
    ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    nlohmann::json result = nlohmann::json::parse(out);
    // "file" must name the program, and it is then removed because the temporary path changes from
    // run to run.
    EXPECT_EQ(result["file"], file);
    result.erase("file");
    EXPECT_EQ(result, nlohmann::json::parse(c.expected)) << result.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, CliJsonTest,
    ::testing::ValuesIn(std::vector<JsonCase>{
        // 3C + C4 = 100h: A=00 with Z, CY, AC (C + 4 carries out of bit 3) and P.
        {"Halted",
         "MVI A,3CH\r\nSTA 2001H\r\nADI 0C4H\r\nHLT\r\n",
         {"--dump", "2000-2001", "--dump", "1000-1000"},
         kCliHalted,
         R"({"outcome":"halted","status":0,
             "registers":{"A":"00","B":"00","C":"00","D":"00","E":"00","H":"00","L":"00",
                          "F":"55","SP":"FFF0","PC":"1008"},
             "flags":{"S":0,"Z":1,"AC":1,"P":1,"CY":1},"tstates":32,"instructions":4,
             "dumps":[{"start":"2000","end":"2001","bytes":["00","3C"]},
                      {"start":"1000","end":"1000","bytes":["3E"]}],
             "messages":[]})"},
        {"AssemblyError",
         "NOP\r\nMOVE A,B\r\n",
         {"--dump", "2000-2001"},
         kCliAssemblyError,
         R"({"outcome":"assembly-error","status":1,
             "messages":["Compiler error : Invalid Mnemonic","Line 2: MOVE A,B"]})"},
        {"RuntimeError",
         "MVI B,7\r\n",
         {},
         kCliRuntimeError,
         R"({"outcome":"runtime-error","status":2,
             "registers":{"A":"00","B":"07","C":"00","D":"00","E":"00","H":"00","L":"00",
                          "F":"00","SP":"FFF0","PC":"1002"},
             "flags":{"S":0,"Z":0,"AC":0,"P":0,"CY":0},"tstates":7,"instructions":1,
             "dumps":[],"messages":["Runtime error : Missing HLT. Uncompiled address reached"]})"},
        {"StepLimit",
         "LOOP: OUT 01H\r\nJMP LOOP\r\n",
         {"--max-steps", "3"},
         kCliStepLimit,
         R"({"outcome":"step-limit","status":3,
             "registers":{"A":"00","B":"00","C":"00","D":"00","E":"00","H":"00","L":"00",
                          "F":"00","SP":"FFF0","PC":"1002"},
             "flags":{"S":0,"Z":0,"AC":0,"P":0,"CY":0},"tstates":30,"instructions":3,
             "dumps":[],"messages":["Warning : Instruction OUT (D3H) not supported.",
                                    "Step limit reached after 3 instructions"]})"},
        {"ExpectMismatch",
         "LXI H,2A0FH\r\nHLT\r\n",
         {"--expect", "HL=2A0F,L=10,Z=1"},
         kCliExpectMismatch,
         R"({"outcome":"halted","status":5,
             "registers":{"A":"00","B":"00","C":"00","D":"00","E":"00","H":"2A","L":"0F",
                          "F":"00","SP":"FFF0","PC":"1004"},
             "flags":{"S":0,"Z":0,"AC":0,"P":0,"CY":0},"tstates":15,"instructions":2,
             "dumps":[],"messages":[],
             "expect":{"checked":true,"passed":false,"differences":[
                 {"item":"L","expected":"10","actual":"0F"},
                 {"item":"Z","expected":"1","actual":"0"}]}})"},
        {"ExpectNotCheckedAfterAnError",
         "MOVE A,B\r\n",
         {"--expect", "A=00"},
         kCliAssemblyError,
         R"({"outcome":"assembly-error","status":1,
             "messages":["Compiler error : Invalid Mnemonic","Line 1: MOVE A,B",
                         "Expectations not checked: the program did not reach HLT"],
             "expect":{"checked":false,"passed":false,"differences":[]}})"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// --expect after a run: silent when every item holds; otherwise each difference on standard
// error and status 5. A run that did not reach HLT keeps its own status.
struct ExpectRunCase {
    // errors is the exact text expected on standard error.
    const char* name;
    const char* source;
    const char* spec;
    int status;
    std::string errors;
};

void PrintTo(const ExpectRunCase& c, std::ostream* os) { *os << c.name; }

class CliExpectTest : public CliTest, public ::testing::WithParamInterface<ExpectRunCase> {};

// Adds the bytes at 2000h and 2001h into 2002h: 25 + 17 = 3C.
constexpr const char* kAddSource =
    "LXI H,2000H\r\nMOV A,M\r\nINX H\r\nADD M\r\nINX H\r\nMOV M,A\r\nHLT\r\n";

// A first run without --expect gives the output to compare against. A mismatch case must halt
// there with status 0.
TEST_P(CliExpectTest, ComparesAfterHlt) {
    const ExpectRunCase& c = GetParam();
    const auto file = Write("add.85", c.source);
    ASSERT_EQ(Run({"run", file, "--set", "2000=25,17"}),
              c.status == kCliExpectMismatch ? kCliHalted : c.status);
    const std::string plain = out;
    EXPECT_EQ(Run({"run", file, "--set", "2000=25,17", "--expect", c.spec}), c.status);
    EXPECT_EQ(err, c.errors);
    EXPECT_EQ(out, plain); // the results are printed as without --expect
}

// In the Mismatch case, 2001=17,3D,00 checks 2001, 2002 and 2003, and only 2002 differs. Each
// difference is printed with its expected and actual value.
INSTANTIATE_TEST_SUITE_P(
    Runs, CliExpectTest,
    ::testing::ValuesIn(std::vector<ExpectRunCase>{
        {"Passes", kAddSource, "A=3C,HL=2002,CY=0,P=1,2000=25 17 3C", kCliHalted, ""},
        {"Mismatch", kAddSource, "A=3D,DE=0001,S=1,2001=17,3D,00", kCliExpectMismatch,
         "A: expected 3D, got 3C\nDE: expected 0001, got 0000\nS: expected 1, got 0\n"
         "2002: expected 3D, got 3C\n"},
        {"NotCheckedAfterRuntimeError", "MVI A,3DH\r\n", "A=00", kCliRuntimeError,
         "Runtime error : Missing HLT. Uncompiled address reached\n"
         "Expectations not checked: the program did not reach HLT\n"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// Several programs in one run: results in the order given, whichever finishes first; a file
// that cannot be read is reported on its own; the exit status is the highest.
TEST_F(CliTest, RunsSeveralFilesInTheOrderGiven) {
    // 65536 rounds of DCX, MOV, ORA, JNZ: it ends well after the others have.
    // T = LXI 10 + 65536 * (6 + 4 + 4) + 65535 taken JNZ * 10 + untaken 7 + MVI 7 + HLT 5.
    const auto slow = Write("slow.85", "LXI B,0\r\nLOOP: DCX B\r\nMOV A,B\r\nORA C\r\n"
                                       "JNZ LOOP\r\nMVI A,1\r\nHLT\r\n");
    // The slow program comes first, so the output below must keep the given order, not the order
    // in which the runs finish.
    const auto fast = Write("fast.85", "MVI A,7\r\nHLT\r\n");
    const auto absent = (dir / "absent.85").string();
    const auto bad = Write("bad.85", "MOVE A,B\r\n");
    const std::vector<std::string> files{slow, fast, absent, bad};

    std::vector<std::string> args{"run"};
    args.insert(args.end(), files.begin(), files.end());
    args.insert(args.end(), {"--dump", "1000-1001"});
    // The unreadable file's usage error is the highest status among the four.
    EXPECT_EQ(Run(args), kCliUsageError);
    // Each file gets a "==> path <==" header, with a blank line before every header after the
    // first. The unreadable and failing files get only their headers on standard output.
    EXPECT_EQ(out, "==> " + slow +
                       " <==\n"
                       "A=01 B=00 C=00 D=00 E=00 H=00 L=00\n"
                       "F=44 S=0 Z=1 AC=0 P=1 CY=0\n"
                       "SP=FFF0 PC=100C T=1572883\n"
                       "1000: 01 00\n"
                       "\n==> " +
                       fast +
                       " <==\n"
                       "A=07 B=00 C=00 D=00 E=00 H=00 L=00\n"
                       "F=00 S=0 Z=0 AC=0 P=0 CY=0\n"
                       "SP=FFF0 PC=1003 T=12\n"
                       "1000: 3E 07\n"
                       "\n==> " +
                       absent +
                       " <==\n"
                       "\n==> " +
                       bad + " <==\n");
    // On standard error, each message is prefixed with its file's path.
    EXPECT_EQ(err, absent + ": Cannot open " + absent + "\n" + bad +
                       ": Compiler error : Invalid Mnemonic\n" + bad + ": Line 1: MOVE A,B\n");

    // One JSON object a line, in the same order; a mismatch (5) outranks the unreadable file.
    args.insert(args.end(), {"--json", "--expect", "A=07"});
    EXPECT_EQ(Run(args), kCliExpectMismatch);
    std::istringstream lines(out);
    std::vector<nlohmann::json> results;
    for (std::string line; std::getline(lines, line);)
        results.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(results.size(), files.size()) << out;
    const std::vector<std::pair<const char*, int>> outcomes{{"halted", kCliExpectMismatch},
                                                            {"halted", kCliHalted},
                                                            {"unreadable", kCliUsageError},
                                                            {"assembly-error", kCliAssemblyError}};
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_EQ(results[i]["file"], files[i]);
        EXPECT_EQ(results[i]["outcome"], outcomes[i].first);
        EXPECT_EQ(results[i]["status"], outcomes[i].second);
    }
    // The slow program ends with A=01, so A=07 fails for it and holds for the fast one.
    EXPECT_EQ(results[0]["expect"]["differences"][0]["actual"], "01");
    EXPECT_EQ(results[2]["messages"][0], "Cannot open " + absent);
    // An unreadable file's JSON object has no registers.
    EXPECT_FALSE(results[2].contains("registers"));
    EXPECT_NE(err.find(slow + ": A: expected 07, got 01\n"), std::string::npos) << err;
}

TEST_F(CliTest, BinaryInputFailsToAssembleWithoutCrashing) {
    std::string bytes;
    // 4096 bytes of a fixed arithmetic pattern followed by 100 NULs. The driver must report an
    // assembly error rather than crash.
    for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 37 + 11) & 0xFF);
    bytes += std::string(100, '\0');
    const auto file = Write("noise.85", bytes);
    EXPECT_EQ(Run({"run", file}), kCliAssemblyError);
    EXPECT_EQ(err.rfind("Compiler error : ", 0), 0u) << err;
}

} // namespace
} // namespace corvane
