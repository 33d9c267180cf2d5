/*
 * Reads the instruction set text into a table indexed by opcode. Each line gives an opcode, an
 * instruction text split into a mnemonic and up to two operands, and a T-state count.
 * LoadInstructionSetFromPlaces picks the first existing file, and LoadInstructionSet reads it with
 * a size cap and reports progress to the host. ParseInstructionSet then fills the table, rebuilds
 * the mnemonic index and compares the undefined opcodes with kUndefinedOpcodeList. Lines overwrite
 * only the entries they name, and a parse error stops at its line with the entries already written
 * left in place.
 */
#include "model/instruction_set.h"

#include <algorithm>
#include <fstream>

#include "model/data_files.h"
#include "model/hex_text.h"
#include "model/machine_host.h"
#include "model/text_helpers.h"

namespace corvane {

namespace {

// Only spaces are trimmed; the parser turns tabs into spaces before calling this.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Reads the opcode field: hexadecimal digits only, 00 to FF. Returns -1 when it is not.
int ParseOpcodeField(std::string_view field) {
    const auto value = ParseHexDigits(TrimBlanks(field), 0xFF);
    return value ? static_cast<int>(*value) : -1;
}

// The decimal number at the start of the field, leading blanks ignored, taken as 16 bits.
std::uint16_t ParseTStatesField(std::string_view field) {
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    std::uint32_t value = 0;
    for (char ch : field) {
        if (ch < '0' || ch > '9') break;
        // Clamped at FFFFh after each digit, so the sum never wraps; "  12 x" gives 12, and a
        // field with no leading digit gives 0.
        value = std::min<std::uint32_t>(value * 10 + static_cast<std::uint32_t>(ch - '0'), 0xFFFF);
    }
    return static_cast<std::uint16_t>(value);
}

} // namespace

void InstructionSet::BuildMnemonicIndex() {
    // Opcodes are grouped under each nonempty mnemonic; the loop runs 00 to FF, so groups follow
    // their lowest opcode and each lists its opcodes ascending. It must be rerun after MnemonicOf
    // changes, since OpcodesFor reads only this index.
    OpcodesByMnemonic.clear();
    for (int op = 0; op < 256; ++op) {
        const std::string& mnemonic = MnemonicOf[static_cast<std::size_t>(op)];
        if (mnemonic.empty()) continue;
        auto it = std::find_if(OpcodesByMnemonic.begin(), OpcodesByMnemonic.end(),
                               [&](const auto& entry) { return entry.first == mnemonic; });
        if (it == OpcodesByMnemonic.end()) {
            OpcodesByMnemonic.emplace_back(mnemonic, std::vector<std::uint8_t>{});
            it = std::prev(OpcodesByMnemonic.end());
        }
        it->second.push_back(static_cast<std::uint8_t>(op));
    }
}

// Exact, case-sensitive match against the stored upper-case names. The pointer is into
// OpcodesByMnemonic and lasts until the next rebuild.
const std::vector<std::uint8_t>* InstructionSet::OpcodesFor(std::string_view mnemonic) const {
    for (const auto& [name, opcodes] : OpcodesByMnemonic)
        if (name == mnemonic) return &opcodes;
    return nullptr;
}

InstructionSetLoad ParseInstructionSet(std::string_view text, std::string_view fileName,
                                       InstructionSet& table) {
    InstructionSetLoad result;
    int lineNumber = 0;
    // Returns a copy of result with ok false; the message names the file and, once a line has been
    // read, its number.
    auto fail = [&](std::string_view what) {
        result.ok = false;
        result.fatalMessage = "Error in instruction set file " + std::string(fileName) +
                              (lineNumber > 0 ? ", line " + std::to_string(lineNumber) : "") +
                              " : " + std::string(what);
        return result;
    };

    if (text.size() > kMaxInstructionSetBytes) return fail("the file is larger than 1 MB");
    // Editors on Windows may start a UTF-8 file with a byte-order mark; it is not text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    std::string lineText;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A line ends in CR LF, LF or CR alone.
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        lineText.assign(text.substr(pos, end - pos));
        // After CR LF two characters are skipped, after a lone CR or LF one; at the end of the
        // text pos passes the size and the loop stops. Blank and comment lines are counted too.
        pos = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
        ++lineNumber;
        // A tab between fields or operands is taken as a blank.
        std::replace(lineText.begin(), lineText.end(), '\t', ' ');

        std::string_view line = TrimBlanks(lineText);
        if (line.empty() || line.front() == ';') continue;

        // The first comma ends the opcode and the second ends the instruction; everything after,
        // commas included, is the T-state field, so the instruction text can hold no comma.
        const std::size_t c1 = line.find(',');
        const std::size_t c2 = c1 == std::string_view::npos ? c1 : line.find(',', c1 + 1);
        if (c2 == std::string_view::npos)
            return fail("a line needs three fields separated by commas");
        const int op = ParseOpcodeField(line.substr(0, c1));
        if (op < 0) return fail("the opcode must be a hexadecimal number from 00 to FF");
        const auto opIndex = static_cast<std::size_t>(op);

        // "mov a b" becomes mnemonic MOV with operands A and B; with more words the second operand
        // keeps the rest, so "X P Q R" gives P and "Q R".
        const std::string instruction = UpperCase(TrimBlanks(line.substr(c1 + 1, c2 - c1 - 1)));
        const std::size_t s1 = instruction.find(' ');
        if (s1 == std::string::npos) {
            // An instruction text without operands leaves earlier operand patterns in place.
            table.MnemonicOf[opIndex] = instruction;
        } else {
            const std::size_t s2 = instruction.find(' ', s1 + 1);
            auto& operands = table.OperandOf[opIndex];
            if (s2 != std::string::npos) {
                operands[0] = instruction.substr(s1 + 1, s2 - s1 - 1);
                std::string_view second(instruction);
                second.remove_prefix(s2 + 1);
                while (!second.empty() && second.front() == ' ') second.remove_prefix(1);
                operands[1] = std::string(second);
            } else {
                operands[0] = instruction.substr(s1 + 1);
                operands[1].clear();
            }
            table.MnemonicOf[opIndex] = instruction.substr(0, s1);
        }
        table.TStatesOf[opIndex] = ParseTStatesField(line.substr(c2 + 1));
    }

