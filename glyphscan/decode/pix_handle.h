/*
 * Owns a Leptonica picture reference and gives it up through pixDestroy.
 */
#pragma once

#include <leptonica/allheaders.h>

#include <memory>

namespace glyphscan {

struct PixDeleter {
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};

using PixHandle = std::unique_ptr<PIX, PixDeleter>;

}  // namespace glyphscan
