/*
 * Wraps libpng and libjpeg so that callers deal in byte vectors and exceptions. Errors from both
 * arrive by longjmp, so each function arms setjmp before the encoding or decoding calls, and the
 * landing branch frees the library's state and throws. The writers check the buffer size first and
 * flush last; the readers return what the header says along with the pixels.
 */
#include "images.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace terrain {

namespace {

// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileClose {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileClose>;

File open(const std::string& path, const char* mode) {
  File f(std::fopen(path.c_str(), mode));
  if (!f) throw std::runtime_error("cannot open " + path);
  return f;
}

// libjpeg reports errors by calling error_exit; jump back to the caller.
struct JpegError {
  // Must stay the first member: libjpeg is handed only the address of mgr, and jpeg_fail casts
  // that pointer back to the whole JpegError.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};
// libjpeg expects error_exit not to return. The message is formatted before the jump, because the
// landing branch destroys the codec object and then throws with the text.
void jpeg_fail(j_common_ptr info) {
  auto* e = reinterpret_cast<JpegError*>(info->err);
  info->err->format_message(info, e->text);
  std::longjmp(e->jump, 1);
}

}  // namespace

void write_png(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb) {
  if (rgb.size() != size_t(w) * h * 3) throw std::runtime_error("png: wrong pixel count");
  File f = open(path, "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("png: out of memory");
  }
  // Built before setjmp so that a longjmp does not leap over its destructor.
  std::vector<png_bytep> rows(h);
  for (int y = 0; y < h; ++y) rows[y] = const_cast<png_bytep>(rgb.data() + size_t(y) * w * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("png: cannot write " + path);
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may first meet a full disk here, and FileClose ignores the result of fclose, so
  // this check has to report it.
  if (std::fflush(f.get()) != 0) throw std::runtime_error("png: cannot write " + path);
}

void write_jpeg(const std::string& path, int w, int h, const std::vector<uint8_t>& grey, int quality) {
  if (grey.size() != size_t(w) * h) throw std::runtime_error("jpeg: wrong pixel count");
  File f = open(path, "wb");
  jpeg_compress_struct info{};
  JpegError err{};
  // jpeg_std_error fills in the default handlers, so error_exit must be replaced after it.
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  // Armed before jpeg_create_compress, which may itself fail; destroying the still zeroed info
  // then does nothing.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    throw std::runtime_error(std::string("jpeg: ") + err.text);
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, f.get());
  info.image_width = w;
  info.image_height = h;
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  // The defaults depend on in_color_space, so that is set first, and they reset the quality
  // tables, so jpeg_set_quality comes after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  info.optimize_coding = TRUE;
  info.dct_method = JDCT_ISLOW;  // the exact integer transform: the same bytes on every run
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(grey.data() + size_t(info.next_scanline) * w);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  if (std::fflush(f.get()) != 0) throw std::runtime_error("jpeg: cannot write " + path);
}

Image read_png(const std::string& path) {
  File f = open(path, "rb");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw std::runtime_error("png: out of memory");
  }
  Image img;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error("png: cannot read " + path);
  }
  png_init_io(png, f.get());
  png_read_info(png, info);
  img.w = int(png_get_image_width(png, info));
  img.h = int(png_get_image_height(png, info));
  img.color_type = png_get_color_type(png, info);
  img.bit_depth = png_get_bit_depth(png, info);
  img.interlace = png_get_interlace_type(png, info);
  img.channels = png_get_channels(png, info);
  // The size cap keeps a bad header from asking for a huge buffer: 8192 x 8192 with 4 channels is
  // 256 MiB. Callers must look at the header fields before indexing pixels, as check_images does.
  if (img.bit_depth != 8 || img.w <= 0 || img.h <= 0 || img.w > 8192 || img.h > 8192 || img.interlace) {
    png_destroy_read_struct(&png, &info, nullptr);
    return img;  // the caller reports the header; no pixels
  }
  img.pixels.resize(size_t(img.w) * img.h * img.channels);
  rows.resize(img.h);
  for (int y = 0; y < img.h; ++y) rows[y] = img.pixels.data() + size_t(y) * img.w * img.channels;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return img;
}

Image read_jpeg(const std::string& path) {
  File f = open(path, "rb");
  jpeg_decompress_struct info{};
  JpegError err{};
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  Image img;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    throw std::runtime_error(std::string("jpeg: ") + err.text);
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, f.get());
  jpeg_read_header(&info, TRUE);
  img.progressive = info.progressive_mode;
  // This call fills in the output size and component count used below, while progressive_mode is
  // already known from the header.
  jpeg_start_decompress(&info);
  img.w = int(info.output_width);
  img.h = int(info.output_height);
  img.channels = info.output_components;
  img.pixels.resize(size_t(img.w) * img.h * img.channels);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = img.pixels.data() + size_t(info.output_scanline) * img.w * img.channels;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return img;
}

}  // namespace terrain
