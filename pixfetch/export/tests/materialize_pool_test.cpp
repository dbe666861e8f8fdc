#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "pixfetch/export/materialize.h"
#include "pixfetch/export/tests/fake_export_services.h"
#include "tests/support/temporary_directory.h"

namespace {

using namespace pixfetch;
using namespace std::chrono_literals;
using fakes::FakeCodec;
using fakes::FakePictureBehaviour;
using fakes::ScopedFileSystem;
using lumetra::testing::TemporaryDirectory;

PictureSource source(const std::string& key, const std::string& name) {
    return PictureSource{fakes::bytesOf(key), name};
}

// What a run left: the document with paths relative to its directory, and every file's bytes.
struct Outcome {
    PickerResult result;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    bool operator==(const Outcome&) const = default;
};

Outcome outcomeOf(PickerResult result, const std::string& directory) {
    Outcome outcome;
    if (std::filesystem::exists(directory)) {
        for (const auto& name : lumetra::testing::entriesBelow(directory)) {
            outcome.files.emplace_back(name, fakes::fileBytes(directory + "/" + name));
        }
    }
    for (auto& picture : result.pictures) {
        picture.path = std::filesystem::path(picture.path).filename().string();
    }
    outcome.result = std::move(result);
    return outcome;
}

// An interruption that a test, or the fake codec in the middle of a picture, switches on.
class SwitchedInterruption final : public ExportInterruption {
  public:
    bool requested() const noexcept override { return on; }
    std::atomic<bool> on{false};
};

class PixfetchMaterializePool : public ::testing::Test {
  protected:
    Outcome run(const std::vector<PictureSource>& sources, MachineResources machine) {
        ScopedFileSystem fileSystem(temporary.path().string(), ScopedFileSystem::Writes::succeed);
        PickerResult result =
            materialize(sources, ExportServices{codec, fileSystem, machine, interruption});
        return outcomeOf(std::move(result), fileSystem.createdDirectories.at(0));
    }

