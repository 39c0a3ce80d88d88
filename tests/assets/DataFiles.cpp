// File helpers of the asset tests.
#include "tests/assets/DataFiles.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

// These helpers load data files as raw bytes or as decoded JPEG pixels, and look names up with
// ASCII letter case folded by Lower. Unreadable files, missing names and offsets past the end give
// empty or zero results that callers must check. DecodeJPEG relies on TJpegError and OnJpegError
// to return from libjpeg errors by a long jump.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// The manager must stay the first member: OnJpegError casts its address back to the whole struct.
struct TJpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// An error_exit handler must not return to libjpeg, and the default one ends the process.
void OnJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<TJpegError*>(info->err)->jump, 1);
}

}  // namespace

std::string DataDir() {
  return SourceDir() + "/Data/";
}

TBytes ReadBytes(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (Lower(entry.path().filename().string()) == Lower(name)) return entry.path().string();
  return "";
}

uint32_t LittleEndian16(const TBytes& bytes, size_t offset) {
  return offset + 2 <= bytes.size() ? uint32_t(bytes[offset] | bytes[offset + 1] << 8) : 0;
}

uint32_t LittleEndian32(const TBytes& bytes, size_t offset) {
  // Bytes 78 56 34 12 give 0x12345678.
  return offset + 4 <= bytes.size() ? LittleEndian16(bytes, offset) | LittleEndian16(bytes, offset + 2) << 16
                                    : 0;
}

bool DecodeJPEG(const std::string& fileName, TDecodedJPEG& out) {
  std::FILE* file = std::fopen(fileName.c_str(), "rb");
  if (file == nullptr) return false;
  jpeg_decompress_struct info{};
  TJpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  // Must precede the first libjpeg call that can fail. On failure out may already be partly
  // filled.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  // Set after the header is read, since reading it resets this field to a default.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  out.width = int(info.output_width);
  out.height = int(info.output_height);
  out.rgb.assign(size_t(out.width) * out.height * 3, 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.rgb.data() + size_t(info.output_scanline) * out.width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return true;
}

}  // namespace halvane::test
