# The export's Linux adapters: libvips as the codec (with an HEVC decoder of ours for libheif), POSIX calls for the export directory and
# its files, the machine's cores and free memory, and the materialize that joins them to the
# export's logic. A program links pixfetch_platform_export for the working materialize().
pkg_check_modules(VIPS REQUIRED IMPORTED_TARGET vips)
pkg_check_modules(PIXFETCH_HEIF REQUIRED IMPORTED_TARGET libheif libde265)

lumetra_library(pixfetch_platform_export ROOT ${PIXFETCH_INCLUDE_ROOT}
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/png_chunks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tiff_images.cpp
    ${CMAKE_CURRENT_LIST_DIR}/heif_coded_size.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hevc_decoder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vips_codec.cpp
    ${CMAKE_CURRENT_LIST_DIR}/export_files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/machine_resources.cpp
    ${CMAKE_CURRENT_LIST_DIR}/system_materialize.cpp
  PUBLIC pixfetch_export PkgConfig::VIPS PkgConfig::PIXFETCH_HEIF)
