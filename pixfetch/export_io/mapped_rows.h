#pragma once

#include <cstddef>
#include <cstdint>

namespace pixfetch {

// Bytes in a mapping of their own (anonymous memory), whose pages can be given back to the
// system while the rest is still in use: a large picture read once from top to bottom shrinks
// as it is read. Unmapped when it goes out of scope.
class MappedRows {
  public:
    MappedRows() = default;
    explicit MappedRows(std::size_t size);  // empty when the mapping fails
    MappedRows(MappedRows&& other) noexcept;
    MappedRows& operator=(MappedRows&& other) noexcept;
    MappedRows(const MappedRows&) = delete;
    MappedRows& operator=(const MappedRows&) = delete;
    ~MappedRows();

    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    explicit operator bool() const { return data_ != nullptr; }

    // The whole pages between the offsets go back to the system; they read as zeros after.
    void release(std::size_t begin, std::size_t end);

  private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace pixfetch
