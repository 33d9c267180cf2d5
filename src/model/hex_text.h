// Small text helpers shared by every part of the program: fixed-width upper-case hexadecimal
// for bytes and addresses, the one reading of a hexadecimal digit, the four-digit address test
// of the dialogs, and blank/tab trimming.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Prefixes `text` with width-1 zeros and keeps the rightmost `width` characters.
std::string PadLeft(std::string_view text, int width);

// Upper-case hexadecimal of `value`, zero-padded, or cut to its last `width` digits.
std::string HexPad(std::uint64_t value, int width);

// The value of one hexadecimal digit in either case, or -1 when `ch` is none.
int HexDigitValue(char ch);

// The value of `text` when it is nothing but hexadecimal digits (either case, no prefix, no
// blanks) and at most `limit`; nothing otherwise, also for an empty text.
std::optional<std::uint32_t> ParseHexDigits(std::string_view text, std::uint32_t limit);

// True when `text` is exactly four hexadecimal digits, in either case.
bool IsHex4(std::string_view text);

inline bool IsWhite(char ch) { return ch == ' ' || ch == '\t'; }

// `text` without leading and trailing blanks and tabs (CR and LF are kept).
std::string_view TrimWhite(std::string_view text);

// Value of the leading hexadecimal digits of `text`, blanks ignored; 0 when there is none.
// This is how typed register and memory values are read: "1g" is 1, "" is 0.
std::uint32_t LeadingHexValue(std::string_view text);

} // namespace corvane
