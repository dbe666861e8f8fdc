#include "common/heif_coded_size.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string_view>
#include <vector>

namespace lumetra {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint64_t kLargestSide = std::uint64_t{1} << 32;

std::uint64_t readBig(Bytes bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t index = 0; index < size; ++index) {
        value = (value << 8) | bytes[at + index];
    }
    return value;
}

// Reads bits most significant first; once past the end every read fails.
class BitReader {
  public:
    explicit BitReader(Bytes bytes) : bytes_(bytes) {}

    std::optional<std::uint64_t> bits(int count) {
        std::uint64_t value = 0;
        for (int index = 0; index < count; ++index) {
            if (position_ >= bytes_.size() * 8) {
                return std::nullopt;
            }
            const int bit = (bytes_[position_ / 8] >> (7 - position_ % 8)) & 1;
            value = (value << 1) | static_cast<std::uint64_t>(bit);
            ++position_;
        }
        return value;
    }

    bool skip(int count) { return bits(count).has_value(); }

    // Leading zero bits, a one, then as many bits again: HEVC's ue(v) and AV1's uvlc().
    std::optional<std::uint64_t> expGolomb() {
        int zeros = 0;
        while (true) {
            const auto bit = bits(1);
            if (!bit) {
                return std::nullopt;
            }
            if (*bit == 1) {
                break;
            }
            if (++zeros > 32) {
                return std::nullopt;
            }
        }
        const auto rest = bits(zeros);
        if (!rest) {
            return std::nullopt;
        }
        return (std::uint64_t{1} << zeros) - 1 + *rest;
    }

  private:
    Bytes bytes_;
    std::size_t position_ = 0;
};

// AV1 sequence_header_obu() up to max_frame_width_minus_1 and max_frame_height_minus_1.
std::optional<std::uint64_t> av1SequenceHeaderPixels(Bytes payload) {
    BitReader in(payload);
    const auto profile = in.bits(3);
    const auto stillPicture = in.bits(1);
    const auto reduced = in.bits(1);
    if (!profile || !stillPicture || !reduced) {
        return std::nullopt;
    }
    if (*reduced == 1) {
        if (!in.skip(5)) {  // seq_level_idx[0]
            return std::nullopt;
        }
    } else {
        bool decoderModel = false;
        std::uint64_t bufferDelayLength = 0;
        const auto timing = in.bits(1);
        if (!timing) {
            return std::nullopt;
        }
        if (*timing == 1) {
            if (!in.skip(64)) {  // display tick and time scale
                return std::nullopt;
            }
            const auto equalInterval = in.bits(1);
            if (!equalInterval || (*equalInterval == 1 && !in.expGolomb())) {
                return std::nullopt;
            }
            const auto model = in.bits(1);
            if (!model) {
                return std::nullopt;
            }
            decoderModel = *model == 1;
            if (decoderModel) {
                const auto length = in.bits(5);
                if (!length || !in.skip(32 + 5 + 5)) {
                    return std::nullopt;
                }
                bufferDelayLength = *length + 1;
            }
        }
        const auto displayDelay = in.bits(1);
        const auto operatingPoints = in.bits(5);
        if (!displayDelay || !operatingPoints) {
            return std::nullopt;
        }
        for (std::uint64_t point = 0; point <= *operatingPoints; ++point) {
            if (!in.skip(12)) {  // operating_point_idc
                return std::nullopt;
            }
            const auto level = in.bits(5);
            if (!level || (*level > 7 && !in.skip(1))) {
                return std::nullopt;
            }
            if (decoderModel) {
                const auto present = in.bits(1);
                if (!present ||
                    (*present == 1 && !in.skip(static_cast<int>(2 * bufferDelayLength + 1)))) {
                    return std::nullopt;
                }
            }
            if (*displayDelay == 1) {
                const auto present = in.bits(1);
                if (!present || (*present == 1 && !in.skip(4))) {
                    return std::nullopt;
                }
            }
        }
    }
    const auto widthBits = in.bits(4);
    const auto heightBits = in.bits(4);
    if (!widthBits || !heightBits) {
        return std::nullopt;
    }
    const auto width = in.bits(static_cast<int>(*widthBits) + 1);
    const auto height = in.bits(static_cast<int>(*heightBits) + 1);
    if (!width || !height) {
        return std::nullopt;
    }
    return (*width + 1) * (*height + 1);
}

