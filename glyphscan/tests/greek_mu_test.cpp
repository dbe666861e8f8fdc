#include "glyphscan/recognition/greek_mu.h"

#include <gtest/gtest.h>

namespace glyphscan {
namespace {

TEST(GreekMu, TheMicroSignBesideAGreekLetterIsTheLetterMu) {
    const struct {
        const char* read;
        const char* mended;
    } cases[] = {
        {"του Οµήρου", "του Ομήρου"},  // inside a word
        {"µήλο", "μήλο"},              // the first letter
        {"Αγαπητέ φίλε µου, έλα", "Αγαπητέ φίλε μου, έλα"},
        {"πολύ µ", "πολύ µ"},            // alone, no Greek letter beside it
        {"ἀµφί", "ἀμφί"},                // beside a letter of Greek Extended
        {"5 µm, 20 µg", "5 µm, 20 µg"},  // a unit
        {"αµµα", "αμμα"},                // the second one has a Greek letter after it
        {"µ", "µ"},
        {"", ""},
        {"\xC2", "\xC2"},  // a cut character
        {"\xCE\xB1\xC2\xB5\xCE", "\xCE\xB1\xCE\xBC\xCE"},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(withGreekMu(example.read), example.mended) << example.read;
    }
}

}  // namespace
}  // namespace glyphscan
