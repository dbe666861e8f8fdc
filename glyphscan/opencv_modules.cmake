# The three OpenCV modules glyphscan uses (core, imgproc, dnn) as one target, glyphscan_opencv,
# found from Debian's per-module -dev packages, so that building glyphscan does not need all of
# OpenCV's modules and what they depend on.
find_path(GLYPHSCAN_OPENCV_INCLUDE_DIR opencv2/core/version.hpp PATH_SUFFIXES opencv4 REQUIRED)
file(STRINGS ${GLYPHSCAN_OPENCV_INCLUDE_DIR}/opencv2/core/version.hpp opencv_version_lines
     REGEX "^#define CV_VERSION_(MAJOR|MINOR) +[0-9]+")
string(REGEX REPLACE ".*CV_VERSION_MAJOR +([0-9]+).*" "\\1" opencv_major "${opencv_version_lines}")
string(REGEX REPLACE ".*CV_VERSION_MINOR +([0-9]+).*" "\\1" opencv_minor "${opencv_version_lines}")
if("${opencv_major}.${opencv_minor}" VERSION_LESS 4.6)
  message(FATAL_ERROR "glyphscan needs OpenCV 4.6 or later; found ${opencv_major}.${opencv_minor}")
endif()

add_library(glyphscan_opencv INTERFACE)
target_include_directories(glyphscan_opencv SYSTEM INTERFACE ${GLYPHSCAN_OPENCV_INCLUDE_DIR})
foreach(module core imgproc dnn)
  find_library(GLYPHSCAN_OPENCV_${module} opencv_${module} REQUIRED)
  target_link_libraries(glyphscan_opencv INTERFACE ${GLYPHSCAN_OPENCV_${module}})
endforeach()
