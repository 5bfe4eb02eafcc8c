/*
 * Turns an RGB picture in memory into the bytes of a PNG or BMP file and puts them on disk. Save
 * is the whole path: it checks the pixel count, the name and what already stands at the path, has
 * one encoder build the complete file in memory, and only then hands the bytes to
 * Engine::WriteFileAtomically. The encoders index the pixels without checking them, so code that
 * calls one directly must itself hold width * height * 3 bytes.
 */
#include "backends/desktop/ImageFile.hpp"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/core/FileUtil.hpp"

namespace Backends {

namespace {

// Highest byte first, the order PNG wants: 540 (0x21C) becomes 00 00 02 1C.
void PutBe(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Lowest byte first, as BMP wants: 540 in two bytes becomes 1C 02. `bytes` may be at most 4, since
// a 32-bit value cannot be shifted by 32.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The length counts the data alone, while the checksum covers the type and the data, hence `start`
// is taken after the length. An empty chunk such as IEND still takes 12 bytes: length, type and
// checksum.
void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    PutBe(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBe(out, ImageFile::Crc32(out.data() + start, out.size() - start));
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char holds for bytes above 127 where it is signed.
std::string LowerExtension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

}  // namespace

// The inversion on entry undoes the one on return, so passing an earlier result as `crc` carries
// the checksum on over the next piece of data. With no bytes, `crc` comes back unchanged.
std::uint32_t ImageFile::Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
    // Built on the first call and kept: entry n is what eight single-bit steps make of byte n,
    // which lets the loop below take a whole byte at a time.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

std::vector<std::uint8_t> ImageFile::EncodePng(const RgbImage& image) {
    const auto w = static_cast<std::uint32_t>(image.width), h = static_cast<std::uint32_t>(image.height);
    // Scanlines, each after its filter byte: 1, each byte less the one to its left, which turns the
    // flat colours of a game's frame into runs of zeros that deflate well.
    const std::size_t stride = static_cast<std::size_t>(w) * 3;
    std::vector<std::uint8_t> raw;
    raw.reserve((stride + 1) * h);
    for (std::uint32_t y = 0; y < h; ++y) {
        raw.push_back(1);
        const std::uint8_t* row = image.rgb.data() + y * stride;
        // Compares the same colour channel, three bytes back; the first pixel has no neighbour and
        // is stored as it is. The difference wraps modulo 256 (10 after 20 gives 246), and a
        // decoder's addition wraps back.
        for (std::size_t i = 0; i < stride; ++i)
            raw.push_back(static_cast<std::uint8_t>(row[i] - (i >= 3 ? row[i - 3] : 0)));
    }
    // zSize goes in as the room available, the worst case for this input, and comes out as the
    // length used, to which the buffer is then cut.
    uLongf zSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> z(zSize);
    if (compress2(z.data(), &zSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return {};
    z.resize(zSize);

    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBe(header, w);
    PutBe(header, h);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

std::vector<std::uint8_t> ImageFile::EncodeBmp(const RgbImage& image) {
    const auto w = static_cast<std::uint32_t>(image.width), h = static_cast<std::uint32_t>(image.height);
    // BMP rows are padded to a multiple of four bytes: a width of 541 needs 1623 bytes and takes
    // 1624, while 540 needs 1620 and gets no padding.
    const std::uint32_t stride = (w * 3 + 3) & ~3u;
    std::vector<std::uint8_t> out{'B', 'M'};
    // The pixels start at byte 54, after the 14-byte file header and the 40-byte info header that
    // begins with its own size.
    PutLe(out, 54 + stride * h, 4);
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);
    PutLe(out, 40, 4);
    PutLe(out, w, 4);
    PutLe(out, h, 4);  // positive: rows from the bottom
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    PutLe(out, 0, 4);
    PutLe(out, stride * h, 4);
    PutLe(out, 2835, 4);  // 72 dpi
    PutLe(out, 2835, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    // The test comes before the decrement, so the unsigned counter runs from h - 1 down to 0 and
    // stops without wrapping.
    for (std::uint32_t row = h; row-- > 0;) {
        const std::uint8_t* p = image.rgb.data() + static_cast<std::size_t>(row) * w * 3;
        // BMP stores blue first, so each pixel is turned round.
        for (std::uint32_t x = 0; x < w; ++x, p += 3)
            out.insert(out.end(), {p[2], p[1], p[0]});
        out.insert(out.end(), stride - w * 3, 0);
    }
    return out;
}

// A file called just ".png" is refused too, as std::filesystem takes that for a name with no
// extension.
std::string ImageFile::NameProblem(const std::filesystem::path& file) {
    const std::string ext = LowerExtension(file);
    if (ext == ".png" || ext == ".bmp")
        return {};
    return "\"" + file.string() + "\": a screenshot is saved as .png or .bmp" +
           (ext.empty() ? std::string(", and the name has no extension") : ", not as " + ext);
}

bool ImageFile::Save(const std::filesystem::path& file, const RgbImage& image, std::string& error) {
    // The sign tests come first, so that no negative size is cast to a huge unsigned one.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3) {
        error = "the picture is empty or its pixels do not match its size";
        return false;
    }
    error = NameProblem(file);
    if (!error.empty())
        return false;
    // What stands in the file's place must be a file: a FIFO would hold the game until someone reads
    // it, and a link would have the picture written wherever it points.
    struct stat entry {};
    // lstat looks at a link itself, not at its target. When it fails, usually because nothing has
    // the name yet, the write goes ahead and reports any real trouble.
    if (::lstat(file.c_str(), &entry) == 0 && !S_ISREG(entry.st_mode)) {
        error = "cannot write " + file.string() + ": " +
                (S_ISLNK(entry.st_mode)    ? "a symbolic link"
                 : S_ISFIFO(entry.st_mode) ? "a FIFO"
                 : S_ISDIR(entry.st_mode)  ? "a folder"
                 : S_ISSOCK(entry.st_mode) ? "a socket"
                                           : "a device") +
                ", not a regular file, stands in its place";
        return false;
    }
    const std::vector<std::uint8_t> bytes =
        LowerExtension(file) == ".png" ? EncodePng(image) : EncodeBmp(image);
    if (bytes.empty()) {
        error = "the pixels of " + file.string() + " cannot be compressed";
        return false;
    }
    // A new file, renamed into place: never written through whatever had the name a moment before.
    std::string why;
    Engine::AtomicWriteOptions options;
    options.flush = false;  // a frame's picture: the game does not wait for the disk
    if (!Engine::WriteFileAtomically(
            file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &why,
            options)) {
        error = "cannot write " + file.string() + ": " + why;
        return false;
    }
    return true;
}

}  // namespace Backends
