#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "common/file_descriptor.h"

namespace lumetra {

enum class FileReadFailure { notRegularFile, tooLarge, unreadable, outOfMemory };

using FileReadOutcome = std::variant<std::vector<std::uint8_t>, FileReadFailure>;

// Reads the whole of `file`, a regular file whose size `status` reports, into one buffer: a
// file over kMostPictureFileBytes is refused before anything is read, and one that grows past
// it while it is read is refused too. Never throws; no memory is a failure like another.
FileReadOutcome readBoundedFile(const FileDescriptor& file, const struct stat& status);

// Opens `path` as a regular file without blocking (see openRegularFile) and reads it once,
// from that descriptor.
FileReadOutcome readBoundedFile(const std::string& path);

}  // namespace lumetra
