/*
 * Builds each printout as a list of lines. Each starts with a bold heading that names the program
 * file. It then holds either the source text split at CR LF, or the registers and flags followed
 * by a memory table of MemRowCount rows and MemColCount columns. Each ends with a blank line and
 * the footer.
 */
#include "model/printout.h"

#include "model/hex_text.h"

namespace corvane {

namespace {

// A program that was never saved prints as <Unnamed Program>.
std::string HeadingName(const std::string& programFileName) {
    return programFileName.empty() ? "<Unnamed Program>" : programFileName;
}

// The lines of a text printed as it is: each CR LF ends a line, and a text that ends with CR LF
// is followed by an empty line (the print statement's own line break).
void AppendText(std::vector<PrintLine>& lines, const std::string& crlfText) {
    // For "MVI A,5\r\nHLT\r\n" this gives the lines MVI A,5, HLT and an empty line. An empty text
    // gives one empty line.
    std::size_t start = 0;
    while (true) {
        const std::size_t end = crlfText.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back({crlfText.substr(start)});
            return;
        }
        lines.push_back({crlfText.substr(start, end - start)});
        start = end + 2;
    }
}

void AppendFooter(std::vector<PrintLine>& lines) {
    lines.push_back({""});
    lines.push_back({kPrintFooter});
}

} // namespace

std::vector<PrintLine> ProgramPrintout(const std::string& programFileName,
                                       const std::string& crlfText) {
    std::vector<PrintLine> lines;
    lines.push_back({"Source code listing for " + HeadingName(programFileName), true});
    lines.push_back({"", true});
    AppendText(lines, crlfText);
    AppendFooter(lines);
    return lines;
}

std::vector<PrintLine> MachineStatePrintout(const MachineState& m) {
    std::vector<PrintLine> lines;
    lines.push_back({"Program output for " + HeadingName(m.ProgramFileName), true});
    lines.push_back({"", true});
    lines.push_back({"Register contents", true});
    // Each flag prints as 1 or 0, taken from its bit of the flag byte.
    auto bit = [&](std::uint8_t mask) { return std::string((m.Flags & mask) ? "1" : "0"); };
    auto byte = [](std::uint8_t value) { return HexPad(value, 2); };
    lines.push_back({" A: " + byte(m.Reg[kRegA]) + " " + byte(m.Flags) +
                     " :Flags (S=" + bit(kFlagS) + " Z=" + bit(kFlagZ) + " AC=" + bit(kFlagAC) +
                     " P=" + bit(kFlagP) + " CY=" + bit(kFlagCY) + ")"});
    lines.push_back({" B: " + byte(m.Reg[kRegB]) + " " + byte(m.Reg[kRegC]) + " :C"});
    lines.push_back({" D: " + byte(m.Reg[kRegD]) + " " + byte(m.Reg[kRegE]) + " :E"});
    lines.push_back({" H: " + byte(m.Reg[kRegH]) + " " + byte(m.Reg[kRegL]) + " :L"});
    lines.push_back({"SP: " + HexPad(m.SP, 4)});
    lines.push_back({"PC: " + HexPad(m.PC, 4)});
    lines.push_back({""});
    lines.push_back({"RAM contents", true});
    for (int row = 0; row < m.MemRowCount; ++row) {
        std::string cells;
        for (int column = 0; column < m.MemColCount; ++column) {
            // Row r of column k shows address MemColAddress[k] + r. The sum is taken in 64 bits,
            // so a column address near the int32 limit cannot overflow.
            const std::int64_t address =
                std::int64_t{m.MemColAddress[static_cast<std::size_t>(column)]} + row;
            // An address outside 0..FFFFh prints as eight blanks, the width of one cell (four
            // digits, a colon, two digits and a space), so the later columns stay aligned.
            if (address >= 0 && address <= 0xFFFF)
                cells += HexPad(static_cast<std::uint64_t>(address), 4) + ":" +
                         HexPad(m.Memory[static_cast<std::size_t>(address)], 2) + " ";
            else
                cells += std::string(8, ' ');
        }
        lines.push_back({cells});
    }
    AppendFooter(lines);
    return lines;
}

} // namespace corvane
