/*
 * Reads a HEIF file's boxes, without decoding a pixel, to tell how its primary image is stored,
 * how many bytes its decoded planes need and what stream each grid tile holds. The functions share
 * no state: each starts from heifbox::primary and, where it needs tiles, follows the grid's dimg
 * references. Boxes that cannot be read give an empty result or unknown.
 */
#include "pixfetch/export_io/heif_primary_item.h"

#include <optional>
#include <vector>

#include "pixfetch/export_io/heif_boxes.h"

namespace pixfetch {

using heifbox::fourcc;

std::optional<double> heifPlaneBytesPerPixel(std::span<const std::uint8_t> file) {
    const std::optional<heifbox::PrimaryItem> item = heifbox::primary(file);
    if (!item) return std::nullopt;
    std::uint32_t coded = item->id;
    if (item->type == fourcc("grid")) {
        const std::vector<std::uint32_t> tiles =
            heifbox::references(item->meta, item->id, fourcc("dimg"));
        if (tiles.empty()) return std::nullopt;
        // The first tile stands for the whole grid; the others are not compared with it.
        coded = tiles.front();
    }
    const std::optional<heifbox::Box> hvcc =
        heifbox::itemProperty(item->meta, coded, fourcc("hvcC"));
    // chromaFormat and bitDepthLumaMinus8 follow the profile, the level and the segmentation.
    if (!hvcc || hvcc->payload.size() < 18) return std::nullopt;
    // The mask keeps chromaFormat within 0 to 3, the indexes of chromaBesideLuma.
    const int chromaFormat = hvcc->payload[16] & 3;
    const int lumaBits = (hvcc->payload[17] & 7) + 8;
    constexpr double chromaBesideLuma[] = {0.0, 0.5, 1.0, 2.0};
    // Samples over 8 bits take two bytes: 10-bit 4:2:0 gives (1 + 0.5) * 2 = 3.
    return (1.0 + chromaBesideLuma[chromaFormat]) * (lumaBits > 8 ? 2.0 : 1.0);
}

std::vector<std::vector<std::uint8_t>> heifGridTileStreams(std::span<const std::uint8_t> file) {
    std::vector<std::vector<std::uint8_t>> streams;
    const std::optional<heifbox::PrimaryItem> item = heifbox::primary(file);
    if (!item || item->type != fourcc("grid")) return streams;
    for (std::uint32_t tile : heifbox::references(item->meta, item->id, fourcc("dimg"))) {
        const std::optional<std::uint32_t> type = heifbox::itemType(item->meta, tile);
        const std::optional<heifbox::Box> hvcc =
            heifbox::itemProperty(item->meta, tile, fourcc("hvcC"));
        // One unusable tile drops the streams gathered so far, so a result that is not empty has
        // stream i for tile i.
        if (!type || *type != fourcc("hvc1") || !hvcc) return {};
        std::optional<std::vector<std::uint8_t>> stream =
            heifbox::configurationUnits(hvcc->payload);
        const std::optional<std::vector<std::uint8_t>> data =
            heifbox::itemData(file, item->meta, tile);
        if (!stream || !data) return {};
        // The configuration's units stay in front, since a decoder needs the parameter sets before
        // the slices.
        stream->insert(stream->end(), data->begin(), data->end());
        streams.push_back(std::move(*stream));
    }
    return streams;
}

HeifPrimaryKind heifPrimaryKind(std::span<const std::uint8_t> file) {
    const std::optional<heifbox::PrimaryItem> item = heifbox::primary(file);
    if (!item) return HeifPrimaryKind::unknown;
    return item->type == fourcc("grid") ? HeifPrimaryKind::grid : HeifPrimaryKind::coded;
}

}  // namespace pixfetch
