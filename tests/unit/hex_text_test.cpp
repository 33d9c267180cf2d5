// The hexadecimal text helpers: padding, cutting, the four-digit address test, trimming.
#include <gtest/gtest.h>

#include "model/hex_text.h"

namespace corvane {
namespace {

std::string Bool(bool value) { return value ? "true" : "false"; }

struct HexCase {
    const char* name;
    std::string (*actual)();
    const char* expected;
};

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
};

class HexTextTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexTextTest, GivesExpectedText) { EXPECT_EQ(GetParam().actual(), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Helpers, HexTextTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane
