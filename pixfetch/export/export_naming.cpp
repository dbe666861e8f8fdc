#include "pixfetch/export/export_naming.h"

namespace pixfetch {

std::string stemOfSuggestedName(std::string_view suggestedName) {
    auto end = suggestedName.find_last_not_of('/');
    if (end == std::string_view::npos) return {};
    std::string_view component = suggestedName.substr(0, end + 1);
    auto slash = component.rfind('/');
    if (slash != std::string_view::npos) component.remove_prefix(slash + 1);
    auto dot = component.rfind('.');
    if (dot != std::string_view::npos && dot != 0) component = component.substr(0, dot);
    return std::string(component);
}

std::string exportedFileName(std::string_view suggestedName, int position,
                             std::string_view mimeType) {
    std::string stem = stemOfSuggestedName(suggestedName);
    if (stem.empty()) stem = "Photo " + std::to_string(position);
    return stem + (mimeType == "image/jpeg" ? ".jpg" : ".png");
}

std::string onDiskName(int position, std::string_view fileName) {
    return std::to_string(position) + "-" + std::string(fileName);
}

std::string uuidText(std::array<std::uint8_t, 16> randomBytes) {
    randomBytes[6] = static_cast<std::uint8_t>((randomBytes[6] & 0x0F) | 0x40);  // version 4
    randomBytes[8] = static_cast<std::uint8_t>((randomBytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t index = 0; index < randomBytes.size(); ++index) {
        if (index == 4 || index == 6 || index == 8 || index == 10) text += '-';
        text += digits[randomBytes[index] >> 4];
        text += digits[randomBytes[index] & 0x0F];
    }
    return text;
}

}  // namespace pixfetch
