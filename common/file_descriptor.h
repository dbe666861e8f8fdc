#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace lumetra {

// Owns one POSIX file descriptor and closes it when it goes out of scope.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(other.descriptor_) {
        other.descriptor_ = -1;
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            close();
            descriptor_ = other.descriptor_;
            other.descriptor_ = -1;
        }
        return *this;
    }
    ~FileDescriptor() { close(); }

    int get() const { return descriptor_; }
    explicit operator bool() const { return descriptor_ >= 0; }

    // Closes now and tells whether the close itself succeeded (a late write error shows here).
    bool close() {
        if (descriptor_ < 0) return true;
        int descriptor = descriptor_;
        descriptor_ = -1;
        return ::close(descriptor) == 0;
    }

  private:
    int descriptor_ = -1;
};

// Opens `path` for reading only when it names a regular file. It is opened without waiting and
// checked on the open descriptor, so a FIFO (which would block for a writer) or a device such
// as /dev/zero (which would be read without end) is refused without blocking.
inline FileDescriptor openRegularFile(const std::string& path, struct stat* status = nullptr) {
    // A NUL would cut the path short and name another file.
    if (path.find('\0') != std::string::npos) return {};
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file) return {};
    struct stat found {};
    if (::fstat(file.get(), &found) != 0 || !S_ISREG(found.st_mode)) return {};
    if (status != nullptr) *status = found;
    return file;
}

}  // namespace lumetra