    table.BuildMnemonicIndex();
    // ok stays true even when the undefined-opcode check fails; that outcome is carried only in
    // statusText.
    result.ok = true;
    result.statusText = CheckInstructionSet(table);
    return result;
}

std::string CheckInstructionSet(const InstructionSet& table) {
    std::string undefined;
    for (int op = 0; op < 256; ++op) {
        if (!table.MnemonicOf[static_cast<std::size_t>(op)].empty()) continue;
        std::string digits = HexPad(static_cast<std::uint64_t>(op), 2);
        // One leading zero is dropped and each code is followed by a space, so undefined 08 and 10
        // give "8 10 ". The comparison is exact.
        if (digits[0] == '0') digits.erase(0, 1);
        undefined += digits + " ";
    }
    if (undefined == kUndefinedOpcodeList) return "Finished loading instruction set";
    return "Error in instruction set : Missing or extra instructions ! ( " + undefined + ")";
}

InstructionSetLoad LoadInstructionSet(const std::string& path, InstructionSet& table,
                                      MachineHost& host) {
    host.SetStatusText("Loading instruction set ...");
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        InstructionSetLoad missing;
        missing.fatalMessage = "Instruction set not found - " + path;
        return missing;
    }
    // Reads one byte past the limit at most, so that a huge file (or a device) is refused
    // without being held in memory.
    std::string contents;
    char buffer[1 << 14];
    while (contents.size() <= kMaxInstructionSetBytes &&
           (file.read(buffer, sizeof buffer) || file.gcount() > 0))
        contents.append(buffer, static_cast<std::size_t>(file.gcount()));
    // bad() separates a real read error from the failbit that end of file sets on the final read.
    if (file.bad()) {
        InstructionSetLoad unreadable;
        unreadable.fatalMessage = "Error in instruction set file " + path + " : it cannot be read";
        return unreadable;
    }
    InstructionSetLoad result = ParseInstructionSet(contents, path, table);
    if (!result.ok) return result;
    host.SetStatusText("Checking instruction set ...");
    host.SetStatusText(result.statusText);
    return result;
}

InstructionSetLoad LoadInstructionSetFromPlaces(const std::vector<std::string>& places,
                                                InstructionSet& table, MachineHost& host) {
    const std::string found = FirstExistingPlace(places);
    // With no places at all, the empty path goes to LoadInstructionSet, which cannot open it and
    // reports not found with no path.
    if (!found.empty() || places.empty()) return LoadInstructionSet(found, table, host);
    host.SetStatusText("Loading instruction set ...");
    InstructionSetLoad missing;
    missing.fatalMessage = "Instruction set not found - ";
    // Otherwise every tried place is named, joined by " or ".
    for (std::size_t i = 0; i < places.size(); ++i)
        missing.fatalMessage += (i == 0 ? "" : " or ") + places[i];
    return missing;
}

} // namespace corvane
