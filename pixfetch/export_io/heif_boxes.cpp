/*
 * Finds the items of a HEIF file held in memory and reads their types, references, properties and
 * bytes. The lookups rest on a bounded box walk and a bounded integer read, so a missing or
 * cut-short structure mostly ends as nullopt or an empty list. primary comes first: the body of
 * the meta box it returns is what the other lookups take as their meta argument. Spans handed back
 * point into the caller's bytes, which must outlive them; itemData and configurationUnits return
 * copies.
 */
#include "pixfetch/export_io/heif_boxes.h"

namespace pixfetch::heifbox {
namespace {

// The boxes laid one after another in `bytes`, up to the first that runs past the end.
template <typename Visit>
void forEachBox(std::span<const std::uint8_t> bytes, Visit visit) {
    std::size_t at = 0;
    // Eight bytes left means both four-byte reads below succeed, so their results are dereferenced
    // unchecked.
    while (at + 8 <= bytes.size()) {
        std::uint64_t size = *bigEndian(bytes, at, 4);
        const auto type = static_cast<std::uint32_t>(*bigEndian(bytes, at + 4, 4));
        std::size_t header = 8;
        // Size 1 says the real size is in the eight bytes after the type, which pushes the payload
        // to byte 16.
        if (size == 1) {
            const std::optional<std::uint64_t> large = bigEndian(bytes, at + 8, 8);
            if (!large) return;
            size = *large;
            header = 16;
        } else if (size == 0) {
            // Size 0 stands for a box that runs to the end of the enclosing bytes, so it is the
            // last one visited.
            size = bytes.size() - at;
        }
        // A size smaller than its own header would break the subspan below, and one of 0 would
        // never advance. Comparing with the bytes left avoids a sum that could overflow.
        if (size < header || size > bytes.size() - at) return;
        const auto whole = bytes.subspan(at, static_cast<std::size_t>(size));
        if (!visit(Box{type, whole.subspan(header), whole})) return;
        at += static_cast<std::size_t>(size);
    }
}

std::optional<std::uint32_t> primaryItem(std::span<const std::uint8_t> meta) {
    const std::optional<Box> pitm = child(meta, fourcc("pitm"));
    int version = 0;
    if (!pitm) return std::nullopt;
    const auto body = fullBoxBody(*pitm, version);
    if (!body) return std::nullopt;
    // Item ids take two bytes in version 0 and four in later ones.
    const std::optional<std::uint64_t> id = bigEndian(*body, 0, version == 0 ? 2 : 4);
    return id ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*id)) : std::nullopt;
}

// Each reference box of iref (from, type, to...), until visit returns false.
template <typename Visit>
void forEachReference(std::span<const std::uint8_t> meta, Visit visit) {
    const std::optional<Box> iref = child(meta, fourcc("iref"));
    int version = 0;
    if (!iref) return;
    const auto body = fullBoxBody(*iref, version);
    if (!body) return;
    const std::size_t idBytes = version == 0 ? 2 : 4;
    forEachBox(*body, [&](const Box& reference) {
        const std::optional<std::uint64_t> from = bigEndian(reference.payload, 0, idBytes);
        const std::optional<std::uint64_t> count = bigEndian(reference.payload, idBytes, 2);
        // A box too short for its source id and count is skipped and the walk goes on, whereas a
        // target list cut short ends the whole walk.
        if (!from || !count) return true;
        std::vector<std::uint32_t> targets;
        for (std::uint64_t index = 0; index < *count; ++index) {
            // With two-byte ids the source is at 0, the count at 2 and the targets at 4, 6, 8 and
            // so on.
            const std::optional<std::uint64_t> to =
                bigEndian(reference.payload, idBytes + 2 + index * idBytes, idBytes);
            if (!to) return false;
            targets.push_back(static_cast<std::uint32_t>(*to));
        }
        return visit(reference.type, static_cast<std::uint32_t>(*from), targets);
    });
}

}  // namespace

