#include "common/heif_coded_size.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <vector>

namespace lumetra {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint64_t kLargestSide = std::uint64_t{1} << 32;
constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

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

// The boxes directly inside `bytes`; the last may be cut short.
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
        if (size < header) {
            break;
        }
        // libheif reads a box that claims more than its parent holds as far as the parent
        // goes, and so is it read here.
        size = std::min<std::uint64_t>(size, bytes.size() - at);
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

std::uint64_t saturatingAdd(std::uint64_t first, std::uint64_t second) {
    return first > kUnbounded - second ? kUnbounded : first + second;
}

std::uint64_t saturatingProduct(std::uint64_t first, std::uint64_t second) {
    return second != 0 && first > kUnbounded / second ? kUnbounded : first * second;
}

// Derived items libheif decodes from other items (their dimg references): a grid of tiles, an
// overlay of pictures on a canvas, an identity (a transformed copy of one picture).
bool isDerived(std::string_view type) {
    return type == "grid" || type == "iovl" || type == "iden";
}

// The item types libheif 1.15 takes for images; any other as a derived image's input (a
// 'jpeg', 'mime' or 'unci' item among them) makes it abort, an assertion in its decoder, so
// such an input counts as unbounded.
bool isImage(std::string_view type) {
    return type == "hvc1" || type == "av01" || isDerived(type);
}

struct Item {
    std::string_view type;
    std::uint64_t claimedPixels = 0;  // its ispe
    std::uint64_t codedPixels = 0;    // the streams of its configuration and of its data
    std::size_t hevcLengthSize = 4;
    std::vector<Bytes> extents;         // its data, in the file or in idat
    std::vector<std::uint64_t> inputs;  // dimg
};

using Items = std::map<std::uint64_t, Item>;

// Every item with its type, from iinf (item info entries of version 2 and later).
Items itemsIn(Bytes iinf) {
    Items items;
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
        items[readBig(body, 4, idSize)].type =
            std::string_view(reinterpret_cast<const char*>(body.data() + typeAt), 4);
    }
    return items;
}

