#include "glyphscan/command/trimming.h"

#include <gtest/gtest.h>

namespace glyphscan {
namespace {

TEST(Trimming, RemovesWhitespaceAndLineBreaksAtBothEndsOnly) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"  two  inner  spaces \n", "two  inner  spaces"},
        {"line one\nline two\n", "line one\nline two"},
        {" \t\r\n\v\f", ""},
        {"\u00A0no-break\u00A0", "no-break"},
        {"\u3000ideographic\u2003em\u2009", "ideographic\u2003em"},
        {"\u2028separated\u2029\u0085", "separated"},
        {"\u1680ogham\u202F\u205F", "ogham"},
        // Not white space in Foundation's set: zero-width space and byte order mark stay.
        {"\u200Bzero\uFEFF", "\u200Bzero\uFEFF"},
        {"é ", "é"},
        {" 日本 ", "日本"},
        // Malformed bytes are not white space and stop the trimming.
        {" \xFF ", "\xFF"},
        {"\x80 ", "\x80"},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(trimWhitespaceAndNewlines(testCase.input), testCase.expected) << testCase.input;
    }
}

}  // namespace
}  // namespace glyphscan
