#include "common/bounded_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "common/picture_bounds.h"
#include "tests/support/temporary_directory.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

struct RefusedCase {
    const char* name;
    // Makes the file in the directory and gives the path to read.
    std::function<std::string(const fs::path&)> make;
    FileReadFailure failure;
};

void PrintTo(const RefusedCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

class BoundedFileRefuses : public ::testing::TestWithParam<RefusedCase> {};

// Each is refused without blocking and without reading more than the bound.
TEST_P(BoundedFileRefuses, WhatIsNotABoundedRegularFile) {
    testing::TemporaryDirectory directory;
    const std::string path = GetParam().make(directory.path());
    const FileReadOutcome outcome = readBoundedFile(path);
    ASSERT_TRUE(std::holds_alternative<FileReadFailure>(outcome));
    EXPECT_EQ(std::get<FileReadFailure>(outcome), GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BoundedFileRefuses,
    ::testing::Values(
        RefusedCase{"missing", [](const fs::path& at) { return (at / "missing").string(); },
                    FileReadFailure::notRegularFile},
        RefusedCase{"directory", [](const fs::path& at) { return at.string(); },
                    FileReadFailure::notRegularFile},
        // Opening a FIFO for reading would wait for a writer that never comes.
        RefusedCase{"fifo",
                    [](const fs::path& at) {
                        const fs::path fifo = at / "fifo";
                        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
                        return fifo.string();
                    },
                    FileReadFailure::notRegularFile},
        RefusedCase{"device", [](const fs::path&) { return std::string("/dev/zero"); },
                    FileReadFailure::notRegularFile},
        RefusedCase{"nul_in_the_path",
                    [](const fs::path& at) {
                        std::ofstream(at / "picture") << "bytes";
                        return (at / "picture").string() + std::string(1, '\0') + "x";
                    },
                    FileReadFailure::notRegularFile},
        // A sparse file one byte over the bound: refused from its size, none of it read.
        RefusedCase{"over_the_bound",
                    [](const fs::path& at) {
                        const fs::path sparse = at / "sparse";
                        std::ofstream(sparse).close();
                        fs::resize_file(sparse, kMostPictureFileBytes + 1);
                        return sparse.string();
                    },
                    FileReadFailure::tooLarge}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoundedFile, ReadsARegularFileWhole) {
    testing::TemporaryDirectory directory;
    const fs::path path = directory.path() / "picture";
    const std::vector<std::uint8_t> written(200'000, 7);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()),
               static_cast<std::streamsize>(written.size()));
    const FileReadOutcome outcome = readBoundedFile(path.string());
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(outcome));
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(outcome), written);
}

// Files under /proc state a size of 0 and hold more: they are read to their end all the same.
TEST(BoundedFile, ReadsPastAStatedSizeOfNothing) {
    const FileReadOutcome outcome = readBoundedFile("/proc/self/status");
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(outcome));
    EXPECT_FALSE(std::get<std::vector<std::uint8_t>>(outcome).empty());
}

}  // namespace
}  // namespace lumetra
