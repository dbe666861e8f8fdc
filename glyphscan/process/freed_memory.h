#pragma once

namespace glyphscan {

// Keeps memory the process frees for its own later allocations instead of handing it back to
// the kernel. glyphscan reads one picture and ends: the detector's buffers, then the
// recogniser's, then Tesseract's come and go one after the other, and each page the kernel
// gives again is faulted in and cleared again (a tenth of a second a picture here). Called once,
// first thing.
void keepFreedMemoryForReuse();

}  // namespace glyphscan
