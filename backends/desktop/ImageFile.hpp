#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Backends {

// An 8-bit RGB picture, rows from the top.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3
};

// Screenshots. PNG files are deflated by zlib after the "sub" filter (small enough to keep pictures
// of the game in the repository); BMP is the plain 24-bit kind.
class ImageFile {
public:
    // Empty when zlib cannot deflate the pixels (out of memory).
    static std::vector<std::uint8_t> EncodePng(const RgbImage& image);
    static std::vector<std::uint8_t> EncodeBmp(const RgbImage& image);
    // Empty when `file` names a picture this class writes (.png or .bmp, in any case), else why not.
    static std::string NameProblem(const std::filesystem::path& file);
    // Writes PNG or BMP after the file's extension; false with `error` on failure: another extension,
    // or something other than a regular file (a FIFO, a folder, a link) in the file's place. The file
    // is written beside and renamed into place.
    static bool Save(const std::filesystem::path& file, const RgbImage& image, std::string& error);
    static std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
};

}  // namespace Backends
