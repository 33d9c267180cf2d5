/*
 * Formats and reads hexadecimal text, with HexDigitValue as the one digit reader under both the
 * strict parser, which has an upper limit, and the lenient leading-digit reader. Output is upper
 * case and fixed to a width by PadLeft.
 */
#include "model/hex_text.h"

#include <algorithm>

namespace corvane {

std::string PadLeft(std::string_view text, int width) {
    std::string padded(static_cast<std::size_t>(std::max(width - 1, 0)), '0');
    padded.append(text);
    // PadLeft("A", 4) gives "000A"; PadLeft("12345", 4) gives "00012345" cut to "2345"; a width of
    // 0 or less gives "".
    return padded.substr(padded.size() - std::min(padded.size(), static_cast<std::size_t>(width)));
}

std::string HexPad(std::uint64_t value, int width) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    // A do-while, so that zero still yields the digit "0"; digits are prepended lowest first, so
    // 1Fh gives "1F" before padding.
    do {
        digits.insert(digits.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return PadLeft(digits, width);
}

int HexDigitValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

std::optional<std::uint32_t> ParseHexDigits(std::string_view text, std::uint32_t limit) {
    if (text.empty()) return std::nullopt;
    // Checked after every digit, in 64 bits, so that no value can wrap round below the limit.
    std::uint64_t value = 0;
    for (char ch : text) {
        const int digit = HexDigitValue(ch);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        // With limit FFh, "100" reaches 256 on its third digit and is refused; "0FF" passes.
        if (value > limit) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

bool IsHex4(std::string_view text) {
    if (text.size() != 4) return false;
    return std::all_of(text.begin(), text.end(), [](char ch) { return HexDigitValue(ch) >= 0; });
}

std::string_view TrimWhite(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && IsWhite(text[first])) ++first;
    std::size_t last = text.size();
    while (last > first && IsWhite(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::uint32_t LeadingHexValue(std::string_view text) {
    std::uint32_t value = 0;
    for (char ch : text) {
        // Blanks, tabs and LF are skipped wherever they stand, so "1 2" reads as 12h; the first
        // other non-digit ends the reading.
        if (ch == ' ' || ch == '\t' || ch == '\n') continue;
        const int digit = HexDigitValue(ch);
        if (digit < 0) break;
        // Saturate instead of wrapping: callers check the width of the box anyway.
        value = value > 0x0FFFFFFF ? 0xFFFFFFFF : value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

} // namespace corvane
