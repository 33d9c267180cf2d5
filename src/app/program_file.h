// Program files: text whose lines may end in CR LF, LF or CR. They are read as UTF-8 when they
// are valid UTF-8 and byte for byte as Latin-1 otherwise, and written back with CR LF line ends
// in an encoding that keeps every character the editor shows.
#pragma once

#include <optional>

#include <QString>

#include "model/program_limits.h"

namespace corvane {

struct ProgramText {
    QString text;        // line breaks as '\n', as the editor holds them
    bool latin1 = false; // the file was not valid UTF-8
};

// Texts with a line longer than this, or with more lines than this, are refused. The editor
// lays a line out whole on every keystroke and keeps a few hundred bytes for every line, so
// either would make a file of a few megabytes slow and gigabytes large; 64 KiB of memory holds
// no more than 65,536 instructions.
inline constexpr qsizetype kMaxProgramLineChars = 64 * 1024;
inline constexpr qsizetype kMaxProgramLines = 250'000;

// The whole file, or nothing when it cannot be read or is not a program text (then `error`
// says why, in words for a message box).
std::optional<ProgramText> ReadProgramFile(const QString& path, QString& error);

// The file meant by a name typed into the Open dialog: the name itself when such a file exists,
// otherwise the name with ".85" added when that exists and the name has no extension.
QString ResolveOpenName(const QString& typed);

// The bytes to write for `text` (line breaks as '\n'): CR LF line ends; Latin-1 when the file
// came in as Latin-1 and every character fits, UTF-8 otherwise.
QByteArray EncodeProgramText(const QString& text, bool latin1);

// Writes `bytes` to `path` through a complete new file that replaces the old one only when it
// has been written in full, so that a failed save never damages the existing file. Returns false
// with the system's reason in `error`.
bool WriteProgramFile(const QString& path, const QByteArray& bytes, QString& error);

} // namespace corvane
