// The assembler's result as a plain value (the code, the entry, the line map, the breakpoints
// or the error with its range) and the step that loads it into the machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/machine_state.h"

namespace corvane {

// Bytes the assembly wrote from `address` on, one after the other.
struct CodeSegment {
    std::uint16_t address = 0;
    std::vector<std::uint8_t> bytes;

    bool operator==(const CodeSegment&) const = default;
};

// A label the program defines, with the address of its line.
struct ProgramLabel {
    std::string name;
    std::uint16_t address = 0;

    bool operator==(const ProgramLabel&) const = default;
};

enum class AssemblyStatus {
    Assembled,
    // A line that does not encode: a bad label name, mnemonic or operand.
    LineError,
    // An error of the program as a whole: a duplicate or unknown label, a bad ;ORG address, or
    // code running past FFFFh.
    ProgramError,
    // The progress callback asked to stop.
    Cancelled,
};

struct AssembledProgram {
    AssemblyStatus status = AssemblyStatus::Assembled;
    // In ascending address order, never overlapping, each byte with the last value the assembly
    // gave it. After a failure: what was written before it (label references not yet patched
    // keep their placeholder bytes), as memory keeps it.
    std::vector<CodeSegment> segments;
    int entryAddress = -1;
    int lineCount = 0;
    // One record per line that assembled code, in source order; positions in the CR LF text.
    std::vector<CodeLine> codeLines;
    // Every label defined, in source order (upper case, as the assembler reads it). After a
    // failure: those defined before it.
    std::vector<ProgramLabel> labels;
    // The address after each breakpoint mark, in source order, duplicates kept.
    std::vector<int> breakpoints;
    // The error's message, empty unless status is LineError or ProgramError.
    std::string errorText;
    // The failing line's range in the text: from its start to just past its CR LF, or to its
    // CR for an unknown label. After success or a cancel both are where the assembly stopped.
    int errorLineStart = 0;
    int errorLineEnd = 0;

    bool ok() const { return status == AssemblyStatus::Assembled; }
};

// Writes the program's segments into Memory (nothing else in memory changes) and sets the
// program map from it: CodeLines, LineCount, EntryAddress, Breakpoints, CompileErrorText and the
// error range. After success also AddressLine and NeedsCompile = false; after a failure
// AddressLine is left empty, to be rebuilt on demand, and NeedsCompile is left as it was.
void LoadProgram(MachineState& m, const AssembledProgram& program);

} // namespace corvane