    TemporaryDirectory temporary;
    FakeCodec codec;
    SwitchedInterruption interruption;
};

// Early pictures take longest, so a pool that reported pictures as they finished would list
// them out of order.
TEST_F(PixfetchMaterializePool, ManyWorkersGiveTheSequentialFilesAndDocument) {
    codec.define("slow png", FakePictureBehaviour{100, 80, 1000, {}, {1, 1}, 60ms});
    codec.define("photo", FakePictureBehaviour{4096, 3072, 12'000'001, {{92, 3000}}, {1, 1}, 30ms});
    codec.define("dense photo",
                 FakePictureBehaviour{4096, 3072, std::nullopt, {{82, 2500}}, {1, 1}, 10ms});
    codec.define("quick png", FakePictureBehaviour{20, 10, 300, {}});
    const std::vector<PictureSource> sources{source("slow png", "Screen.png"),
                                             source("photo", "IMG_1.HEIC"),
                                             source("not a picture", "notes.txt"),
                                             source("dense photo", "IMG_2.HEIC"),
                                             source("quick png", ""),
                                             source("photo", "IMG_1.HEIC")};

    Outcome sequential = run(sources, MachineResources{1, 1u << 30});
    Outcome concurrent = run(sources, MachineResources{8, 1u << 30});

    ASSERT_TRUE(sequential.result.ok);
    EXPECT_EQ(sequential.files.size(), 5u);
    EXPECT_EQ(concurrent, sequential);
    EXPECT_GT(codec.mostPicturesAtOnce, 1) << "the pictures were never converted side by side";

    // Encodings of three threads each: on six cores the allowance holds one at a time beside the
    // two workers, so a worker's encoding waits for the other's, and the result is the same.
    codec.encodingNeed = {3, 0};
    EXPECT_EQ(run(sources, MachineResources{6, 1u << 30}), sequential);
    EXPECT_EQ(run(sources, MachineResources{1, 1u << 30}), sequential);
}

TEST_F(PixfetchMaterializePool, NothingConvertibleRemovesTheDirectoryWithManyWorkers) {
    codec.define("never fits", FakePictureBehaviour{10, 10, std::nullopt, {}});
    const std::vector<PictureSource> sources{source("never fits", "a"), source("garbage", "b"),
                                             source("never fits", "c")};

    Outcome concurrent = run(sources, MachineResources{8, 1u << 30});

    EXPECT_FALSE(concurrent.result.ok);
    EXPECT_EQ(concurrent.result.message, nothingExportedMessage);
    EXPECT_TRUE(concurrent.files.empty());
    EXPECT_TRUE(temporary.entries().empty());
}

TEST_F(PixfetchMaterializePool, PicturesInFlightStayWithinTheBudgetBesideTheSources) {
    // Six pictures of 100 bytes while decoding and encoding; 250 bytes are left beside the
    // sources, so two fit at a time.
    codec.define("p", FakePictureBehaviour{10, 10, 5, {}, {100, 100}, 20ms});
    std::vector<PictureSource> sources(6, source("p", "p"));
    const std::size_t sourceBytes = 6;

    Outcome outcome = run(sources, MachineResources{8, sourceBytes + 250});

    EXPECT_EQ(outcome.result.pictures.size(), 6u);
    EXPECT_LE(codec.mostPicturesAtOnce, 2);
    EXPECT_LE(codec.mostDecodingBytesAtOnce, 250u);
}

TEST_F(PixfetchMaterializePool, PictureLargerThanTheBudgetRunsAlone) {
    codec.define("small", FakePictureBehaviour{10, 10, 5, {}, {100, 100}, 10ms});
    codec.define("huge", FakePictureBehaviour{10, 10, 5, {}, {10'000, 10'000}, 10ms});
    const std::vector<PictureSource> sources{source("small", "1"), source("small", "2"),
                                             source("huge", "3"),  source("small", "4"),
                                             source("small", "5"), source("small", "6")};

    Outcome outcome = run(sources, MachineResources{8, 1'000});

    EXPECT_EQ(outcome.result.pictures.size(), 6u);
    EXPECT_EQ(codec.mostAliveBeside.at("huge"), 0);
}

// A picture is let in with its decoding bytes and keeps only its encoding bytes once decoded,
// so the next one can start decoding while it is encoded: the first one's PNG attempt waits
// (up to 5 s) for the second to be decoded.
TEST_F(PixfetchMaterializePool, DecodedPictureMakesRoomForTheNext) {
    FakePictureBehaviour first{10, 10, 5, {}, {200, 50}};
    first.whilePng = [this] {
        for (int waited = 0; waited < 500; ++waited) {
            {
                std::lock_guard lock(codec.mutex);
                if (codec.scaledKeys.size() == 2) return;
            }
            std::this_thread::sleep_for(10ms);
        }
    };
    codec.define("first", first);
    codec.define("second", FakePictureBehaviour{10, 10, 5, {}, {200, 50}});
    const std::size_t sourceBytes = 11;

    Outcome outcome =
        run({source("first", "a"), source("second", "b")}, MachineResources{8, sourceBytes + 250});

    EXPECT_EQ(outcome.result.pictures.size(), 2u);
    EXPECT_EQ(codec.mostPicturesAtOnce, 2);
}

TEST_F(PixfetchMaterializePool, InterruptionBeforeTheStartConvertsNothing) {
    codec.define("png", FakePictureBehaviour{10, 10, 5, {}});
    interruption.on = true;

    Outcome outcome = run({source("png", "a"), source("png", "b")}, MachineResources{8, 1u << 30});

    EXPECT_FALSE(outcome.result.ok);
    EXPECT_EQ(outcome.result.message, nothingExportedMessage);
    EXPECT_TRUE(codec.scaledKeys.empty());
    EXPECT_TRUE(temporary.entries().empty());
}

// The workers already busy finish their picture; no other is started, and what was written is
// removed with the directory.
TEST_F(PixfetchMaterializePool, InterruptionDuringAPictureStartsNoOtherAndRemovesTheDirectory) {
    FakePictureBehaviour interrupter{10, 10, 5, {}, {1, 1}, 20ms};
    interrupter.whilePng = [this] { interruption.on = true; };
    codec.define("interrupter", interrupter);
    codec.define("png", FakePictureBehaviour{10, 10, 5, {}});
    std::vector<PictureSource> sources{source("png", "first"), source("interrupter", "second")};
    for (int index = 0; index < 10; ++index) sources.push_back(source("png", "later"));

    codec.watchedInterruption = &interruption;

    Outcome outcome = run(sources, MachineResources{2, 1u << 30});

    EXPECT_FALSE(outcome.result.ok);
    EXPECT_EQ(outcome.result.message, nothingExportedMessage);
    EXPECT_TRUE(temporary.entries().empty());
    // How far the other worker got before the switch depends on scheduling; once it is on, only
    // a picture that worker had already admitted may still be decoded.
    EXPECT_LE(codec.scaledWhileInterrupted, 1);
}

TEST_F(PixfetchMaterializePool, OnlyTheFirstTwelveHeadersAreRead) {
    codec.define("png", FakePictureBehaviour{10, 10, 5, {}});
    std::vector<PictureSource> sources(12, source("png", "p"));
    sources.push_back(source("thirteenth", "q"));

    run(sources, MachineResources{8, 1u << 30});

    EXPECT_EQ(codec.probedKeys.size(), 12u);
    EXPECT_EQ(std::count(codec.probedKeys.begin(), codec.probedKeys.end(), "thirteenth"), 0);
}

}  // namespace
