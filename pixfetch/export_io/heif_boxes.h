#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Reading the item boxes of a HEIF file (ISO BMFF boxes, the `meta` box's items and their
// properties, references and data) without libheif. Every reader returns nothing when the bytes
// it needs run past their box.
namespace pixfetch::heifbox {

struct Box {
    std::uint32_t type = 0;
    std::span<const std::uint8_t> payload;
    std::span<const std::uint8_t> whole;  // header and payload, as stored
};

constexpr std::uint32_t fourcc(const char (&name)[5]) {
    return (std::uint32_t{static_cast<std::uint8_t>(name[0])} << 24) |
           (std::uint32_t{static_cast<std::uint8_t>(name[1])} << 16) |
           (std::uint32_t{static_cast<std::uint8_t>(name[2])} << 8) |
           std::uint32_t{static_cast<std::uint8_t>(name[3])};
}

std::optional<std::uint64_t> bigEndian(std::span<const std::uint8_t> bytes, std::size_t at,
                                       std::size_t size);

// The first box of the type among the boxes laid one after another in `bytes`.
std::optional<Box> child(std::span<const std::uint8_t> bytes, std::uint32_t type);

// A full box's payload after its version and flags.
std::optional<std::span<const std::uint8_t>> fullBoxBody(const Box& box, int& version);

// The primary item of a file: the payload of its `meta` box, the item's id and its type.
struct PrimaryItem {
    std::span<const std::uint8_t> meta;
    std::uint32_t id = 0;
    std::uint32_t type = 0;
};

std::optional<PrimaryItem> primary(std::span<const std::uint8_t> file);

std::optional<std::uint32_t> itemType(std::span<const std::uint8_t> meta, std::uint32_t item);

// The items `item` refers to by references of the type, in their order.
std::vector<std::uint32_t> references(std::span<const std::uint8_t> meta, std::uint32_t item,
                                      std::uint32_t type);

// The items that refer to `target` by a reference of the type.
std::vector<std::uint32_t> referencesTo(std::span<const std::uint8_t> meta, std::uint32_t target,
                                        std::uint32_t type);

// The properties associated with the item, in the order of its ipma entry (the order libheif
// applies transformations in), with whether each is marked essential.
struct ItemProperty {
    Box box;
    bool essential = false;
};

std::optional<std::vector<ItemProperty>> itemProperties(std::span<const std::uint8_t> meta,
                                                        std::uint32_t item);

// The item's first property of the type.
std::optional<Box> itemProperty(std::span<const std::uint8_t> meta, std::uint32_t item,
                                std::uint32_t type);

// The item's data by its iloc entry, from the file (construction 0) or from idat (1).
std::optional<std::vector<std::uint8_t>> itemData(std::span<const std::uint8_t> file,
                                                  std::span<const std::uint8_t> meta,
                                                  std::uint32_t item);

// The NAL units of an hvcC, each behind its length in four bytes, as libheif passes them on.
std::optional<std::vector<std::uint8_t>> configurationUnits(std::span<const std::uint8_t> hvcc);

}  // namespace pixfetch::heifbox
