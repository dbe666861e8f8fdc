#pragma once

#include <optional>
#include <string>

#include "pixfetch/session/picker_item.h"

namespace pixfetch {

// A chosen local file. Its bytes are read once, on a GIO worker thread, from the descriptor that
// was checked to be a regular file within the size limit; the answer comes on the main context.
// Its content type is guessed by GIO from the name and the bytes that were read.
class GioPickerItem final : public PickerItem {
  public:
    explicit GioPickerItem(std::string path) : path_(std::move(path)) {}

    void loadBytes(std::function<void(LoadOutcome)> completion) override;
    std::vector<ContentType> supportedContentTypes() const override;

  private:
    std::string path_;
    // Set by a successful load, so that the file is not opened again to learn its type.
    std::shared_ptr<std::optional<std::vector<ContentType>>> loadedTypes_ =
        std::make_shared<std::optional<std::vector<ContentType>>>();
};

}  // namespace pixfetch
