// The assembly pass: CR LF source text into an AssembledProgram, one pass over the lines and
// one over the label references. It touches neither the machine nor any user interface;
// LoadProgram puts the result into the machine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model/assembled_program.h"
#include "model/instruction_set.h"

namespace corvane {

// Assembles `text` with code starting at `origin` until a ;ORG moves it. Lines end after each
// CR LF; a last line without one (or ending in a bare LF) still counts. The editor's text is
// given a final line break before it comes here, so that every code line's range ends after
// one. Stops at the first error. `keepGoing`, when given, is called after every 100th line;
// returning false cancels the assembly.
AssembledProgram AssembleProgram(std::string_view text, const InstructionSet& table,
                                 std::uint16_t origin, const std::function<bool()>& keepGoing = {});

// Line number (from 1) of the line that starts at or contains `position` in CR LF text.
int LineNumberAt(const std::string& crlfText, int position);

} // namespace corvane