// Every sequence header among the open bitstream units (each with its size field, as AVIF
// requires; one without ends the walk).
void collectAv1(Bytes units, std::optional<std::uint64_t>& largest) {
    std::size_t at = 0;
    while (at < units.size()) {
        const std::uint8_t header = units[at];
        const int type = (header >> 3) & 0x0f;
        at += (header & 0x04) != 0 ? 2 : 1;
        if ((header & 0x02) == 0) {
            return;
        }
        std::uint64_t size = 0;
        for (int index = 0;; ++index) {  // leb128
            if (at >= units.size() || index == 8) {
                return;
            }
            const std::uint8_t byte = units[at++];
            size |= static_cast<std::uint64_t>(byte & 0x7f) << (7 * index);
            if ((byte & 0x80) == 0) {
                break;
            }
        }
        if (size > units.size() - at) {
            return;
        }
        if (type == 1) {  // OBU_SEQUENCE_HEADER
            const auto pixels = av1SequenceHeaderPixels(units.subspan(at, size));
            if (pixels) {
                largest = std::max(largest.value_or(0), *pixels);
            }
        }
        at += size;
    }
}

// HEVC seq_parameter_set_rbsp() up to the picture size and its conformance window.
std::optional<std::uint64_t> hevcSequenceParameterSetPixels(Bytes unit) {
    if (unit.size() < 3 || ((unit[0] >> 1) & 0x3f) != 33) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> payload;  // without the emulation prevention bytes
    int zeros = 0;
    for (std::size_t index = 2; index < unit.size(); ++index) {
        if (zeros >= 2 && unit[index] == 3) {
            zeros = 0;
            continue;
        }
        zeros = unit[index] == 0 ? zeros + 1 : 0;
        payload.push_back(unit[index]);
    }
    BitReader in(payload);
    if (!in.skip(4)) {  // sps_video_parameter_set_id
        return std::nullopt;
    }
    const auto subLayers = in.bits(3);
    if (!subLayers || !in.skip(1) || !in.skip(96)) {  // nesting flag; general profile and level
        return std::nullopt;
    }
    std::vector<std::pair<bool, bool>> present;
    for (std::uint64_t layer = 0; layer < *subLayers; ++layer) {
        const auto profile = in.bits(1);
        const auto level = in.bits(1);
        if (!profile || !level) {
            return std::nullopt;
        }
        present.emplace_back(*profile == 1, *level == 1);
    }
    if (*subLayers > 0 && !in.skip(static_cast<int>(2 * (8 - *subLayers)))) {
        return std::nullopt;
    }
    for (const auto& [profile, level] : present) {
        if ((profile && !in.skip(88)) || (level && !in.skip(8))) {
            return std::nullopt;
        }
    }
    const auto identifier = in.expGolomb();
    const auto chroma = in.expGolomb();
    if (!identifier || !chroma || (*chroma == 3 && !in.skip(1))) {
        return std::nullopt;
    }
    const auto width = in.expGolomb();
    const auto height = in.expGolomb();
    if (!width || !height) {
        return std::nullopt;
    }
    if (*width > kLargestSide || *height > kLargestSide) {
        return std::numeric_limits<std::uint64_t>::max();  // the product would overflow
    }
    const std::uint64_t coded = *width * *height;
    const auto cropped = in.bits(1);
    if (!cropped || *cropped == 0) {
        return coded;
    }
    // The conformance window: what is shown of the coded size, in chroma sample units.
    const std::uint64_t unitWidth = *chroma == 1 || *chroma == 2 ? 2 : 1;
    const std::uint64_t unitHeight = *chroma == 1 ? 2 : 1;
    std::uint64_t offsets[4] = {};
    for (std::uint64_t& offset : offsets) {
        const auto value = in.expGolomb();
        if (!value) {
            return coded;  // without its window the coded size counts
        }
        offset = *value;
    }
    const std::uint64_t cutWidth = unitWidth * (offsets[0] + offsets[1]);
    const std::uint64_t cutHeight = unitHeight * (offsets[2] + offsets[3]);
    if (cutWidth >= *width || cutHeight >= *height) {
        return coded;
    }
    return (*width - cutWidth) * (*height - cutHeight);
}

