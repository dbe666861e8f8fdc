/*
 * Holds one private anonymous mapping, where a null pointer means empty, so moves and the
 * destructor know whether there is anything to unmap.
 */
#include "pixfetch/export_io/mapped_rows.h"

#include <sys/mman.h>
#include <unistd.h>

#include <utility>

namespace pixfetch {

MappedRows::MappedRows(std::size_t size) {
    if (size == 0) return;
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return;
    data_ = static_cast<std::uint8_t*>(mapped);
    size_ = size;
}

// Leaves the source null, so its destructor does not unmap the pages taken over.
MappedRows::MappedRows(MappedRows&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedRows& MappedRows::operator=(MappedRows&& other) noexcept {
    if (this != &other) {
        if (data_ != nullptr) munmap(data_, size_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedRows::~MappedRows() {
    if (data_ != nullptr) munmap(data_, size_);
}

void MappedRows::release(std::size_t begin, std::size_t end) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    if (end > size_) end = size_;
    // Rounds inward so that bytes outside the range survive: with 4096-byte pages, 100 to 9000
    // releases only 4096 to 8192. A page split between two calls is released by neither.
    begin = (begin + page - 1) / page * page;
    end = end / page * page;
    if (data_ == nullptr || begin >= end) return;
    madvise(data_ + begin, end - begin, MADV_DONTNEED);
}

}  // namespace pixfetch
