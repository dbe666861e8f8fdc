#include "pixfetch/platform/gio_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pixfetch/platform/file_descriptor.h"

namespace pixfetch {

std::optional<std::vector<std::uint8_t>> GioFileReader::readWholeFile(const std::string& path) {
    // A FIFO in the list would block the run for good, and a device would be read without end.
    struct stat status {};
    FileDescriptor file = openRegularFile(path, &status);
    if (!file) return std::nullopt;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    std::uint8_t chunk[1 << 16];
    while (true) {
        ssize_t count = ::read(file.get(), chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return std::nullopt;
        if (count == 0) return bytes;
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
}

}  // namespace pixfetch