// Length-prefixed network abstraction layer units, as in a coded HEVC item.
void collectHevcUnits(Bytes units, std::size_t lengthSize, std::optional<std::uint64_t>& largest) {
    std::size_t at = 0;
    while (lengthSize > 0 && at + lengthSize <= units.size()) {
        const std::uint64_t size = readBig(units, at, lengthSize);
        at += lengthSize;
        if (size > units.size() - at) {
            return;
        }
        const auto pixels = hevcSequenceParameterSetPixels(units.subspan(at, size));
        if (pixels) {
            largest = std::max(largest.value_or(0), *pixels);
        }
        at += size;
    }
}

// hvcC: 22 bytes of profile and format, then arrays of parameter set units. Returns the unit
// length size that coded items use.
std::size_t collectHevcConfiguration(Bytes box, std::optional<std::uint64_t>& largest) {
    if (box.size() < 23) {
        return 0;
    }
    const std::size_t lengthSize = (box[21] & 0x03) + 1;
    std::size_t at = 23;
    for (int array = 0; array < box[22]; ++array) {
        if (at + 3 > box.size()) {
            break;
        }
        const std::uint64_t count = readBig(box, at + 1, 2);
        at += 3;
        for (std::uint64_t unit = 0; unit < count && at + 2 <= box.size(); ++unit) {
            const std::uint64_t size = readBig(box, at, 2);
            at += 2;
            if (size > box.size() - at) {
                return lengthSize;
            }
            const auto pixels = hevcSequenceParameterSetPixels(box.subspan(at, size));
            if (pixels) {
                largest = std::max(largest.value_or(0), *pixels);
            }
            at += size;
        }
    }
    return lengthSize;
}

struct Box {
    std::string_view type;
    Bytes body;
};

