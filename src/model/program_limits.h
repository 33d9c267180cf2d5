// Limits on the program files the desktop program and the CLI read, kept in one place so that
// both refuse the same files.
#pragma once

#include <cstdint>

namespace corvane {

// Program files larger than this are refused: no 8085 program comes near it (all 64 KiB of
// memory, written one instruction a line, takes well under 2 MB of source).
inline constexpr std::int64_t kProgramFileLimitBytes = 16 * 1024 * 1024;

} // namespace corvane
