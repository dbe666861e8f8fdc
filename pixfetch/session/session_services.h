#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/picture_bounds.h"
#include "pixfetch/export/picture_source.h"
#include "pixfetch/result/picker_result.h"

namespace pixfetch {

// The process environment.
class Environment {
  public:
    virtual ~Environment() = default;
    virtual std::optional<std::string> value(const std::string& name) const = 0;
};

class FileReader {
  public:
    virtual ~FileReader() = default;
    // All bytes of the file (a relative path counts from the current directory), or nothing
    // when it is missing, unreadable, not a regular file, larger than
    // lumetra::kMostPictureFileBytes, or when memory for it cannot be had.
    virtual std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path) = 0;
};

// The main thread's event loop.
class MainThread {
  public:
    virtual ~MainThread() = default;
    // Runs `step` once on the main thread, no sooner than `delay` from now.
    virtual void runAfter(std::chrono::milliseconds delay, std::function<void()> step) = 0;
};

class Activation {
  public:
    virtual ~Activation() = default;
    virtual void bringToFront() = 0;
};

class Exporter {
  public:
    virtual ~Exporter() = default;
    virtual PickerResult materialize(const std::vector<PictureSource>& sources) = 0;
};

class ResultWriter {
  public:
    virtual ~ResultWriter() = default;
    // The real writer prints the document and ends the process; it does not return.
    virtual void write(PickerResult result) = 0;
};

// What a picker session needs of the platform and of the rest of the program. The services
// outlive the session.
struct SessionServices {
    FileReader& files;
    MainThread& mainThread;
    Activation& activation;
    Exporter& exporter;
    ResultWriter& resultWriter;
};

}  // namespace pixfetch
