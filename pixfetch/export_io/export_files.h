#pragma once

#include "pixfetch/export/export_file_system.h"

namespace pixfetch {

// ExportFileSystem over POSIX calls. The per-user temporary directory is $TMPDIR when it is
// an absolute path, else /tmp.
class PosixExportFileSystem final : public ExportFileSystem {
  public:
    std::string temporaryDirectory() override;
    std::array<std::uint8_t, 16> randomBytes() override;
    std::optional<FileSystemError> createPrivateDirectory(const std::string& path) override;
    WriteOutcome writeFileAtomically(const std::string& path,
                                     std::span<const std::uint8_t> bytes) override;
    void removeDirectoryTree(const std::string& path) override;
};

}  // namespace pixfetch