std::optional<std::uint64_t> bigEndian(std::span<const std::uint8_t> bytes, std::size_t at,
                                       std::size_t size) {
    // The position is tested first so that the subtraction cannot wrap. A size of 0 reads as value
    // 0, which itemData needs for fields declared zero bytes wide.
    if (at > bytes.size() || size > bytes.size() - at) return std::nullopt;
    std::uint64_t value = 0;
    // The bytes 01 02 give (1 << 8) | 2 = 258.
    for (std::size_t index = 0; index < size; ++index) value = (value << 8) | bytes[at + index];
    return value;
}

// Looks only at the boxes directly in the given bytes, never inside them, and stops at the first
// of the type.
std::optional<Box> child(std::span<const std::uint8_t> bytes, std::uint32_t type) {
    std::optional<Box> found;
    forEachBox(bytes, [&](const Box& box) {
        if (box.type == type) found = box;
        return !found;
    });
    return found;
}

std::optional<std::span<const std::uint8_t>> fullBoxBody(const Box& box, int& version) {
    // On failure the version is left as it was, so callers test the body before they use it.
    if (box.payload.size() < 4) return std::nullopt;
    version = box.payload[0];
    // Drops the version byte and the three flag bytes; a caller that needs the flags has to read
    // the payload itself, as itemProperties does.
    return box.payload.subspan(4);
}

std::optional<PrimaryItem> primary(std::span<const std::uint8_t> file) {
    const std::optional<Box> meta = child(file, fourcc("meta"));
    int version = 0;
    if (!meta) return std::nullopt;
    const auto body = fullBoxBody(*meta, version);
    if (!body) return std::nullopt;
    const std::optional<std::uint32_t> id = primaryItem(*body);
    if (!id) return std::nullopt;
    const std::optional<std::uint32_t> type = itemType(*body, *id);
    if (!type) return std::nullopt;
    // The meta span stored here already lies past version and flags, so child can walk it from its
    // first byte.
    return PrimaryItem{*body, *id, *type};
}

std::optional<std::uint32_t> itemType(std::span<const std::uint8_t> meta, std::uint32_t item) {
    const std::optional<Box> iinf = child(meta, fourcc("iinf"));
    int version = 0;
    if (!iinf) return std::nullopt;
    const auto body = fullBoxBody(*iinf, version);
    if (!body) return std::nullopt;
    const std::size_t countBytes = version == 0 ? 2 : 4;
    // The entry count is stepped over but not used: the walk ends with the box or at the first
    // match.
    if (body->size() < countBytes) return std::nullopt;
    std::optional<std::uint32_t> found;
    forEachBox(body->subspan(countBytes), [&](const Box& infe) {
        int infeVersion = 0;
        const auto entry = fullBoxBody(infe, infeVersion);
        // Entries before version 2 are passed over, as they do not have the four-character type in
        // this place.
        if (infe.type != fourcc("infe") || !entry || infeVersion < 2) return true;
        const std::size_t idBytes = infeVersion == 2 ? 2 : 4;
        const std::optional<std::uint64_t> id = bigEndian(*entry, 0, idBytes);
        // Two bytes of protection index lie between id and type, so a version 2 entry has its type
        // at byte 4.
        const std::optional<std::uint64_t> type = bigEndian(*entry, idBytes + 2, 4);
        if (id && type && *id == item) found = static_cast<std::uint32_t>(*type);
        return !found;
    });
    return found;
}

std::vector<std::uint32_t> references(std::span<const std::uint8_t> meta, std::uint32_t item,
                                      std::uint32_t type) {
    std::vector<std::uint32_t> found;
    forEachReference(meta, [&](std::uint32_t kind, std::uint32_t from,
                               const std::vector<std::uint32_t>& targets) {
        if (kind != type || from != item) return true;
        // The first matching box settles the answer. An empty result can mean no such reference,
        // no iref box or a box with no targets.
        found = targets;
        return false;
    });
    return found;
}

std::vector<std::uint32_t> referencesTo(std::span<const std::uint8_t> meta, std::uint32_t target,
                                        std::uint32_t type) {
    std::vector<std::uint32_t> found;
    forEachReference(meta, [&](std::uint32_t kind, std::uint32_t from,
                               const std::vector<std::uint32_t>& targets) {
        if (kind != type) return true;
        for (std::uint32_t to : targets) {
            // A source that lists the target twice is added twice.
            if (to == target) found.push_back(from);
        }
        return true;
    });
    return found;
}

