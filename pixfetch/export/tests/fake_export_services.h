#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "pixfetch/export/export_file_system.h"
#include "pixfetch/export/export_interruption.h"
#include "pixfetch/export/picture_codec.h"
#include "pixfetch/export_io/export_files.h"

namespace pixfetch::fakes {

// What the fake codec does with a source, keyed by the source's bytes taken as text.
struct FakePictureBehaviour {
    // A constructor rather than an aggregate: GCC 12 at -O3 reports a false
    // maybe-uninitialized on the clean-up path of tables of braced aggregates holding these.
    FakePictureBehaviour(std::int64_t width, std::int64_t height,
                         std::optional<std::size_t> pngSize,
                         std::vector<std::pair<int, std::size_t>> jpegSizeByQuality,
                         WorkingBytes workingBytes = {1, 1},
                         std::chrono::milliseconds pngTime = std::chrono::milliseconds(0))
        : width(width),
          height(height),
          pngSize(pngSize),
          jpegSizeByQuality(std::move(jpegSizeByQuality)),
          workingBytes(workingBytes),
          pngTime(pngTime) {}

    FakePictureBehaviour() = default;

    std::int64_t width = 10;
    std::int64_t height = 10;
    std::optional<std::size_t> pngSize;  // nothing: the PNG encode fails
    std::vector<std::pair<int, std::size_t>>
        jpegSizeByQuality;                 // a missing quality: that encode fails
    WorkingBytes workingBytes{1, 1};       // what the header promises
    std::chrono::milliseconds pngTime{0};  // how long the PNG attempt takes
    std::function<void()> whilePng{};      // run during the PNG attempt
};

// Scales nothing; hands back encodings of chosen lengths, so the byte ceiling and the
// quality ladder can be driven exactly. Safe to call from several threads; what it records is
// read once the export has returned.
class FakeCodec final : public PictureCodec {
  public:
    void define(const std::string& key, FakePictureBehaviour behaviour) {
        behaviours_[key] = std::move(behaviour);
    }

    WorkingBytes workingBytes(std::span<const std::uint8_t> data, int longestSide) override;
    ThreadNeed encodingThreads() const override { return encodingNeed; }
    void setThreadsPerPicture(CodecThreads threads) override { threadsPerPicture = threads; }
    using PictureCodec::scale;
    std::unique_ptr<ScaledPicture> scale(std::span<const std::uint8_t> data, int longestSide,
                                         ThreadAllowance& threads) override;

    // Called by each picture when it is released.
    void pictureReleased(const std::string& key, const WorkingBytes& workingBytes);

    std::vector<std::string> probedKeys;                      // every header read, in order
    std::vector<std::string> scaledKeys;                      // every source decoded, in order
    const ExportInterruption* watchedInterruption = nullptr;  // when set: counts the next line
    int scaledWhileInterrupted = 0;      // sources decoded once the interruption was requested
    std::vector<std::string> encodings;  // "png" or "jpeg<Q>", in order of completion
    CodecThreads threadsPerPicture{0, 0};
    ThreadNeed encodingNeed{};                   // what each encoding says it runs on
    int mostPicturesAtOnce = 0;                  // scaled pictures alive at the same time, at most
    std::size_t mostDecodingBytesAtOnce = 0;     // their promised decoding bytes, at most
    std::map<std::string, int> mostAliveBeside;  // per key: other pictures alive with it, at most
    std::mutex mutex;                            // guards everything above while the export runs

  private:
    std::map<std::string, FakePictureBehaviour> behaviours_;
    std::multiset<std::string> alive_;
    std::size_t decodingBytesAlive_ = 0;
};

// The real file system, rooted in a chosen temporary directory, with writes that can be
// made to fail.
class ScopedFileSystem final : public ExportFileSystem {
  public:
    enum class Writes { succeed, fail };

    ScopedFileSystem(std::string temporaryDirectory, Writes writes)
        : temporaryDirectory_(std::move(temporaryDirectory)), writes_(writes) {}

    std::string temporaryDirectory() override { return temporaryDirectory_; }
    std::array<std::uint8_t, 16> randomBytes() override { return real_.randomBytes(); }
    std::optional<FileSystemError> createPrivateDirectory(const std::string& path) override {
        createdDirectories.push_back(path);
        return real_.createPrivateDirectory(path);
    }
    WriteOutcome writeFileAtomically(const std::string& path,
                                     std::span<const std::uint8_t> bytes) override {
        if (writes_ == Writes::fail) return WriteOutcome::failed;
        return real_.writeFileAtomically(path, bytes);
    }
    void removeDirectoryTree(const std::string& path) override { real_.removeDirectoryTree(path); }

    std::vector<std::string> createdDirectories;

  private:
    PosixExportFileSystem real_;
    std::string temporaryDirectory_;
    Writes writes_;
};

std::vector<std::uint8_t> bytesOf(const std::string& text);

// The whole file at `path`; empty when it cannot be read.
std::vector<std::uint8_t> fileBytes(const std::string& path);

}  // namespace pixfetch::fakes
