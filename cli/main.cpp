// corvane-cli: the headless driver. See cli_driver.h.
#include <filesystem>
#include <iostream>

#include "cli/cli_driver.h"

// Finds the executable through /proc/self/exe, or else makes argv[0] absolute, and hands its
// folder, the remaining arguments and the standard streams to RunCli, returning its status.
int main(int argc, char** argv) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) self = std::filesystem::absolute(argv[0], error);
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::ios::sync_with_stdio(false);
    return corvane::RunCli(args, self.parent_path().string(), std::cout, std::cerr);
}
