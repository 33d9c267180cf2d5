// Program files: single-byte text whose lines may end in CR LF, LF or CR; the editor and the
// assembler work on CR LF text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QString>

namespace corvane {

// `text` with every CR LF, lone LF and lone CR written as CR LF.
std::string ToCrlfLineEnds(std::string_view text);

// The whole file as CR LF text, or nothing when it cannot be read (then `error` says why).
std::optional<std::string> ReadProgramFile(const QString& path, QString& error);

} // namespace corvane