std::optional<std::vector<ItemProperty>> itemProperties(std::span<const std::uint8_t> meta,
                                                        std::uint32_t item) {
    const std::optional<Box> iprp = child(meta, fourcc("iprp"));
    if (!iprp) return std::nullopt;
    const std::optional<Box> ipco = child(iprp->payload, fourcc("ipco"));
    const std::optional<Box> ipma = child(iprp->payload, fourcc("ipma"));
    // The payload is checked here because the version and the flags are read straight from its
    // first four bytes.
    if (!ipco || !ipma || ipma->payload.size() < 4) return std::nullopt;
    std::vector<Box> properties;
    forEachBox(ipco->payload, [&](const Box& property) {
        // Boxes of all types are kept, since associations name a property by its position in ipco
        // and leaving one out would shift the rest.
        properties.push_back(property);
        return true;
    });
    const int version = ipma->payload[0];
    const bool wideIndices = (ipma->payload[3] & 1) != 0;
    const std::span<const std::uint8_t> body = ipma->payload.subspan(4);
    const std::optional<std::uint64_t> entries = bigEndian(body, 0, 4);
    if (!entries) return std::nullopt;
    std::size_t at = 4;
    const std::size_t idBytes = version < 1 ? 2 : 4;
    const std::size_t indexBytes = wideIndices ? 2 : 1;
    std::vector<ItemProperty> associated;
    // Entries of other items are read too, because their lengths vary and the next entry starts
    // only where they end. An item without associations gives an empty list, not nullopt.
    for (std::uint64_t entry = 0; entry < *entries; ++entry) {
        const std::optional<std::uint64_t> id = bigEndian(body, at, idBytes);
        const std::optional<std::uint64_t> count = bigEndian(body, at + idBytes, 1);
        if (!id || !count) return std::nullopt;
        at += idBytes + 1;
        for (std::uint64_t association = 0; association < *count; ++association) {
            const std::optional<std::uint64_t> value = bigEndian(body, at, indexBytes);
            if (!value) return std::nullopt;
            at += indexBytes;
            // The top bit is the essential flag and the rest a position counted from 1: the narrow
            // value 0x83 is property 3, essential, as is the wide value 0x8003.
            const std::uint64_t index = *value & (wideIndices ? 0x7FFF : 0x7F);
            const bool essential = (*value >> (wideIndices ? 15 : 7)) != 0;
            // Index 0 means no property is associated.
            if (*id != item || index == 0) continue;
            if (index > properties.size()) return std::nullopt;
            associated.push_back({properties[index - 1], essential});
        }
    }
    return associated;
}

