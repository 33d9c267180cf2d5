// Replacing a file's contents so that a failure never leaves it half written: the bytes go to
// a temporary file in the same folder, which is flushed to disk and then renamed over the
// target. Until the rename the old file is untouched.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Writes `bytes` to `path` as described above. On failure returns false, removes the
// temporary file, leaves any old file at `path` as it was and sets `errorText` to a message
// naming `path` and the reason.
bool WriteFileSafely(const std::string& path, std::string_view bytes, std::string& errorText);

} // namespace corvane
