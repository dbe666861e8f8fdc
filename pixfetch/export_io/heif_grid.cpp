/*
 * Decides whether a HEIF grid is simple enough to be decoded one tile at a time, and wraps a
 * single tile as a HEIF file of its own. heifGridLayout reads the primary item's data, properties
 * and tile references through heifbox and returns nothing as soon as it meets something the tile
 * path does not handle, on which the decoder falls back to libheif for the whole picture.
 * heifTileFile takes a tile's item id, such as one from the layout, and builds a new file in
 * memory from that tile's stored property boxes and coded data. No state is kept between calls, so
 * each one parses the boxes anew from the file's bytes.
 */
#include "pixfetch/export_io/heif_grid.h"

#include <algorithm>
#include <string_view>

#include "pixfetch/export_io/heif_boxes.h"

namespace pixfetch {
namespace {

using heifbox::Box;
using heifbox::fourcc;

// Sizes stay 64 bits wide as read; heifGridLayout checks their range before it narrows them to
// int.
struct GridData {
    int rows = 0;
    int columns = 0;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

// The grid item's own data: version, flags (bit 0: 32-bit sizes), rows and columns less one,
// the output size.
std::optional<GridData> gridData(std::span<const std::uint8_t> bytes) {
    const std::optional<std::uint64_t> flags = heifbox::bigEndian(bytes, 1, 1);
    const std::optional<std::uint64_t> rows = heifbox::bigEndian(bytes, 2, 1);
    const std::optional<std::uint64_t> columns = heifbox::bigEndian(bytes, 3, 1);
    if (!flags || !rows || !columns) return std::nullopt;
    // The sizes start at byte 4, so their width decides where the height lies: 00 00 05 07 0F C0
    // 0B D0 has flag bit 0 clear, giving 6 rows, 8 columns, width 4032 from bytes 4-5 and height
    // 3024 from bytes 6-7.
    const std::size_t sizeBytes = (*flags & 1) != 0 ? 4 : 2;
    const std::optional<std::uint64_t> width = heifbox::bigEndian(bytes, 4, sizeBytes);
    const std::optional<std::uint64_t> height = heifbox::bigEndian(bytes, 4 + sizeBytes, sizeBytes);
    if (!width || !height) return std::nullopt;
    // The stored counts are one less than the real ones, so rows and columns run from 1 to 256 and
    // are never zero; covers relies on this when it subtracts one.
    return GridData{static_cast<int>(*rows) + 1, static_cast<int>(*columns) + 1, *width, *height};
}

// Whether an auxiliary image (auxl) of the item is an alpha plane, by its auxC type.
bool hasAlpha(std::span<const std::uint8_t> meta, std::uint32_t item) {
    // What cannot be read counts as alpha, since a true answer makes both callers give up the tile
    // path, while a wrong false would lose the alpha plane.
    for (std::uint32_t auxiliary : heifbox::referencesTo(meta, item, fourcc("auxl"))) {
        const std::optional<Box> auxc = heifbox::itemProperty(meta, auxiliary, fourcc("auxC"));
        if (!auxc) return true;  // libheif refuses it; its own path says how
        int version = 0;
        const auto body = heifbox::fullBoxBody(*auxc, version);
        if (!body) return true;
        // The type ends at its first zero byte, or at the end of the body when there is none, so
        // the view never runs past the box. It points into the file's bytes and copies nothing.
        const std::string_view type(reinterpret_cast<const char*>(body->data()),
                                    std::find(body->begin(), body->end(), 0) - body->begin());
        if (type == "urn:mpeg:avc:2015:auxid:1" || type == "urn:mpeg:hevc:2015:auxid:1" ||
            type == "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha") {
            return true;
        }
    }
    return false;
}

// A tile carrying one of these would have to be changed before it is placed, so plainTileSize
// refuses it. On the grid item itself irot and imir are passed on in the layout and only clap is
// refused.
bool isTransformation(std::uint32_t type) {
    return type == fourcc("irot") || type == fourcc("imir") || type == fourcc("clap");
}

struct TileSize {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

// An 8-bit HEVC tile with no transformations and no alpha of its own: its ispe size.
std::optional<TileSize> plainTileSize(std::span<const std::uint8_t> meta, std::uint32_t tile) {
    const std::optional<std::uint32_t> type = heifbox::itemType(meta, tile);
    const auto properties = heifbox::itemProperties(meta, tile);
    if (!type || *type != fourcc("hvc1") || !properties || hasAlpha(meta, tile)) {
        return std::nullopt;
    }
    std::optional<TileSize> size;
    bool eightBits = false;
    // One pass gathers both facts, whatever order the properties come in. A tile without a long
    // enough hvcC leaves eightBits false, and one without a readable ispe leaves size empty, so
    // either yields nothing.
    for (const heifbox::ItemProperty& property : *properties) {
        const std::span<const std::uint8_t> payload = property.box.payload;
        if (isTransformation(property.box.type)) return std::nullopt;
        // The length test keeps the reads of bytes 17 and 18 inside the payload. The depth is
        // stored less eight in the low three bits, so zero means 8 bits and 2 would mean 10.
        if (property.box.type == fourcc("hvcC") && payload.size() >= 19) {
            // bitDepthLumaMinus8 and bitDepthChromaMinus8
            eightBits = (payload[17] & 7) == 0 && (payload[18] & 7) == 0;
        }
        if (property.box.type == fourcc("ispe") && !size) {
            // The first four bytes are the full box's version and flags; width and height follow
            // as 32-bit numbers.
            const std::optional<std::uint64_t> width = heifbox::bigEndian(payload, 4, 4);
            const std::optional<std::uint64_t> height = heifbox::bigEndian(payload, 8, 4);
            if (width && height) size = TileSize{*width, *height};
        }
    }
    if (!eightBits) return std::nullopt;
    return size;
}

// Writes the lowest bytes of the value, highest first: 0x1234 in 2 bytes gives 12 34, and in 4
// bytes 00 00 12 34. Anything above the given width is dropped, so callers choose a width that
// holds the value.
void appendBigEndian(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void appendFourcc(std::vector<std::uint8_t>& out, const char (&name)[5]) {
    appendBigEndian(out, fourcc(name), 4);
}

// A box of the type around the payload; a full box when version is given (flags 0).
std::vector<std::uint8_t> box(const char (&type)[5], std::span<const std::uint8_t> payload,
                              std::optional<std::uint8_t> version = std::nullopt,
                              std::uint32_t flags = 0) {
    std::vector<std::uint8_t> out;
    // Size and type take four bytes each; a full box adds one byte of version and three of flags.
    // The size field counts this header too, so the ftyp box with its 16 bytes of brands states
    // 24.
    const std::size_t header = version ? 12 : 8;
    appendBigEndian(out, header + payload.size(), 4);
    appendFourcc(out, type);
    if (version) {
        out.push_back(*version);
        appendBigEndian(out, flags, 3);
    }
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// The bytes are copied during the call, so the span may view a temporary such as the result of
// box().
void append(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::optional<HeifGridLayout> heifGridLayout(std::span<const std::uint8_t> file) {
    const std::optional<heifbox::PrimaryItem> item = heifbox::primary(file);
    if (!item || item->type != fourcc("grid") || hasAlpha(item->meta, item->id)) {
        return std::nullopt;
    }
    const std::optional<std::vector<std::uint8_t>> data =
        heifbox::itemData(file, item->meta, item->id);
    if (!data) return std::nullopt;
    const std::optional<GridData> read = gridData(*data);
    const auto properties = heifbox::itemProperties(item->meta, item->id);
    if (!read || !properties) return std::nullopt;
    const GridData grid = *read;
    // The upper limit makes the casts to int below lossless, and refusing zero leaves no empty
    // picture to decode.
    if (grid.width == 0 || grid.height == 0 || grid.width > 0x7FFFFFFF ||
        grid.height > 0x7FFFFFFF) {
        return std::nullopt;
    }

    HeifGridLayout layout;
    layout.width = static_cast<int>(grid.width);
    layout.height = static_cast<int>(grid.height);
    layout.rows = grid.rows;
    layout.columns = grid.columns;
    for (const heifbox::ItemProperty& property : *properties) {
        const std::span<const std::uint8_t> payload = property.box.payload;
        if (property.box.type == fourcc("clap")) return std::nullopt;
        // The empty check comes before the reads of payload[0] for irot and imir.
        if (payload.empty()) continue;
        if (property.box.type == fourcc("pixi")) {
            // libheif makes the grid's planes of the depth pixi states and refuses tiles of
            // another.
            const std::optional<std::uint64_t> channels = heifbox::bigEndian(payload, 4, 1);
            if (!channels) return std::nullopt;
            // Channel depths follow the count byte, one byte each: 00 00 00 00 03 08 08 08 is
            // three channels of 8 bits and passes. A grid without pixi is not refused here.
            for (std::size_t channel = 0; channel < *channels; ++channel) {
                const std::optional<std::uint64_t> bits =
                    heifbox::bigEndian(payload, 5 + channel, 1);
                if (!bits || *bits != 8) return std::nullopt;
            }
        }
        if (property.box.type == fourcc("irot")) {
            // Turns and mirrorings are kept in property order because they do not commute: a
            // quarter turn followed by a mirroring differs from the reverse.
            layout.transforms.push_back({HeifGridTransform::Kind::rotate, payload[0] & 3});
        } else if (property.box.type == fourcc("imir")) {
            layout.transforms.push_back({HeifGridTransform::Kind::mirror, payload[0] & 1});
        }
    }

    layout.tiles = heifbox::references(item->meta, item->id, fourcc("dimg"));
    // Each cell needs exactly one tile. The product is at most 256 * 256 and fits an int, and it
    // is at least 1, so the loop below runs and common is set when it is read.
    if (layout.tiles.size() != static_cast<std::size_t>(layout.rows * layout.columns)) {
        return std::nullopt;
    }
    std::optional<TileSize> common;
    for (std::uint32_t tile : layout.tiles) {
        const std::optional<TileSize> size = plainTileSize(item->meta, tile);
        // All tiles must share one size, as the layout holds a single tileWidth and tileHeight.
        // The 0xFFFF limit also keeps the products in covers small.
        if (!size || size->width == 0 || size->height == 0 || size->width > 0xFFFF ||
            size->height > 0xFFFF ||
            (common && (common->width != size->width || common->height != size->height))) {
            return std::nullopt;
        }
        common = size;
    }
    layout.tileWidth = static_cast<int>(common->width);
    layout.tileHeight = static_cast<int>(common->height);
    // libheif refuses a tile that starts outside the output and leaves what no tile covers
    // undefined.
    const auto covers = [](std::uint64_t count, std::uint64_t tile, std::uint64_t output) {
        // The last column or row must start inside the output and reach its end. With tiles 512
        // wide and an output of 4032, 8 columns pass (3584 < 4032 <= 4096); 9 fail because the
        // last would start at 4096, and 7 fail because they end at 3584.
        return (count - 1) * tile < output && count * tile >= output;
    };
    if (!covers(static_cast<std::uint64_t>(layout.columns), common->width, grid.width) ||
        !covers(static_cast<std::uint64_t>(layout.rows), common->height, grid.height)) {
        return std::nullopt;
    }
    return layout;
}

// Writes ftyp, meta and mdat in that order, with the tile as the one item and so the primary one.
// The result owns its bytes and needs nothing from the source file afterwards. A tile without
// properties or readable data gives nothing.
std::optional<std::vector<std::uint8_t>> heifTileFile(std::span<const std::uint8_t> file,
                                                      std::uint32_t tile) {
    const std::optional<heifbox::PrimaryItem> item = heifbox::primary(file);
    if (!item) return std::nullopt;
    const auto properties = heifbox::itemProperties(item->meta, tile);
    const std::optional<std::vector<std::uint8_t>> data = heifbox::itemData(file, item->meta, tile);
    // 0x7FFF is the largest property index that fits beside the essential bit in a two-byte
    // association.
    if (!properties || properties->empty() || properties->size() > 0x7FFF || !data) {
        return std::nullopt;
    }
    constexpr std::uint16_t id = 1;

    std::vector<std::uint8_t> brands;
    appendFourcc(brands, "heic");
    appendBigEndian(brands, 0, 4);
    appendFourcc(brands, "mif1");
    appendFourcc(brands, "heic");

    std::vector<std::uint8_t> handler(20, 0);  // pre_defined, 'pict', reserved, empty name
    handler[4] = 'p';
    handler[5] = 'i';
    handler[6] = 'c';
    handler[7] = 't';
    handler.push_back(0);
    std::vector<std::uint8_t> primaryId;
    appendBigEndian(primaryId, id, 2);
    std::vector<std::uint8_t> entry;
    appendBigEndian(entry, id, 2);
    appendBigEndian(entry, 0, 2);  // protection index
    appendFourcc(entry, "hvc1");
    entry.push_back(0);  // no name
    std::vector<std::uint8_t> items;
    appendBigEndian(items, 1, 2);
    // Version 2 of infe is the form with a two-byte item id and a four-character item type,
    // matching the entry built above.
    append(items, box("infe", entry, 2));

    std::vector<std::uint8_t> propertyBoxes;
    // A one-byte association has seven bits for the index, so more than 127 properties need the
    // two-byte form, announced by flag 1 of ipma.
    const bool wide = properties->size() > 0x7F;
    std::vector<std::uint8_t> associations;
    appendBigEndian(associations, 1, 4);
    appendBigEndian(associations, id, 2);
    associations.push_back(static_cast<std::uint8_t>(properties->size()));
    for (std::size_t index = 0; index < properties->size(); ++index) {
        const heifbox::ItemProperty& property = (*properties)[index];
        // The boxes are copied whole and in their order, so the decoder configuration and size
        // reach the new file unchanged.
        append(propertyBoxes, property.box.whole);
        const std::uint64_t essential = property.essential ? (wide ? 0x8000 : 0x80) : 0;
        // Indexes into ipco count from 1, as 0 means no property. The third property, if
        // essential, is written as 0x83, or as 0x8003 in the wide form.
        appendBigEndian(associations, essential | (index + 1), wide ? 2 : 1);
    }
    std::vector<std::uint8_t> itemProperties = box("ipco", propertyBoxes);
    append(itemProperties, box("ipma", associations, 0, wide ? 1 : 0));

    // iloc version 0: 4-byte offsets and lengths, no base offset; one extent in the mdat.
    std::vector<std::uint8_t> locations{0x44, 0x00};
    appendBigEndian(locations, 1, 2);
    appendBigEndian(locations, id, 2);
    appendBigEndian(locations, 0, 2);  // data reference index
    appendBigEndian(locations, 1, 2);  // extents
    // The data's position depends on the size of everything before it, so four zero bytes hold its
    // place until the meta box is complete.
    const std::size_t offsetAt = locations.size();
    appendBigEndian(locations, 0, 4);
    appendBigEndian(locations, data->size(), 4);

    std::vector<std::uint8_t> metaBody;
    append(metaBody, box("hdlr", handler, 0));
    append(metaBody, box("pitm", primaryId, 0));
    append(metaBody, box("iinf", items, 0));
    append(metaBody, box("iprp", itemProperties));
    const std::size_t ilocAt = metaBody.size() + 12;  // behind the iloc box's header
    append(metaBody, box("iloc", locations, 0));

    std::vector<std::uint8_t> out = box("ftyp", brands);
    const std::size_t metaAt = out.size();
    append(out, box("meta", metaBody, 0));
    const std::uint64_t dataAt = out.size() + 8;
    // The end of the data must fit in 32 bits, because the iloc offset and the box sizes are
    // written in four bytes.
    if (dataAt + data->size() > 0xFFFFFFFF) return std::nullopt;
    for (int byte = 0; byte < 4; ++byte) {
        // The position adds up the start of meta, its 12-byte header, the start of the iloc
        // payload within the body and the offset field within that payload. The field keeps its
        // length, so no other position moves.
        out[metaAt + 12 + ilocAt + offsetAt + static_cast<std::size_t>(byte)] =
            static_cast<std::uint8_t>(dataAt >> (24 - 8 * byte));
    }
    append(out, box("mdat", *data));
    return out;
}

}  // namespace pixfetch