std::optional<Box> itemProperty(std::span<const std::uint8_t> meta, std::uint32_t item,
                                std::uint32_t type) {
    const std::optional<std::vector<ItemProperty>> properties = itemProperties(meta, item);
    if (!properties) return std::nullopt;
    for (const ItemProperty& property : *properties) {
        // When the item has several properties of the type, the first in association order wins.
        if (property.box.type == type) return property.box;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> itemData(std::span<const std::uint8_t> file,
                                                  std::span<const std::uint8_t> meta,
                                                  std::uint32_t item) {
    const std::optional<Box> iloc = child(meta, fourcc("iloc"));
    int version = 0;
    if (!iloc) return std::nullopt;
    const auto body = fullBoxBody(*iloc, version);
    if (!body || body->size() < 2 || version > 2) return std::nullopt;
    // The field widths are packed as half bytes: 0x44 followed by 0x40 means four-byte offsets,
    // lengths and base offsets, and no extent index.
    const std::size_t offsetSize = (*body)[0] >> 4;
    const std::size_t lengthSize = (*body)[0] & 15;
    const std::size_t baseSize = (*body)[1] >> 4;
    // Version 0 has no extent index, so the low half of the byte is ignored there.
    const std::size_t indexSize = version == 0 ? 0 : ((*body)[1] & 15);
    // Serves as the width of the item count and of each item id, which change together at version
    // 2.
    const std::size_t countSize = version < 2 ? 2 : 4;
    std::size_t at = 2;
    const std::optional<std::uint64_t> items = bigEndian(*body, at, countSize);
    if (!items) return std::nullopt;
    at += countSize;
    for (std::uint64_t entry = 0; entry < *items; ++entry) {
        const std::optional<std::uint64_t> id = bigEndian(*body, at, countSize);
        if (!id) return std::nullopt;
        at += countSize;
        std::uint64_t construction = 0;
        if (version > 0) {
            const std::optional<std::uint64_t> method = bigEndian(*body, at, 2);
            if (!method) return std::nullopt;
            // The low four bits choose what offsets count from: 0 the file, 1 the payload of the
            // idat box. Other methods fail the lookup, but only for the item asked for.
            construction = *method & 15;
            at += 2;
        }
        at += 2;  // data reference index
        const std::optional<std::uint64_t> base = bigEndian(*body, at, baseSize);
        const std::optional<std::uint64_t> extents = bigEndian(*body, at + baseSize, 2);
        if (!base || !extents) return std::nullopt;
        at += baseSize + 2;
        std::vector<std::uint8_t> data;
        std::span<const std::uint8_t> source = file;
        if (*id == item && construction == 1) {
            const std::optional<Box> idat = child(meta, fourcc("idat"));
            if (!idat) return std::nullopt;
            source = idat->payload;
        } else if (*id == item && construction != 0) {
            return std::nullopt;
        }
        for (std::uint64_t extent = 0; extent < *extents; ++extent) {
            // The extent index is stepped over unread; the reads that follow check the new
            // position.
            at += indexSize;
            const std::optional<std::uint64_t> offset = bigEndian(*body, at, offsetSize);
            const std::optional<std::uint64_t> length =
                bigEndian(*body, at + offsetSize, lengthSize);
            if (!offset || !length) return std::nullopt;
            at += offsetSize + lengthSize;
            // Extents of other items are parsed only to find where the next entry begins.
            if (*id != item) continue;
            const std::uint64_t start = *base + *offset;
            // An empty extent fails the whole lookup, and so does a declared length width of 0, as
            // it reads as length 0.
            if (*length == 0 || start > source.size() || *length > source.size() - start) {
                return std::nullopt;
            }
            // Extents are joined in the order listed, which may differ from their order in the
            // source.
            data.insert(data.end(), source.begin() + static_cast<std::ptrdiff_t>(start),
                        source.begin() + static_cast<std::ptrdiff_t>(start + *length));
        }
        // An item listed with no extents gives empty data, while one that is not listed gives
        // nullopt.
        if (*id == item) return data;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> configurationUnits(std::span<const std::uint8_t> hvcc) {
    // The fixed part takes 23 bytes, the last of which, at index 22, counts the arrays that
    // follow.
    if (hvcc.size() < 23) return std::nullopt;
    std::vector<std::uint8_t> units;
    std::size_t at = 23;
    for (int array = 0; array < hvcc[22]; ++array) {
        // Each array opens with one byte describing its units, skipped here, and a two-byte unit
        // count, three bytes in all.
        const std::optional<std::uint64_t> count = bigEndian(hvcc, at + 1, 2);
        if (!count) return std::nullopt;
        at += 3;
        for (std::uint64_t unit = 0; unit < *count; ++unit) {
            const std::optional<std::uint64_t> length = bigEndian(hvcc, at, 2);
            // The length was read, so at + 2 is within the bytes and the subtraction cannot wrap.
            if (!length || *length > hvcc.size() - at - 2) return std::nullopt;
            // Widens the two-byte length to four bytes in front of the unit: 00 18 becomes 00 00
            // 00 18, followed by 24 bytes.
            for (int shift = 24; shift >= 0; shift -= 8) {
                units.push_back(static_cast<std::uint8_t>(*length >> shift));
            }
            units.insert(units.end(), hvcc.begin() + static_cast<std::ptrdiff_t>(at + 2),
                         hvcc.begin() + static_cast<std::ptrdiff_t>(at + 2 + *length));
            at += 2 + *length;
        }
    }
    return units;
}

}  // namespace pixfetch::heifbox