// Where the data of each coded or derived item lies, from iloc: file offsets, or offsets into
// idat. With offsets, lengths and indexes of no bytes each extent names its whole source and
// takes nothing from iloc: an item of more than one such extent (up to 65535) makes false, and
// the file counts as unbounded.
bool locateItemData(Bytes file, Bytes iloc, Bytes idat, Items& items) {
    if (iloc.size() < 6) {
        return true;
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
    for (std::uint64_t entry = 0; count && entry < *count; ++entry) {
        const auto id = take(countSize);
        const auto method = version >= 1 ? take(2) : std::optional<std::uint64_t>(0);
        const auto reference = take(2);
        const auto base = take(baseSize);
        const auto extents = take(2);
        if (!id || !method || !reference || !base || !extents) {
            return true;
        }
        if (indexSize + offsetSize + lengthSize == 0 && *extents > 1) {
            return false;
        }
        const auto found = items.find(*id);
        Item* item = found == items.end() ? nullptr : &found->second;
        const bool wanted = item != nullptr &&
                            (item->type == "av01" || item->type == "hvc1" || isDerived(item->type));
        const Bytes source = (*method & 0x0f) == 1 ? idat : file;
        for (std::uint64_t extent = 0; extent < *extents; ++extent) {
            const auto index = take(indexSize);
            const auto offset = take(offsetSize);
            const auto length = take(lengthSize);
            if (!index || !offset || !length) {
                return true;
            }
            const std::uint64_t start = saturatingAdd(*base, *offset);
            if (!wanted || start > source.size()) {
                continue;
            }
            // An extent past its source's end is read as far as the source goes.
            const std::uint64_t size = *length == 0 ? source.size() - start : *length;
            item->extents.push_back(
                source.subspan(start, std::min<std::uint64_t>(size, source.size() - start)));
        }
    }
    return true;
}

// The first `most` bytes of an item's data.
std::vector<std::uint8_t> leadingBytes(const Item& item, std::uint64_t most) {
    std::vector<std::uint8_t> bytes;
    for (const Bytes extent : item.extents) {
        const std::size_t size = std::min<std::uint64_t>(extent.size(), most - bytes.size());
        bytes.insert(bytes.end(), extent.begin(),
                     extent.begin() + static_cast<std::ptrdiff_t>(size));
        if (bytes.size() == most) {
            break;
        }
    }
    return bytes;
}

// The largest size the coded streams of each item's data state, read once for each distinct
// data: a writer can name one tile's data for several tiles. The items of a real file never
// name more distinct bytes than the file holds; extents that overlap past that (each can name
// the whole file again) would make the reading a bomb of its own, so then false.
bool readCodedData(std::uint64_t fileSize, Items& items, std::optional<std::uint64_t>& largest) {
    std::uint64_t budget = fileSize;
    std::map<std::vector<std::pair<const std::uint8_t*, std::size_t>>, std::uint64_t> known;
    for (auto& [id, item] : items) {
        if (item.type != "av01" && item.type != "hvc1") {
            continue;
        }
        std::vector<std::pair<const std::uint8_t*, std::size_t>> key;
        std::uint64_t size = 0;
        for (const Bytes extent : item.extents) {
            key.emplace_back(extent.data(), extent.size());
            size += extent.size();
        }
        if (const auto found = known.find(key); found != known.end()) {
            item.codedPixels = std::max(item.codedPixels, found->second);
            continue;
        }
        if (size > budget) {
            return false;
        }
        budget -= size;
        std::vector<std::uint8_t> joined;
        Bytes data = item.extents.size() == 1 ? item.extents.front() : Bytes{};
        if (item.extents.size() > 1) {
            joined = leadingBytes(item, size);
            data = joined;
        }
        std::optional<std::uint64_t> coded;
        if (item.type == "av01") {
            collectAv1(data, coded);
        } else {
            collectHevcUnits(data, item.hevcLengthSize, coded);
        }
        known.emplace(std::move(key), coded.value_or(0));
        item.codedPixels = std::max(item.codedPixels, coded.value_or(0));
        if (coded) {
            largest = std::max(largest.value_or(0), *coded);
        }
    }
    return true;
}

// The properties each item is associated with, from ipma: 1-based indexes into ipco.
void associateProperties(Bytes ipma, const std::vector<Box>& properties, Items& items,
                         std::optional<std::uint64_t>& largest) {
    if (ipma.size() < 8) {
        return;
    }
    const int version = ipma[0];
    const bool wideIndexes = (ipma[3] & 1) != 0;
    const std::uint64_t count = readBig(ipma, 4, 4);
    std::size_t at = 8;
    for (std::uint64_t entry = 0; entry < count; ++entry) {
        const std::size_t idSize = version < 1 ? 2 : 4;
        if (at + idSize + 1 > ipma.size()) {
            return;
        }
        const std::uint64_t id = readBig(ipma, at, idSize);
        const std::size_t associations = ipma[at + idSize];
        at += idSize + 1;
        const std::size_t indexSize = wideIndexes ? 2 : 1;
        if (at + associations * indexSize > ipma.size()) {
            return;
        }
        const auto found = items.find(id);
        for (std::size_t association = 0; association < associations; ++association) {
            const std::uint64_t index =
                readBig(ipma, at, indexSize) & (wideIndexes ? 0x7fff : 0x7f);
            at += indexSize;
            if (found == items.end() || index == 0 || index > properties.size()) {
                continue;
            }
            Item& item = found->second;
            const Box& property = properties[index - 1];
            if (property.type == "ispe" && property.body.size() >= 12) {
                item.claimedPixels =
                    saturatingProduct(readBig(property.body, 4, 4), readBig(property.body, 8, 4));
                largest = std::max(largest.value_or(0), item.claimedPixels);
            } else if (property.type == "av1C" && property.body.size() > 4) {
                std::optional<std::uint64_t> coded;
                collectAv1(property.body.subspan(4), coded);
                item.codedPixels = std::max(item.codedPixels, coded.value_or(0));
            } else if (property.type == "hvcC") {
                std::optional<std::uint64_t> coded;
                item.hevcLengthSize = collectHevcConfiguration(property.body, coded);
                item.codedPixels = std::max(item.codedPixels, coded.value_or(0));
            }
        }
    }
}

// The inputs of every derived item, from iref's dimg references.
void readInputs(Bytes iref, Items& items) {
    if (iref.size() < 4) {
        return;
    }
    const std::size_t idSize = iref[0] == 0 ? 2 : 4;
    for (const Box& reference : boxesIn(iref.subspan(4))) {
        if (reference.type != "dimg" || reference.body.size() < idSize + 2) {
            continue;
        }
        const auto found = items.find(readBig(reference.body, 0, idSize));
        if (found == items.end()) {
            continue;
        }
        const std::uint64_t count = readBig(reference.body, idSize, 2);
        for (std::uint64_t input = 0;
             input < count && idSize + 2 + (input + 1) * idSize <= reference.body.size(); ++input) {
            found->second.inputs.push_back(
                readBig(reference.body, idSize + 2 + input * idSize, idSize));
        }
    }
}

// The output size a grid or an overlay states in its own data: after version and flags, a
// grid has rows - 1 and columns - 1, an overlay four 16-bit fill colour channels; then both
// have the output width and height, 32 bits each when flags & 1, else 16.
std::optional<std::uint64_t> derivedOutputPixels(const Item& item) {
    constexpr std::size_t kLongestFields = 2 + 4 * 2 + 2 * 4;  // an overlay's, 32-bit sizes
    if (item.type != "grid" && item.type != "iovl") {
        return std::nullopt;
    }
    // Fields that cannot all be read here libheif may still read, from past the data's end:
    // a grid's output is then not known, and counts as unbounded.
    const std::vector<std::uint8_t> data = leadingBytes(item, kLongestFields);
    if (data.size() < 2) {
        return kUnbounded;
    }
    const std::size_t fieldSize = (data[1] & 1) != 0 ? 4 : 2;
    const std::size_t at = item.type == "grid" ? 4 : 2 + 4 * 2;
    if (data.size() < at + 2 * fieldSize) {
        return kUnbounded;
    }
    return saturatingProduct(readBig(data, at, fieldSize),
                             readBig(data, at + fieldSize, fieldSize));
}

// Whether every input of an overlay is placed at a horizontal and vertical offset of 0 or more.
// libheif 1.15 reads outside an input it places at a negative offset (a heap overflow, found by
// fuzzing); offsets that cannot all be read are taken as negative too. After the output size
// come a signed x and y for each input, of the output fields' size.
bool overlayOffsetsAreNotNegative(const Item& item) {
    const std::vector<std::uint8_t> head = leadingBytes(item, 2);
    if (head.size() < 2) {
        return false;
    }
    const std::size_t fieldSize = (head[1] & 1) != 0 ? 4 : 2;
    const std::size_t first = 2 + 4 * 2 + 2 * fieldSize;
    const std::size_t size = first + item.inputs.size() * 2 * fieldSize;
    const std::vector<std::uint8_t> data = leadingBytes(item, size);
    if (data.size() < size) {
        return false;
    }
    for (std::size_t at = first; at < size; at += fieldSize) {
        if ((data[at] & 0x80) != 0) {  // the sign bit
            return false;
        }
    }
    return true;
}

// The pixels decoding an item takes: its own claimed, coded or output size, and for a derived
// item the pixels of every input, each decoded in full before it is placed or copied. An input
// reached again while it is being decoded (a reference cycle) or nested past any real file's
// depth counts as unbounded.
class DecodedPixels {
  public:
    explicit DecodedPixels(const Items& items) : items_(items) {}

    std::uint64_t of(std::uint64_t id, int depth) {
        constexpr int kDeepestNesting = 16;
        const auto found = items_.find(id);
        if (found == items_.end()) {
            return 0;
        }
        if (const auto known = known_.find(id); known != known_.end()) {
            return known->second;
        }
        if (depth > kDeepestNesting || !open_.insert(id).second) {
            return kUnbounded;
        }
        const Item& item = found->second;
        std::uint64_t pixels = std::max(item.claimedPixels, item.codedPixels);
        if (isDerived(item.type)) {
            pixels = std::max(pixels, derivedOutputPixels(item).value_or(0));
            if (item.type == "iovl" && !overlayOffsetsAreNotNegative(item)) {
                pixels = kUnbounded;
            }
            // Without inputs read here libheif might still find some (its reading of a damaged
            // file can differ): not a picture this parser can vouch for.
            std::uint64_t inputs = item.inputs.empty() ? kUnbounded : 0;
            for (const std::uint64_t input : item.inputs) {
                const auto found = items_.find(input);
                inputs = found == items_.end() || !isImage(found->second.type)
                             ? kUnbounded
                             : saturatingAdd(inputs, of(input, depth + 1));
            }
            pixels = std::max(pixels, inputs);
        }
        open_.erase(id);
        known_.emplace(id, pixels);
        return pixels;
    }

  private:
    const Items& items_;
    std::map<std::uint64_t, std::uint64_t> known_;
    std::set<std::uint64_t> open_;
};

}  // namespace

