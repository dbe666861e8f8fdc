#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pixfetch {

// The last path component of `suggestedName` without its last extension; a leading dot is
// not an extension. Empty when nothing is left.
std::string stemOfSuggestedName(std::string_view suggestedName);

// The display name: the stem (or "Photo <position>" when it is empty), a dot, and the
// extension of the written format.
std::string exportedFileName(std::string_view suggestedName, int position,
                             std::string_view mimeType);

// The name on disk: "<position>-<fileName>".
std::string onDiskName(int position, std::string_view fileName);

// A version 4 UUID in upper case, 8-4-4-4-12, from 16 random bytes.
std::string uuidText(std::array<std::uint8_t, 16> randomBytes);

}  // namespace pixfetch
