/*
 * ASCII upper-casing and the rewrite of any line ends into CR LF, each building and returning a
 * new string.
 */
#include "model/text_helpers.h"

namespace corvane {

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return upper;
}

// Worked example: "a\nb\r" has 4 bytes; its two lone line ends add one each, giving 6, the size of
// "a\r\nb\r\n".
std::string NormalizeLineEnds(std::string_view text) {
    // Sized exactly first: every CR or LF not part of a CR LF gains one character.
    std::size_t size = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        else if (text[i] == '\r' || text[i] == '\n')
            ++size;
    }
    std::string normalized;
    normalized.reserve(size);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\r' || ch == '\n') {
            normalized += "\r\n";
            // Skipping the LF of a CR LF pair keeps it from becoming a second line end.
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            normalized += ch;
        }
    }
    return normalized;
}

} // namespace corvane