std::optional<std::uint64_t> largestDecodedPixels(Bytes file) {
    std::optional<std::uint64_t> largest;
    const std::vector<Box> top = boxesIn(file);
    const Box* meta = find(top, "meta");
    if (meta == nullptr || meta->body.size() < 4) {
        return largest;
    }
    const std::vector<Box> inMeta = boxesIn(meta->body.subspan(4));
    const Box* info = find(inMeta, "iinf");
    Items items = info != nullptr ? itemsIn(info->body) : Items{};
    // Every codec configuration counts, associated with an item or not.
    std::vector<Box> properties;
    const Box* associations = nullptr;
    if (const Box* container = find(inMeta, "iprp")) {
        const std::vector<Box> inContainer = boxesIn(container->body);
        if (const Box* propertyBoxes = find(inContainer, "ipco")) {
            properties = boxesIn(propertyBoxes->body);
        }
        if (const Box* found = find(inContainer, "ipma")) {
            associations = found;
        }
        for (const Box& property : properties) {
            if (property.type == "av1C" && property.body.size() > 4) {
                collectAv1(property.body.subspan(4), largest);
            } else if (property.type == "hvcC") {
                collectHevcConfiguration(property.body, largest);
            }
        }
        if (associations != nullptr) {
            associateProperties(associations->body, properties, items, largest);
        }
    }
    if (const Box* references = find(inMeta, "iref")) {
        readInputs(references->body, items);
    }
    if (const Box* locations = find(inMeta, "iloc")) {
        const Box* inlineData = find(inMeta, "idat");
        if (!locateItemData(file, locations->body,
                            inlineData != nullptr ? inlineData->body : Bytes{}, items)) {
            return kUnbounded;
        }
    }
    if (!readCodedData(file.size(), items, largest)) {
        return kUnbounded;
    }
    DecodedPixels decoded(items);
    for (const auto& [id, item] : items) {
        const std::uint64_t pixels = decoded.of(id, 0);
        if (pixels > 0) {
            largest = std::max(largest.value_or(0), pixels);
        }
    }
    return largest;
}

}  // namespace lumetra
