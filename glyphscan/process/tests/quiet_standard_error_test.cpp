#include "glyphscan/process/quiet_standard_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>

namespace glyphscan {
namespace {

// The file standard error points at.
std::pair<dev_t, ino_t> standardErrorFile() {
    struct stat status {};
    EXPECT_EQ(::fstat(STDERR_FILENO, &status), 0);
    return {status.st_dev, status.st_rdev == 0 ? status.st_ino : status.st_rdev};
}

std::pair<dev_t, ino_t> nullDevice() {
    struct stat status {};
    EXPECT_EQ(::stat("/dev/null", &status), 0);
    return {status.st_dev, status.st_rdev == 0 ? status.st_ino : status.st_rdev};
}

// Stages side by side open and end their quiet spans in any order, as threads do: standard error
// stays quiet while any span is open and points back at its own file when the last one ends.
TEST(QuietStandardError, PointsBackWhenTheLastOfOverlappingSpansEnds) {
    // Standard error is a file of the test's own for the test, whatever the runner gave it.
    char path[] = "/tmp/glyphscan-quiet-XXXXXX";
    const int file = ::mkstemp(path);
    ASSERT_GE(file, 0);
    const int original = ::dup(STDERR_FILENO);
    ASSERT_GE(original, 0);
    ASSERT_EQ(::dup2(file, STDERR_FILENO), STDERR_FILENO);
    const auto own = standardErrorFile();

    std::optional<QuietStandardError> first;
    std::optional<QuietStandardError> second;
    first.emplace();
    second.emplace();
    EXPECT_EQ(standardErrorFile(), nullDevice());
    first.reset();  // the first to open ends first
    const auto whileSecondOpen = standardErrorFile();
    second.reset();
    const auto afterBoth = standardErrorFile();
    {
        const QuietStandardError nested;
        const QuietStandardError inner;
    }
    const auto afterNested = standardErrorFile();

    ::dup2(original, STDERR_FILENO);
    ::close(original);
    ::close(file);
    ::unlink(path);
    EXPECT_EQ(whileSecondOpen, nullDevice());
    EXPECT_EQ(afterBoth, own);
    EXPECT_EQ(afterNested, own);
}

}  // namespace
}  // namespace glyphscan
