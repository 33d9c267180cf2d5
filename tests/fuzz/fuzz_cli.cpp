// The command-line driver's argument and file handling. The input's first line holds the
// arguments separated by blanks (the word FILE stands for the program file, and may come more
// than once: `run` takes several); the rest is the program. Whatever comes, the driver answers
// with one of its exit statuses.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/cli_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("corvane_fuzz_cli_" + std::to_string(getpid()) + ".85"))
                                        .string();
    // Output files the input names (`asm FILE --listing OUT`) land in a scratch folder of the
    // fuzzer's own, never in the folder it was started from.
    static const bool inScratch = [] {
        const auto scratch = std::filesystem::temp_directory_path() /
                             ("corvane_fuzz_cli_out_" + std::to_string(getpid()));
        std::filesystem::create_directories(scratch);
        std::filesystem::current_path(scratch);
        return true;
    }();
    (void)inScratch;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string argLine = input.substr(0, newline);
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (newline != std::string::npos) file << input.substr(newline + 1);
    }
    std::vector<std::string> args;
    std::istringstream words(argLine);
    for (std::string word; words >> word && args.size() < 12;)
        args.push_back(word == "FILE" ? path : word);
    // Keep runs short: the step limit the input asks for is capped.
    args.push_back("--max-steps");
    args.push_back("20000");
    if (!args.empty() && args[0] == "asm") args.resize(args.size() - 2);

    std::ostringstream out, err;
    const int status = corvane::RunCli(args, CORVANE_DATA_DIR, out, err);
    if (status < 0 || status > 5) std::abort();
    if (status != 0 && err.str().empty()) std::abort();
    return 0;
}
