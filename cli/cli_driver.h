// corvane-cli: assembles and runs 8085 programs without a window, for checking programs in
// batch. The machine, assembler and run loop are the desktop program's own.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace corvane {

// Exit statuses of corvane-cli.
enum CliStatus {
    kCliHalted = 0,
    kCliAssemblyError = 1,
    kCliRuntimeError = 2,
    kCliStepLimit = 3,
    kCliUsageError = 4, // also when the results could not be written in full
};

// Runs the driver on `args` (without the program name). InstSet.Dat is read from
// `programDirectory` (the executable's folder), or else from ../share/corvane/ relative to it.
int RunCli(const std::vector<std::string>& args, const std::string& programDirectory,
           std::ostream& out, std::ostream& err);

} // namespace corvane
