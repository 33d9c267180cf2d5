// Saving an assembled program: the listing with its symbol table, Intel HEX (read back with a
// decoder written here, independent of the writer), the raw binary image, and the safe write
// that puts any of them into a file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "assembler/assemble_program.h"
#include "assembler/program_export.h"
#include "model/assembled_program.h"
#include "model/hex_text.h"
#include "model/safe_write.h"
#include "test_support.h"

namespace corvane {
namespace {

using testing::RealInstructionSet;

// Shared by both parameterised suites below to name each test after its case.
auto CaseName = [](const auto& info) { return std::string(info.param.name); };

AssembledProgram Assemble(const std::string& text) {
    // Assembles at kStartAddress, which the listings below show as 1000h. The check uses EXPECT,
    // so a failed assembly is reported but the program is still returned and the test goes on.
    AssembledProgram program = AssembleProgram(text, RealInstructionSet(), kStartAddress);
    EXPECT_TRUE(program.ok()) << program.errorText;
    return program;
}

// What an Intel HEX reader makes of the text: memory by address and each data record's length.
struct DecodedHex {
    // Decoded data bytes by absolute address, plus the byte count of each data record in the order
    // the records appear.
    std::map<int, std::uint8_t> memory;
    std::vector<int> recordLengths;
};

// Reads Intel HEX as a loader would, failing the test on anything malformed: a record without
// its colon, CR LF or valid checksum, lower-case digits, a length that disagrees with the
// record, a type other than 00 and 01, an address written twice, or text after the end record.
DecodedHex DecodeIntelHex(const std::string& text) {
    DecodedHex decoded;
    bool ended = false;
    std::size_t at = 0;
    while (at < text.size()) {
        EXPECT_FALSE(ended) << "text after the end-of-file record";
        // Every record must end in CR LF. Without one, the loop stops, because no further record
        // boundary can be found.
        const std::size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "record without CR LF";
        if (end == std::string::npos) break;
        const std::string record = text.substr(at, end - at);
        at = end + 2;
        EXPECT_EQ(record[0], ':') << record;
        // A colon followed by whole hex pairs always gives an odd length.
        EXPECT_EQ(record.size() % 2, 1u) << record;
        std::vector<int> bytes;
        // i + 1 < size stops before a lone last digit, which the odd-length check has already
        // reported.
        for (std::size_t i = 1; i + 1 < record.size(); i += 2) {
            const char hi = record[i], lo = record[i + 1];
            const auto digit = [&](char c) {
                if (c >= '0' && c <= '9') return c - '0';
                if (c >= 'A' && c <= 'F') return c - 'A' + 10;
                ADD_FAILURE() << "not an upper-case hex digit in " << record;
                return 0;
            };
            bytes.push_back(digit(hi) * 16 + digit(lo));
        }
        // Five bytes are the minimum: length, two address bytes, type and checksum.
        EXPECT_GE(bytes.size(), 5u) << record;
        if (bytes.size() < 5) continue;
        int sum = 0;
        for (int byte : bytes) sum += byte;
        // The checksum is chosen so that all bytes of the record, itself included, sum to a
        // multiple of 256.
        EXPECT_EQ(sum % 256, 0) << "checksum of " << record;
        const int count = bytes[0];
        const int address = bytes[1] * 256 + bytes[2];
        const int type = bytes[3];
        EXPECT_EQ(static_cast<int>(bytes.size()), count + 5) << record;
        if (type == 0x01) {
            // The only end record accepted is the standard one, with length 0, address 0 and
            // checksum FFh.
            EXPECT_EQ(record, ":00000001FF");
            ended = true;
        } else {
            EXPECT_EQ(type, 0x00) << record;
            decoded.recordLengths.push_back(count);
            // The bound stops the loop at the bytes present when the length byte disagrees with
            // the record, which has already been reported.
            for (int i = 0; i < count && 4 + i < static_cast<int>(bytes.size()); ++i) {
                // emplace leaves an existing entry alone and returns false, which reveals an
                // address covered by two records.
                const bool fresh =
                    decoded.memory.emplace(address + i, static_cast<std::uint8_t>(bytes[4 + i]))
                        .second;
                EXPECT_TRUE(fresh) << "address written twice: " << HexPad(address + i, 4);
            }
        }
    }
    EXPECT_TRUE(ended) << "no end-of-file record";
    return decoded;
}

// Flattens the program's segments into one map by address. A later segment overwrites an earlier
// one at the same address.
std::map<int, std::uint8_t> SegmentMemory(const AssembledProgram& program) {
    std::map<int, std::uint8_t> memory;
    for (const CodeSegment& segment : program.segments)
        for (std::size_t i = 0; i < segment.bytes.size(); ++i)
            memory[segment.address + static_cast<int>(i)] = segment.bytes[i];
    return memory;
}

std::string Repeat(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

struct HexCase {
    const char* name;
    std::string source;
    // Expected byte counts of the data records, in order. It is empty when there is no code, so
    // only the end record is written.
    std::vector<int> recordLengths;
};

// Lets gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const HexCase& c, std::ostream* os) { *os << c.name; }

class IntelHexTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(IntelHexTest, DecodesBackToTheSegments) {
    const AssembledProgram program = Assemble(GetParam().source);
    const DecodedHex decoded = DecodeIntelHex(FormatIntelHex(program));
    EXPECT_EQ(decoded.memory, SegmentMemory(program));
    EXPECT_EQ(decoded.recordLengths, GetParam().recordLengths);
}

// The lengths follow the byte counts. MVI+JMP is 2+3=5 and STA+HLT is 3+1=4. Fifteen 3-byte LXIs
// are 45 bytes, giving 16, 16 and 13. Eight 2-byte MVIs fill FFF0h..FFFFh as one record of 16.
INSTANTIATE_TEST_SUITE_P(
    Programs, IntelHexTest,
    ::testing::ValuesIn(std::vector<HexCase>{
        {"TwoOrgBlocks",
         ";ORG 2000\r\nSTART: MVI A,5\r\nJMP NEXT\r\n;ORG 3000\r\nNEXT: STA 2050H\r\nHLT\r\n",
         {5, 4}},
        {"SixteenBytesFillOneRecord", Repeat("NOP\r\n", 16), {16}},
        {"SeventeenBytesSplit", Repeat("NOP\r\n", 17), {16, 1}},
        {"LongBlockSplitsEvery16", Repeat("LXI H,1234H\r\n", 15), {16, 16, 13}},
        {"BlockEndingAtFFFF", ";ORG 0FFF0H\r\n" + Repeat("MVI B,7\r\n", 8), {16}},
        {"NoCode", "; nothing but a comment\r\n", {}},
        {"OrgGapInsideAnEvenRecord",
         Repeat("NOP\r\n", 10) + ";ORG 1010\r\n" + Repeat("NOP\r\n", 20),
         {10, 16, 4}},
    }),
    CaseName);

TEST(IntelHex, WritesExactRecords) {
    const AssembledProgram program = Assemble(";ORG 2000\r\nMVI A,5\r\nHLT\r\n");
    // 03 + 20 + 00 + 00 + 3E + 05 + 76 = DCh; its two's complement is 24h.
    EXPECT_EQ(FormatIntelHex(program), ":032000003E057624\r\n:00000001FF\r\n");
}

// entryAddress is an int so that -1 can mark a program without code.
struct BinaryCase {
    const char* name;
    std::string source;
    std::uint16_t startAddress;
    int entryAddress;
    std::size_t size;
    // Bytes at offsets into the image.
    std::map<std::size_t, std::uint8_t> bytes;
};

void PrintTo(const BinaryCase& c, std::ostream* os) { *os << c.name; }

class BinaryImageTest : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryImageTest, SpansLowestToHighestWithGapsZero) {
    const BinaryCase& c = GetParam();
    const BinaryImage image = BuildBinaryImage(Assemble(c.source));
    EXPECT_EQ(image.startAddress, c.startAddress);
    // The entry address is checked separately from the image start, because the two differ when
    // the first block in the source is not the lowest one.
    EXPECT_EQ(image.entryAddress, c.entryAddress);
    ASSERT_EQ(image.bytes.size(), c.size);
    for (const auto& [offset, value] : c.bytes)
        EXPECT_EQ(image.bytes[offset], value) << "offset " << offset;
}

// In EntryAboveTheLowestBlock the image runs from 2000h to 3000h, which is 1001h bytes, and the
// gap between MVI B,9 and HLT is zero. The entry is 3000h, the address of the first block in the
// source.
INSTANTIATE_TEST_SUITE_P(
    Programs, BinaryImageTest,
    ::testing::ValuesIn(std::vector<BinaryCase>{
        {"OneBlock", "MVI A,5\r\nHLT\r\n", 0x1000, 0x1000, 3, {{0, 0x3E}, {1, 0x05}, {2, 0x76}}},
        {"GapFilledWithZero",
         ";ORG 2000\r\nMVI A,5\r\n;ORG 2005\r\nHLT\r\n",
         0x2000,
         0x2000,
         6,
         {{0, 0x3E}, {1, 0x05}, {2, 0x00}, {3, 0x00}, {4, 0x00}, {5, 0x76}}},
        {"EntryAboveTheLowestBlock",
         ";ORG 3000\r\nHLT\r\n;ORG 2000\r\nMVI B,9\r\n",
         0x2000,
         0x3000,
         0x1001,
         {{0, 0x06}, {1, 0x09}, {2, 0x00}, {0xFFF, 0x00}, {0x1000, 0x76}}},
        {"NoCode", "; empty\r\n", 0, -1, 0, {}},
    }),
    CaseName);

TEST(Listing, ShowsLinesThenTheSymbolTableByName) {
    const std::string text = ";ORG 2000\r\nSTART: MVI A,5\r\nLOOP: DCR A\r\nJNZ LOOP\r\n"
                             ";ORG 2100\r\nAGAIN: JMP START\r\n";
    const AssembledProgram program = Assemble(text);
    EXPECT_EQ(program.labels,
              (std::vector<ProgramLabel>{{"START", 0x2000}, {"LOOP", 0x2002}, {"AGAIN", 0x2100}}));
    // Each line holds a four-digit address, two blanks, the code bytes in a 9-character column and
    // the source line. Lines without code get 16 blanks instead. JNZ LOOP's address is written low
    // byte first (02 20). The symbol table is sorted by name, with names padded to the longest
    // plus two blanks.
    EXPECT_EQ(FormatListing(program, RealInstructionSet(), text),
              "                ;ORG 2000\n"
              "2000  3E 05     START: MVI A,5\n"
              "2002  3D        LOOP: DCR A\n"
              "2003  C2 02 20  JNZ LOOP\n"
              "                ;ORG 2100\n"
              "2100  C3 00 20  AGAIN: JMP START\n"
              "\n"
              "Symbol table:\n"
              "AGAIN  2100\n"
              "LOOP   2002\n"
              "START  2000\n");
}

TEST(Listing, WithoutLabelsHasNoSymbolTable) {
    const std::string text = "NOP\r\nHLT\r\n";
    // Without labels, there is neither the blank line nor the "Symbol table:" heading, and lines
    // end in LF, not CR LF.
    EXPECT_EQ(FormatListing(Assemble(text), RealInstructionSet(), text),
              "1000  00        NOP\n1001  76        HLT\n");
}

class SafeWriteTest : public ::testing::Test {
protected:
    // Each test gets its own directory named after the test. It is created in SetUp and removed
    // with all its contents in TearDown.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("corvane_safe_write_" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));

    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Reads the whole file in binary, so embedded NULs and line-end bytes are compared exactly.
    static std::string Read(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
};

TEST_F(SafeWriteTest, ReplacesTheFileAndLeavesNoTemporary) {
    const auto path = dir / "out.hex";
    // The old contents are longer than the new ones, so a write that kept the file's tail would
    // show in the comparison.
    std::ofstream(path) << "old contents that are longer";
    std::string error;
    // Nine bytes with a NUL inside, so the data must be written by length rather than as a C
    // string.
    ASSERT_TRUE(WriteFileSafely(path.string(), std::string("new\0bytes", 9), error)) << error;
    EXPECT_EQ(Read(path), std::string("new\0bytes", 9));
    // One entry left in the directory means no temporary file survived beside out.hex.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST_F(SafeWriteTest, FailureNamesTheFileAndKeepsWhatWasThere) {
    // A folder where the file should be: it and its contents stay.
    const auto folder = dir / "taken.bin";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "keep.txt") << "kept";
    const auto missing = dir / "absent" / "out.bin";
    // One target is an existing directory, the other a file whose parent directory is missing.
    // Both must fail with a message that names the path.
    for (const auto& path : {folder, missing}) {
        std::string error;
        EXPECT_FALSE(WriteFileSafely(path.string(), "data", error));
        EXPECT_NE(error.find("Cannot write " + path.string()), std::string::npos) << error;
    }
    EXPECT_EQ(Read(folder / "keep.txt"), "kept");
    EXPECT_FALSE(std::filesystem::exists(missing));
    // The only entry left is taken.bin. The failed write created neither the absent directory nor
    // any temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

} // namespace
} // namespace corvane
