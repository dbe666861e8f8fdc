#include "common/bounded_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

#include "common/picture_bounds.h"

namespace lumetra {

FileReadOutcome readBoundedFile(const FileDescriptor& file, const struct stat& status) {
    if (!S_ISREG(status.st_mode)) return FileReadFailure::notRegularFile;
    if (status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) > kMostPictureFileBytes) {
        return FileReadFailure::tooLarge;
    }
    try {
        // Sized once from the descriptor's own size and read into directly: one copy in memory.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
        std::size_t filled = 0;
        while (filled < bytes.size()) {
            ssize_t count = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) return FileReadFailure::unreadable;
            if (count == 0) {
                bytes.resize(filled);
                return bytes;
            }
            filled += static_cast<std::size_t>(count);
        }
        // Anything after the stated size means the file grows while it is read, or it states
        // no size at all (as files under /proc do).
        std::uint8_t chunk[1 << 16];
        while (true) {
            ssize_t count = ::read(file.get(), chunk, sizeof chunk);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) return FileReadFailure::unreadable;
            if (count == 0) return bytes;
            if (bytes.size() + static_cast<std::size_t>(count) > kMostPictureFileBytes) {
                return FileReadFailure::tooLarge;
            }
            bytes.insert(bytes.end(), chunk, chunk + count);
        }
    } catch (const std::bad_alloc&) {
        return FileReadFailure::outOfMemory;
    } catch (const std::length_error&) {
        return FileReadFailure::outOfMemory;
    }
}

FileReadOutcome readBoundedFile(const std::string& path) {
    // A FIFO in the list would block the run for good, and a device would be read without end.
    struct stat status {};
    FileDescriptor file = openRegularFile(path, &status);
    if (!file) return FileReadFailure::notRegularFile;
    return readBoundedFile(file, status);
}

}  // namespace lumetra