// The boxes directly inside `bytes`; stops at the first one that does not fit.
std::vector<Box> boxesIn(Bytes bytes) {
    std::vector<Box> boxes;
    std::size_t at = 0;
    while (at + 8 <= bytes.size()) {
        std::uint64_t size = readBig(bytes, at, 4);
        std::size_t header = 8;
        if (size == 1) {
            if (at + 16 > bytes.size()) {
                break;
            }
            size = readBig(bytes, at + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = bytes.size() - at;
        }
        if (size < header || size > bytes.size() - at) {
            break;
        }
        boxes.push_back(
            Box{std::string_view(reinterpret_cast<const char*>(bytes.data() + at + 4), 4),
                bytes.subspan(at + header, size - header)});
        at += size;
    }
    return boxes;
}

const Box* find(const std::vector<Box>& boxes, std::string_view type) {
    const auto found = std::find_if(boxes.begin(), boxes.end(),
                                    [type](const Box& box) { return box.type == type; });
    return found == boxes.end() ? nullptr : &*found;
}

// Item identifiers of the coded pictures, by codec ("av01" or "hvc1"), from iinf.
std::map<std::uint64_t, std::string_view> codedItems(Bytes iinf) {
    std::map<std::uint64_t, std::string_view> items;
    if (iinf.size() < 4) {
        return items;
    }
    const std::size_t countSize = iinf[0] == 0 ? 2 : 4;
    if (iinf.size() < 4 + countSize) {
        return items;
    }
    for (const Box& entry : boxesIn(iinf.subspan(4 + countSize))) {
        const Bytes body = entry.body;
        if (entry.type != "infe" || body.size() < 4 || body[0] < 2) {
            continue;
        }
        const std::size_t idSize = body[0] == 2 ? 2 : 4;
        const std::size_t typeAt = 4 + idSize + 2;  // after the protection index
        if (body.size() < typeAt + 4) {
            continue;
        }
        const std::string_view type(reinterpret_cast<const char*>(body.data() + typeAt), 4);
        if (type == "av01" || type == "hvc1") {
            items.emplace(readBig(body, 4, idSize), type);
        }
    }
    return items;
}

// The bytes of each wanted item, from iloc: file offsets, or offsets into idat.
std::map<std::uint64_t, std::vector<std::uint8_t>> itemData(
    Bytes file, Bytes iloc, Bytes idat, const std::map<std::uint64_t, std::string_view>& wanted) {
    std::map<std::uint64_t, std::vector<std::uint8_t>> data;
    if (iloc.size() < 6) {
        return data;
    }
    const int version = iloc[0];
    const std::size_t offsetSize = iloc[4] >> 4;
    const std::size_t lengthSize = iloc[4] & 0x0f;
    const std::size_t baseSize = iloc[5] >> 4;
    const std::size_t indexSize = version >= 1 ? iloc[5] & 0x0f : 0;
    const std::size_t countSize = version < 2 ? 2 : 4;
    std::size_t at = 6;
    const auto take = [&](std::size_t size) -> std::optional<std::uint64_t> {
        if (size > 8 || at + size > iloc.size()) {
            return std::nullopt;
        }
        const std::uint64_t value = readBig(iloc, at, size);
        at += size;
        return value;
    };
    const auto count = take(countSize);
    for (std::uint64_t item = 0; count && item < *count; ++item) {
        const auto id = take(countSize);
        const auto method = version >= 1 ? take(2) : std::optional<std::uint64_t>(0);
        const auto reference = take(2);
        const auto base = take(baseSize);
        const auto extents = take(2);
        if (!id || !method || !reference || !base || !extents) {
            return data;
        }
        const Bytes source = (*method & 0x0f) == 1 ? idat : file;
        std::vector<std::uint8_t> bytes;
        for (std::uint64_t extent = 0; extent < *extents; ++extent) {
            const auto index = take(indexSize);
            const auto offset = take(offsetSize);
            const auto length = take(lengthSize);
            if (!index || !offset || !length) {
                return data;
            }
            const std::uint64_t start = *base + *offset;
            const std::uint64_t size =
                *length == 0 && start <= source.size() ? source.size() - start : *length;
            if (wanted.count(*id) != 0 && start <= source.size() && size <= source.size() - start) {
                bytes.insert(bytes.end(), source.begin() + static_cast<std::ptrdiff_t>(start),
                             source.begin() + static_cast<std::ptrdiff_t>(start + size));
            }
        }
        if (wanted.count(*id) != 0) {
            data.emplace(*id, std::move(bytes));
        }
    }
    return data;
}

}  // namespace

std::optional<std::uint64_t> largestCodedPixels(Bytes file) {
    std::optional<std::uint64_t> largest;
    const std::vector<Box> top = boxesIn(file);
    const Box* meta = find(top, "meta");
    if (meta == nullptr || meta->body.size() < 4) {
        return largest;
    }
    const std::vector<Box> inMeta = boxesIn(meta->body.subspan(4));
    std::size_t hevcLengthSize = 4;
    if (const Box* properties = find(inMeta, "iprp")) {
        const std::vector<Box> inProperties = boxesIn(properties->body);
        if (const Box* container = find(inProperties, "ipco")) {
            for (const Box& property : boxesIn(container->body)) {
                if (property.type == "av1C" && property.body.size() > 4) {
                    collectAv1(property.body.subspan(4), largest);
                } else if (property.type == "hvcC") {
                    hevcLengthSize = collectHevcConfiguration(property.body, largest);
                }
            }
        }
    }
    const Box* info = find(inMeta, "iinf");
    const Box* locations = find(inMeta, "iloc");
    if (info == nullptr || locations == nullptr) {
        return largest;
    }
    const Box* inlineData = find(inMeta, "idat");
    const auto items = codedItems(info->body);
    for (const auto& [id, bytes] : itemData(
             file, locations->body, inlineData != nullptr ? inlineData->body : Bytes{}, items)) {
        if (items.at(id) == "av01") {
            collectAv1(bytes, largest);
        } else {
            collectHevcUnits(bytes, hevcLengthSize, largest);
        }
    }
    return largest;
}

}  // namespace lumetra
