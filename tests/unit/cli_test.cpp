// The headless driver as a teacher uses it: programs in files, results on standard output,
// messages on standard error, and the exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/cli_driver.h"
#include "test_support.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class CliTest : public ::testing::Test {
protected:
    fs::path dir =
        fs::temp_directory_path() /
        ("corvane_cli_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string out, err;

    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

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
    EXPECT_NE(out.find("A=3C"), std::string::npos) << out;
    EXPECT_NE(out.find("2000: 25 17 3C\n"), std::string::npos) << out;
}

TEST_F(CliTest, AcceptsEveryLineEnding) {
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
    EXPECT_EQ(err, "Compiler error : Invalid Mnemonic\nLine 2:   MOVE A,B\n");
    EXPECT_EQ(out, "");
}

TEST_F(CliTest, ReportsRuntimeErrorAndStillPrintsState) {
    const auto file = Write("nohlt.85", "MVI A,1\r\n");
    EXPECT_EQ(Run({"run", file}), kCliRuntimeError);
    EXPECT_EQ(err, "Runtime error : Missing HLT. Uncompiled address reached\n");
    EXPECT_NE(out.find("PC=1002 T=7"), std::string::npos) << out;
}

TEST_F(CliTest, StopsAtStepLimit) {
    const auto file = Write("loop.85", "LOOP: OUT 01H\r\nJMP LOOP\r\n");
    EXPECT_EQ(Run({"run", file, "--max-steps", "1001"}), kCliStepLimit);
    // One warning for the whole run, then the limit; 501 OUTs and 500 JMPs ran.
    EXPECT_EQ(err, "Warning : Instruction OUT (D3H) not supported.\n"
                   "Step limit reached after 1001 instructions\n");
    EXPECT_NE(out.find("PC=1002 T=10010"), std::string::npos) << out;
}

TEST_F(CliTest, ListingShowsAddressesAndBytes) {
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
    int status;
    std::string expectedFile; // the output file's contents afterwards
    std::string expectedOut;
    std::string errorPart; // part of the message on standard error; empty: no message
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

class CliExportTest : public CliTest, public ::testing::WithParamInterface<ExportCase> {};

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

TEST_F(CliTest, ExportOptionsBelongToAsmOnly) {
    const auto file = Write("ok.85", "HLT\r\n");
    for (const char* option : {"--hex", "--bin"}) {
        EXPECT_EQ(Run({"run", file, option, (dir / "x").string()}), kCliUsageError) << option;
        EXPECT_FALSE(fs::exists(dir / "x"));
    }
}

TEST_F(CliTest, AssemblyErrorWritesNoExport) {
    const auto file = Write("bad.85", "MOVE A,B\r\n");
    EXPECT_EQ(Run({"asm", file, "--hex", (dir / "x.hex").string()}), kCliAssemblyError);
    EXPECT_FALSE(fs::exists(dir / "x.hex"));
}

TEST_F(CliTest, UsageErrorsAndUnreadableInput) {
    const auto good = Write("ok.85", "HLT\r\n");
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
        EXPECT_EQ(Run({"run", file}, (prefix / "bin").string()), c.status) << err;
        if (c.status == kCliHalted) {
            EXPECT_EQ(out.rfind("A=07 ", 0), 0u) << out;
        } else if (c.beside != nullptr) {
            EXPECT_NE(err.find(beside + ", line 2"), std::string::npos) << err;
        } else {
            EXPECT_NE(err.find("Instruction set not found - " + beside + " or " + shared),
                      std::string::npos)
                << err;
        }
    }
}

TEST_F(CliTest, HelpAndVersionAnswerOnStandardOutput) {
    ASSERT_EQ(Run({"--help"}), kCliHalted) << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(out.rfind("usage: corvane-cli run FILE.85", 0), 0u) << out;
    for (const char* word :
         {"--set ADDR=HH", "--dump START-END", "--max-steps N", "--listing [OUT.lst]",
          "--hex OUT.hex", "--bin OUT.bin", "--help", "--version", "Exit status:", "  0  ", "  1  ",
          "  2  ", "  3  ", "  4  ", "share/corvane"})
        EXPECT_NE(out.find(word), std::string::npos) << word;

    ASSERT_EQ(Run({"--version"}), kCliHalted) << err;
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

TEST_F(CliTest, BinaryInputFailsToAssembleWithoutCrashing) {
    std::string bytes;
    for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 37 + 11) & 0xFF);
    bytes += std::string(100, '\0');
    const auto file = Write("noise.85", bytes);
    EXPECT_EQ(Run({"run", file}), kCliAssemblyError);
    EXPECT_EQ(err.rfind("Compiler error : ", 0), 0u) << err;
}

} // namespace
} // namespace corvane
