// The text helpers: padding, cutting, hexadecimal digits, the four-digit address test,
// trimming, upper-casing and line ends.
#include <gtest/gtest.h>

#include "model/hex_text.h"
#include "model/text_helpers.h"

namespace corvane {
namespace {

// Bool turns a flag into the same "true"/"false" text that the expected column holds, so boolean
// results go through the same string comparison as every other case.
std::string Bool(bool value) { return value ? "true" : "false"; }
// Value shows an empty optional as "none" and a present one in decimal; for example
// ParseHexDigits("aB", 0xFF) yields 0xAB, which prints as "171".
std::string Value(std::optional<std::uint32_t> value) {
    return value ? std::to_string(*value) : "none";
}

// HexCase holds one table row: name becomes the gtest case name, actual produces the text under
// test, and expected is the exact text it must equal.
struct HexCase {
    const char* name;
    // A plain function pointer accepts only lambdas with no captures, which lets kCases be a
    // constant array built before main.
    std::string (*actual)();
    const char* expected;
};

// The table pins down edge results. HexPad(0x12345, 4) keeps the last four digits, "2345", and
// PadLeft("12345", 4) likewise gives "2345", while PadLeft("", 3) gives "00", not "000". TrimWhite
// removes blanks and tabs but not "\r\n". ParseHexDigits refuses blanks, a "0x" prefix, a sign and
// anything over its limit. "\n\r" becomes two separate CRLF pairs.
const HexCase kCases[] = {
    {"hexpad_byte", [] { return HexPad(10, 2); }, "0A"},
    {"hexpad_zero_address", [] { return HexPad(0, 4); }, "0000"},
    {"hexpad_start_address", [] { return HexPad(4096, 4); }, "1000"},
    {"hexpad_byte_as_address", [] { return HexPad(255, 4); }, "00FF"},
    {"hexpad_cuts_leading_digits", [] { return HexPad(0x12345, 4); }, "2345"},
    {"hexpad_upper_case", [] { return HexPad(0xABCD, 4); }, "ABCD"},
    {"padleft_keeps_last_four", [] { return PadLeft("12345", 4); }, "2345"},
    {"padleft_pads_with_zeros", [] { return PadLeft("A", 3); }, "00A"},
    {"padleft_empty_gives_width_minus_one", [] { return PadLeft("", 3); }, "00"},
    {"ishex4_upper", [] { return Bool(IsHex4("FFFF")); }, "true"},
    {"ishex4_lower", [] { return Bool(IsHex4("ffff")); }, "true"},
    {"ishex4_leading_zero", [] { return Bool(IsHex4("0fff")); }, "true"},
    {"ishex4_high_half", [] { return Bool(IsHex4("8000")); }, "true"},
    {"ishex4_empty", [] { return Bool(IsHex4("")); }, "false"},
    {"ishex4_three_digits", [] { return Bool(IsHex4("100")); }, "false"},
    {"ishex4_five_digits", [] { return Bool(IsHex4("12345")); }, "false"},
    {"ishex4_not_hex", [] { return Bool(IsHex4("12G4")); }, "false"},
    {"ishex4_blank_inside", [] { return Bool(IsHex4("10 0")); }, "false"},
    {"ishex4_trailing_blank", [] { return Bool(IsHex4("100 ")); }, "false"},
    {"trim_tab_and_blanks", [] { return std::string(TrimWhite("\t  A ")); }, "A"},
    {"trim_blanks_then_tab", [] { return std::string(TrimWhite("  A\t")); }, "A"},
    {"trim_keeps_inner_blank", [] { return std::string(TrimWhite(" A B ")); }, "A B"},
    {"trim_blanks_only", [] { return std::string(TrimWhite(" \t  ")); }, ""},
    {"trim_empty", [] { return std::string(TrimWhite("")); }, ""},
    {"trim_keeps_line_break", [] { return std::string(TrimWhite(" A\r\n")); }, "A\r\n"},
    {"leading_hex_stops_at_non_digit", [] { return std::to_string(LeadingHexValue("1g")); }, "1"},
    {"leading_hex_empty_is_zero", [] { return std::to_string(LeadingHexValue("")); }, "0"},
    {"leading_hex_lower_case", [] { return std::to_string(LeadingHexValue("ff")); }, "255"},
    {"digit_lower", [] { return std::to_string(HexDigitValue('f')); }, "15"},
    {"digit_upper", [] { return std::to_string(HexDigitValue('A')); }, "10"},
    {"digit_none", [] { return std::to_string(HexDigitValue('G')); }, "-1"},
    {"parse_hex_either_case", [] { return Value(ParseHexDigits("aB", 0xFF)); }, "171"},
    {"parse_hex_at_limit", [] { return Value(ParseHexDigits("FFFF", 0xFFFF)); }, "65535"},
    {"parse_hex_over_limit", [] { return Value(ParseHexDigits("100", 0xFF)); }, "none"},
    {"parse_hex_leading_zeros", [] { return Value(ParseHexDigits("000000FF", 0xFF)); }, "255"},
    {"parse_hex_past_32_bits", [] { return Value(ParseHexDigits("100000000", 0xFFFFFFFF)); },
     "none"},
    {"parse_hex_empty", [] { return Value(ParseHexDigits("", 0xFF)); }, "none"},
    {"parse_hex_blank", [] { return Value(ParseHexDigits(" 1", 0xFF)); }, "none"},
    {"parse_hex_prefix", [] { return Value(ParseHexDigits("0x1", 0xFF)); }, "none"},
    {"parse_hex_sign", [] { return Value(ParseHexDigits("+1", 0xFF)); }, "none"},
    {"upper_case_ascii", [] { return UpperCase("mvi a,0ffh ; z"); }, "MVI A,0FFH ; Z"},
    {"upper_case_keeps_other_bytes", [] { return UpperCase("caf\xe9\x80"); }, "CAF\xe9\x80"},
    {"line_ends_lf", [] { return NormalizeLineEnds("A\nB\n"); }, "A\r\nB\r\n"},
    {"line_ends_cr", [] { return NormalizeLineEnds("A\rB"); }, "A\r\nB"},
    {"line_ends_crlf_kept", [] { return NormalizeLineEnds("A\r\nB\r\n"); }, "A\r\nB\r\n"},
    {"line_ends_lf_cr_is_two", [] { return NormalizeLineEnds("A\n\rB"); }, "A\r\n\r\nB"},
    {"line_ends_cr_at_end", [] { return NormalizeLineEnds("A\r"); }, "A\r\n"},
};

// The fixture adds nothing of its own and only makes GetParam available to the test body.
class HexTextTest : public ::testing::TestWithParam<HexCase> {};

// EXPECT_EQ compares the std::string result with the const char* expectation by content, so an
// empty result passes only against an empty literal.
TEST_P(HexTextTest, GivesExpectedText) { EXPECT_EQ(GetParam().actual(), GetParam().expected); }

// gtest requires unique names made of letters, digits and underscores, and every name in kCases
// keeps to those characters.
INSTANTIATE_TEST_SUITE_P(Helpers, HexTextTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane
