/*
 * Checks the image writer by reading its output back with other code: PNG bytes go through a small
 * decoder here that inflates with zlib, BMP files through SDL. Sample makes the pictures the tests
 * encode or save, and Be reads the big-endian numbers for DecodePng. The later tests pin down what
 * Save refuses: pixel buffers of the wrong length, other file names, and directory entries that
 * are no regular file. Files that are meant to be written carry the process id in their path, so
 * test processes running side by side do not meet.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "HostileEntries.hpp"
#include "backends/desktop/ImageFile.hpp"

using Backends::ImageFile;
using Backends::RgbImage;

namespace {

// Each pixel depends on both x and y, so swapped axes, a shifted row or exchanged channels show up
// in a comparison. The casts wrap at 256: x = 37 gives 259, stored as 3.
RgbImage Sample(int w, int h) {
    RgbImage img;
    img.width = w;
    img.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.rgb.insert(img.rgb.end(), {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 5),
                                           static_cast<std::uint8_t>((x + y) & 0xFF)});
    return img;
}

// PNG stores its numbers with the highest byte first: 0, 0, 1, 44 reads as 300. The caller must
// keep at + 3 inside the vector.
std::uint32_t Be(const std::vector<std::uint8_t>& d, std::size_t at) {
    return static_cast<std::uint32_t>(d[at] << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3]);
}

// Reads back what EncodePng writes: checks every chunk's CRC, inflates the image data (zlib checks
// its Adler-32), undoes each scanline's filter and returns the pixels.
std::vector<std::uint8_t> DecodePng(const std::vector<std::uint8_t>& png, int& w, int& h) {
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_EQ(std::memcmp(png.data(), signature, 8), 0);
    std::vector<std::uint8_t> z;
    // Here at stands on a chunk's length field. Four bytes of type follow, then the data from at +
    // 8, then the CRC at at + 8 + length.
    for (std::size_t at = 8; at < png.size();) {
        const std::uint32_t length = Be(png, at);
        const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               png.begin() + static_cast<std::ptrdiff_t>(at + 8));
        // A chunk's CRC covers its type and data but not its length field, hence length + 4 bytes
        // starting at the type.
        EXPECT_EQ(ImageFile::Crc32(png.data() + at + 4, length + 4), Be(png, at + 8 + length)) << type;
        if (type == "IHDR") {
            w = static_cast<int>(Be(png, at + 8));
            h = static_cast<int>(Be(png, at + 12));
            // Bit depth 8 and colour type 2 mean plain RGB with one byte a channel; the three
            // bytes per pixel assumed below depend on it.
            EXPECT_EQ(png[at + 16], 8);
            EXPECT_EQ(png[at + 17], 2);
        } else if (type == "IDAT") {
            // A PNG may split its image data over several IDAT chunks that form one zlib stream,
            // so they are joined before inflating.
            z.insert(z.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                     png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        }
        // The 12 bytes are length, type and CRC, four each: an IHDR with 13 bytes of data advances
        // by 25.
        at += 12 + length;
    }
    const std::size_t row = static_cast<std::size_t>(w) * 3;
    // One filter byte stands before each scanline: 150 by 200 pixels inflate to (450 + 1) * 200 =
    // 90200 bytes.
    std::vector<std::uint8_t> raw((row + 1) * static_cast<std::size_t>(h));
    // uncompress reads the buffer's capacity from size and leaves the number of bytes produced
    // there, so the comparison after it catches a stream that is too short.
    uLongf size = static_cast<uLongf>(raw.size());
    EXPECT_EQ(uncompress(raw.data(), &size, z.data(), static_cast<uLong>(z.size())), Z_OK);
    EXPECT_EQ(size, raw.size());
    std::vector<std::uint8_t> pixels;
    for (std::size_t y = 0; y < static_cast<std::size_t>(h); ++y) {
        const std::uint8_t filter = raw[y * (row + 1)];
        // Only filters 0 (None) and 1 (Sub) are undone below; a row with another filter would come
        // out as wrong pixels.
        EXPECT_TRUE(filter == 0 || filter == 1) << "row " << y;
        for (std::size_t i = 0; i < row; ++i) {
            std::uint8_t v = raw[y * (row + 1) + 1 + i];
            // Sub stores the difference from the same channel of the pixel to the left, modulo
            // 256: a left value of 250 and a stored 10 give 4. The first pixel of a row has no
            // left neighbour and is taken as it stands.
            if (filter == 1 && i >= 3)
                v = static_cast<std::uint8_t>(v + pixels[pixels.size() - 3]);
            pixels.push_back(v);
        }
    }
    return pixels;
}

TEST(ImageFile, PngHoldsThePixelsAndDeflatesFlatColours) {
    const RgbImage img = Sample(150, 200);
    int w = 0, h = 0;
    EXPECT_EQ(DecodePng(ImageFile::EncodePng(img), w, h), img.rgb);
    EXPECT_EQ(w, 150);
    EXPECT_EQ(h, 200);

    // A frame of flat colour, as most of a game's picture is, takes a small part of its pixels' bytes.
    RgbImage flat;
    flat.width = 540;
    flat.height = 960;
    for (int i = 0; i < flat.width * flat.height; ++i)
        flat.rgb.insert(flat.rgb.end(), {170, 210, 240});
    const std::vector<std::uint8_t> png = ImageFile::EncodePng(flat);
    // 540 * 960 * 3 is 1555200 bytes, so the whole PNG must stay below 15552.
    EXPECT_LT(png.size(), flat.rgb.size() / 100);
    EXPECT_EQ(DecodePng(png, w, h), flat.rgb);
}

// DecodePng checks chunks with ImageFile::Crc32 itself, so a wrong checksum function could agree
// with its own output. This fixed value ties it to the standard CRC-32.
TEST(ImageFile, CrcMatchesTheKnownValue) {
    const char* text = "123456789";
    EXPECT_EQ(ImageFile::Crc32(reinterpret_cast<const std::uint8_t*>(text), 9), 0xCBF43926u);
}

// A width of 13 makes rows of 39 bytes, which BMP pads to 40, so a mistake in the padding would
// shift the later rows.
TEST(ImageFile, BmpLoadsBackWithSdl) {
    const RgbImage img = Sample(13, 7);  // rows padded to four bytes
    const auto file =
        std::filesystem::temp_directory_path() / ("trimline_image_" + std::to_string(getpid()) + ".bmp");
    std::string error;
    ASSERT_TRUE(ImageFile::Save(file, img, error)) << error;
    SDL_Surface* loaded = SDL_LoadBMP(file.string().c_str());
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    // RGB24 puts the bytes in the order R, G, B, as img.rgb has them, whatever layout SDL chose
    // when loading.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgb, nullptr);
    ASSERT_EQ(rgb->w, 13);
    ASSERT_EQ(rgb->h, 7);
    // Rows are compared one at a time because the surface's pitch may be larger than the 39 bytes
    // of pixels.
    for (int y = 0; y < 7; ++y)
        EXPECT_EQ(std::memcmp(static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch,
                              img.rgb.data() + y * 13 * 3, 13 * 3),
                  0)
            << "row " << y;
    SDL_FreeSurface(rgb);
    std::filesystem::remove(file);
}

TEST(ImageFile, RefusesPixelsThatDoNotMatchTheSize) {
    RgbImage img = Sample(4, 4);
    // 4 by 4 pixels need 48 bytes; this leaves 47.
    img.rgb.pop_back();
    std::string error;
    EXPECT_FALSE(ImageFile::Save(std::filesystem::temp_directory_path() / "trimline_bad.png", img, error));
    EXPECT_FALSE(error.empty());
}

// A screenshot is a .png or a .bmp: another name is refused, not written as a BMP under that name.
TEST(ImageFile, NamesOtherThanPngOrBmpAreRefused) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("trimline-shot-names-" + std::to_string(::getpid()));
    // A directory left by an earlier process with the same id could hold files that upset the
    // exists checks.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The last extension decides, and as a whole: neither "shot.png.txt" nor "shot.PNGX" counts as
    // a PNG.
    for (const char* name : {"shot.jpg", "shot.jpeg", "shot", "shot.png.txt", "shot.PNGX"}) {
        std::string error;
        EXPECT_FALSE(ImageFile::Save(dir / name, Sample(4, 4), error)) << name;
        EXPECT_NE(error.find("a screenshot is saved as .png or .bmp"), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    }
    // Upper and lower case are treated alike, and NameProblem must agree with Save by returning
    // nothing for these names.
    for (const char* name : {"shot.png", "shot.PNG", "shot.bmp", "shot.Bmp"}) {
        std::string error;
        EXPECT_TRUE(ImageFile::Save(dir / name, Sample(4, 4), error)) << name << ": " << error;
        EXPECT_TRUE(ImageFile::NameProblem(dir / name).empty());
    }
    std::filesystem::remove_all(dir);
}

// Whatever stands in the screenshot's place that is no regular file (a FIFO above all, which would
// hold the game until someone read it) is refused at once, and nothing is written through a link.
TEST(ImageFile, EntriesThatAreNoRegularFileAreRefusedWithoutWaiting) {
    HostileEntries::HangGuard guard;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("trimline-shot-" + std::to_string(::getpid()));
    for (const HostileEntries::Kind kind : HostileEntries::AllKinds()) {
        // Each kind is set up under the same name, so whatever the previous round left there goes
        // first.
        std::filesystem::remove_all(dir);
        HostileEntries::Entry entry(kind, dir / "shot.png", dir / "outside");
        std::string error;
        EXPECT_FALSE(ImageFile::Save(entry.At(), Sample(4, 4), error)) << HostileEntries::Name(kind);
        EXPECT_NE(error.find("cannot write " + entry.At().string()), std::string::npos) << error;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
        entry.ExpectNothingWrittenThrough(std::string("screenshot, ") + HostileEntries::Name(kind));
    }
    // A regular file there is replaced whole.
    std::filesystem::remove_all(dir / "shot.png");
    std::FILE* f = std::fopen((dir / "shot.png").c_str(), "w");
    std::fputs("old", f);
    std::fclose(f);
    std::string error;
    EXPECT_TRUE(ImageFile::Save(dir / "shot.png", Sample(4, 4), error)) << error;
    // A PNG begins with the byte 0x89 and then the letters PNG, so characters 1 to 3 tell the new
    // content from "old".
    EXPECT_EQ(HostileEntries::Bytes(dir / "shot.png").substr(1, 3), "PNG");
    std::filesystem::remove_all(dir);
}

}  // namespace
