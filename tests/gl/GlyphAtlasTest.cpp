#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "backends/gl/FontSet.hpp"
#include "backends/gl/GlyphAtlas.hpp"
#include "gl/OffscreenGl.hpp"

using Backends::FontSet;
using Backends::GlyphAtlas;

namespace {

// A context to fill and read back the atlas's texture, and the default fonts.
struct OffscreenGl : GlTest::OffscreenGl {
    std::shared_ptr<FontSet> fonts;

    void SetUp() override {
        GlTest::OffscreenGl::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string error;
        fonts = FontSet::Open(FontSet::DefaultPaths(), error);
        ASSERT_TRUE(fonts) << error;
    }

    static std::vector<std::uint8_t> Texels(const GlyphAtlas& atlas) {
        std::vector<std::uint8_t> texels(static_cast<std::size_t>(atlas.Size() * atlas.Size()));
        glBindTexture(GL_TEXTURE_2D, atlas.Texture());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    }

    // Asks for capitals at `pixels` until the atlas is full; the number that fitted.
    int FillUp(GlyphAtlas& atlas, int pixels) {
        for (int n = 0; n < 10000; ++n)
            if (!atlas.Get(*fonts, 0, U'A' + static_cast<char32_t>(n % 26), pixels + n / 26))
                return n;
        return -1;
    }
};

TEST_F(OffscreenGl, AtlasStartsSmallAndDoublesAtEachClearAfterFillingUp) {
    GlyphAtlas atlas(1024, 128);
    ASSERT_TRUE(atlas.Init());
    EXPECT_EQ(atlas.Size(), 128);
    // A clear that did not follow a full atlas keeps the size.
    ASSERT_NE(atlas.Get(*fonts, 0, U'A', 40), nullptr);
    atlas.Clear();
    EXPECT_EQ(atlas.Size(), 128);

    std::vector<int> fitted;
    for (int expected : {256, 512, 1024, 1024}) {
        fitted.push_back(FillUp(atlas, 60));
        atlas.Clear();
        EXPECT_EQ(atlas.Size(), expected);
    }
    EXPECT_GT(fitted[1], fitted[0]);
    EXPECT_GT(fitted[3], fitted[2]);
    // After the clear the glyphs come back, at texture corners of the grown size.
    const GlyphAtlas::Glyph* a = atlas.Get(*fonts, 0, U'A', 60);
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR((a->uvMax.x - a->uvMin.x) * 1024.0f, static_cast<float>(a->size.x), 1e-3f);
}

// The texture is never filled as a whole (what it holds at first is up to the driver), so each glyph
// must bring the blank frame that filtering reads around it.
TEST_F(OffscreenGl, EveryGlyphHasABlankFrameOverWhatWasThereBefore) {
    GlyphAtlas atlas(256, 256);
    ASSERT_TRUE(atlas.Init());
    ASSERT_EQ(atlas.Size(), 256);
    // A driver that hands back the old storage full of ink.
    const std::vector<std::uint8_t> ink(256 * 256, 255);
    glBindTexture(GL_TEXTURE_2D, atlas.Texture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 256, GL_RED, GL_UNSIGNED_BYTE, ink.data());
    for (char32_t c : {U'.', U'i', U'-', U'\''}) {
        const GlyphAtlas::Glyph* g = atlas.Get(*fonts, 0, c, 30);
        ASSERT_NE(g, nullptr);
        ASSERT_GT(g->size.x, 0);
        const std::vector<std::uint8_t> texels = Texels(atlas);
        const int x0 = static_cast<int>(g->uvMin.x * 256.0f + 0.5f) - 1;
        const int y0 = static_cast<int>(g->uvMin.y * 256.0f + 0.5f) - 1;
        const int x1 = x0 + g->size.x + 1, y1 = y0 + g->size.y + 1;
        int inked = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const std::uint8_t t = texels[static_cast<std::size_t>(y * 256 + x)];
                if (x == x0 || x == x1 || y == y0 || y == y1)
                    EXPECT_EQ(t, 0) << "U+" << std::hex << static_cast<unsigned>(c) << " at " << std::dec << x
                                    << "," << y;
                else
                    inked += t > 0 ? 1 : 0;
            }
        EXPECT_GT(inked, 0);
    }
}

}  // namespace
