// The text of the two printouts: the source listing and the registers with a memory dump laid
// out like the main window's dump. The printer seam prints these lines; tests read them.
#pragma once

#include <string>
#include <vector>

#include "model/machine_state.h"

namespace corvane {

struct PrintLine {
    std::string text;
    bool heading = false; // printed in the heading attribute (bold)
};

inline constexpr const char* kPrintFooter = "--- Corvane by Tolbrin ---";

std::vector<PrintLine> ProgramPrintout(const std::string& programFileName,
                                       const std::string& crlfText);
std::vector<PrintLine> MachineStatePrintout(const MachineState& m);

} // namespace corvane
