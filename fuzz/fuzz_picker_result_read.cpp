// Reading a pixfetch document back: any text either fails cleanly or round-trips.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pixfetch/result/write_result.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view document(reinterpret_cast<const char*>(data), size);
    auto result = pixfetch::decodePickerResult(document);
    if (!result) return 0;
    // A document that was read must be writable again and read back as the same record.
    auto encoded = pixfetch::encodePickerResult(*result);
    if (!encoded) std::abort();
    auto again = pixfetch::decodePickerResult(*encoded);
    if (!again || !(*again == *result)) std::abort();
    return 0;
}
