#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pixfetch/session/session_services.h"

namespace pixfetch {

// The scripted file list's reader: plain POSIX calls, no GIO, within the shared file bound.
class RegularFileReader final : public FileReader {
  public:
    std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path) override;
};

}  // namespace pixfetch
