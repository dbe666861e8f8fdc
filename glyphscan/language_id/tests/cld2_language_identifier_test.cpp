/*
 * Checks identify on damaged but whole sentences, which must give the right code and count as
 * reliable, and on scraps with too little to go by, which must not.
 */
#include "glyphscan/language_id/cld2_language_identifier.h"

#include <gtest/gtest.h>

namespace glyphscan {
namespace {

// Readings as the English model gives them: accents lost, letters misread. The words still
// tell the language.
TEST(Cld2LanguageIdentifier, TellsTheLanguageOfAReadingWithoutItsAccents) {
    struct Case {
        const char* text;
        const char* code;
    };
    // The last two are the same words in traditional and simplified characters, so the code has to
    // tell the scripts apart as well as the language.
    const Case cases[] = {
        {"El nino anadio azucar al cafe", "es"},
        {"Le garcon achete un gateau tres sucre et ses soeurs preferent le the noir.", "fr"},
        {"Kucuk kedi bahcede guneslenivor, cocuklar agaclarin altinda oynuyor.", "tr"},
        {"Grosse Baume wachsen uber der Muhle, wahrend Jurgen fruh Brotchen holt.", "de"},
        {"The morning train leaves at seven and reaches the harbour by noon.", "en"},
        {"星期天早上天氣很好，我們帶著孩子", "zh-Hant"},
        {"星期天早上天气很好，我们带着孩子", "zh"},
    };
    Cld2LanguageIdentifier identifier;
    for (const Case& example : cases) {
        const auto identified = identifier.identify(example.text);
        ASSERT_TRUE(identified.has_value()) << example.text;
        EXPECT_EQ(identified->code, example.code) << example.text;
        EXPECT_TRUE(identified->reliable) << example.text;
    }
}

TEST(Cld2LanguageIdentifier, FiguresAndFragmentsAreNotReliable) {
    Cld2LanguageIdentifier identifier;
    for (const char* text : {"", "12.50 7/4 $3", "a I|'hdtel"}) {
        const auto identified = identifier.identify(text);
        // No answer and an unreliable answer both pass. The empty optional is tested first, so it
        // is not dereferenced.
        EXPECT_TRUE(!identified || !identified->reliable) << text;
    }
}

}  // namespace
}  // namespace glyphscan
