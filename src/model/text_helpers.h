// Text helpers shared by the core and the command-line driver: ASCII upper-casing, as the
// assembler and the instruction-set loader compare names, and the rewrite of any line ends to
// the CR LF the assembler counts positions in.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// `text` with a-z turned into A-Z; every other byte, Latin-1 letters included, is kept, so
// that positions and lengths stay those of the source and the result does not depend on the
// locale.
std::string UpperCase(std::string_view text);

// Program text with any of CR LF, LF or CR line ends, rewritten with CR LF.
std::string NormalizeLineEnds(std::string_view text);

} // namespace corvane
