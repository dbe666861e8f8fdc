#pragma once

#include "glyphscan/process/quiet_standard_error.h"

namespace glyphscan {

// OpenCV's own log lines ("[ERROR:0@0.1] global onnx_importer.cpp ...") are switched off and
// standard error points at /dev/null while OpenCV runs.
class OpenCvQuiet {
  public:
    OpenCvQuiet();

  private:
    QuietStandardError quiet_;
};

}  // namespace glyphscan
