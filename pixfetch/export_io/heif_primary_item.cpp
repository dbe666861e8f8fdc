#include "pixfetch/export_io/heif_primary_item.h"

#include <optional>

namespace pixfetch {
namespace {

struct Box {
    std::uint32_t type = 0;
    std::span<const std::uint8_t> payload;
};

constexpr std::uint32_t fourcc(const char (&name)[5]) {
    return (std::uint32_t{static_cast<std::uint8_t>(name[0])} << 24) |
           (std::uint32_t{static_cast<std::uint8_t>(name[1])} << 16) |
           (std::uint32_t{static_cast<std::uint8_t>(name[2])} << 8) |
           std::uint32_t{static_cast<std::uint8_t>(name[3])};
}

std::optional<std::uint64_t> bigEndian(std::span<const std::uint8_t> bytes, std::size_t at,
                                       std::size_t size) {
    if (at > bytes.size() || size > bytes.size() - at) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t index = 0; index < size; ++index) value = (value << 8) | bytes[at + index];
    return value;
}

// The boxes laid one after another in `bytes`, up to the first that runs past the end.
template <typename Visit>
void forEachBox(std::span<const std::uint8_t> bytes, Visit visit) {
    std::size_t at = 0;
    while (at + 8 <= bytes.size()) {
        std::uint64_t size = *bigEndian(bytes, at, 4);
        const auto type = static_cast<std::uint32_t>(*bigEndian(bytes, at + 4, 4));
        std::size_t header = 8;
        if (size == 1) {
            const std::optional<std::uint64_t> large = bigEndian(bytes, at + 8, 8);
            if (!large) return;
            size = *large;
            header = 16;
        } else if (size == 0) {
            size = bytes.size() - at;
        }
        if (size < header || size > bytes.size() - at) return;
        if (!visit(
                Box{type, bytes.subspan(at + header, static_cast<std::size_t>(size) - header)})) {
            return;
        }
        at += static_cast<std::size_t>(size);
    }
}

std::optional<Box> child(std::span<const std::uint8_t> bytes, std::uint32_t type) {
    std::optional<Box> found;
    forEachBox(bytes, [&](const Box& box) {
        if (box.type == type) found = box;
        return !found;
    });
    return found;
}

// A full box's payload after its version and flags.
std::optional<std::span<const std::uint8_t>> fullBoxBody(const Box& box, int& version) {
    if (box.payload.size() < 4) return std::nullopt;
    version = box.payload[0];
    return box.payload.subspan(4);
}

std::optional<std::uint32_t> primaryItem(std::span<const std::uint8_t> meta) {
    const std::optional<Box> pitm = child(meta, fourcc("pitm"));
    int version = 0;
    if (!pitm) return std::nullopt;
    const auto body = fullBoxBody(*pitm, version);
    if (!body) return std::nullopt;
    const std::optional<std::uint64_t> id = bigEndian(*body, 0, version == 0 ? 2 : 4);
    return id ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*id)) : std::nullopt;
}

std::optional<std::uint32_t> itemType(std::span<const std::uint8_t> meta, std::uint32_t item) {
    const std::optional<Box> iinf = child(meta, fourcc("iinf"));
    int version = 0;
    if (!iinf) return std::nullopt;
    const auto body = fullBoxBody(*iinf, version);
    if (!body) return std::nullopt;
    const std::size_t countBytes = version == 0 ? 2 : 4;
    if (body->size() < countBytes) return std::nullopt;
    std::optional<std::uint32_t> found;
    forEachBox(body->subspan(countBytes), [&](const Box& infe) {
        int infeVersion = 0;
        const auto entry = fullBoxBody(infe, infeVersion);
        if (infe.type != fourcc("infe") || !entry || infeVersion < 2) return true;
        const std::size_t idBytes = infeVersion == 2 ? 2 : 4;
        const std::optional<std::uint64_t> id = bigEndian(*entry, 0, idBytes);
        const std::optional<std::uint64_t> type = bigEndian(*entry, idBytes + 2, 4);
        if (id && type && *id == item) found = static_cast<std::uint32_t>(*type);
        return !found;
    });
    return found;
}

}  // namespace

HeifPrimaryKind heifPrimaryKind(std::span<const std::uint8_t> file) {
    const std::optional<Box> meta = child(file, fourcc("meta"));
    int version = 0;
    if (!meta) return HeifPrimaryKind::unknown;
    const auto body = fullBoxBody(*meta, version);
    if (!body) return HeifPrimaryKind::unknown;
    const std::optional<std::uint32_t> primary = primaryItem(*body);
    if (!primary) return HeifPrimaryKind::unknown;
    const std::optional<std::uint32_t> type = itemType(*body, *primary);
    if (!type) return HeifPrimaryKind::unknown;
    return *type == fourcc("grid") ? HeifPrimaryKind::grid : HeifPrimaryKind::coded;
}

}  // namespace pixfetch
