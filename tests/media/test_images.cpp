// Tests of the generated images, loaded as the game loads them (lower-left pixel first).
#include <gtest/gtest.h>

#include "tests/media/generated.h"

#include <algorithm>   // Required for: std::max
#include <cstdlib>     // Required for: std::getenv
#include <stb_image.h> // Required for: stbi_load, stbi_set_flip_vertically_on_load
#include <string>      // Required for: std::string
#include <vector>      // Required for: std::vector

namespace {

// The channel count is the one stored in the file, because load asks for no conversion.
struct ExpectedImage {
    const char *name;
    int width, height, channels;
};

const ExpectedImage IMAGES[] = {
    {"jupiter.tga", 256, 256, 4}, {"mars.tga", 256, 256, 4},  {"Mercury.tga", 256, 256, 4},
    {"Neptune.tga", 256, 256, 4}, {"Pluto.tga", 256, 256, 4}, {"Venus.tga", 256, 256, 4},
    {"mouse.tga", 32, 32, 4},     {"logo.tga", 512, 512, 4},  {"Font.tga", 512, 512, 3},
    {"bullets.tga", 128, 32, 4},  {"Ring.tga", 256, 256, 4},  {"Sat.tga", 64, 64, 4},
};

// Repeats the planet names from IMAGES; a planet added only there gets its size checked but not
// its disc.
const char *PLANETS[] = {"jupiter.tga", "mars.tga",  "Mercury.tga",
                         "Neptune.tga", "Pluto.tga", "Venus.tga"};

// A glyph cell is 32 texels of the 512 sheet; ink must stay clear of its outer 2 on each side,
// since the font advances 28 of the cell's 32 units.
constexpr int CELL = 32;
// Neighbouring cells overlap by 32 - 28 = 4 texels, which makes 2 on each side.
constexpr int CELL_GAP = 2;

std::string media_dir() {
    const char *dir = std::getenv("SKERROW_GAME_DIR");
    return std::string(dir ? dir : ".") + "/media";
}

// Rows are packed without padding, and an empty px means that loading failed. Neither accessor
// checks bounds, so a test must make sure there are pixels before it reads one.
struct Image {
    int width = 0, height = 0, channels = 0;
    std::vector<unsigned char> px;

    // Component k of the texel at (x, y), y counted upwards from the bottom row as in GL.
    int at(int x, int y, int k) const {
        // In an image 32 wide with 4 channels, component 0 of (1, 2) is at (2 * 32 + 1) * 4 = 260.
        return px[(static_cast<size_t>(y) * width + x) * channels + k];
    }
    // Takes the last channel, which is alpha only in a four-channel image; on the three-channel
    // glyph sheet it would return blue.
    int alpha(int x, int y) const {
        return at(x, y, channels - 1);
    }
};

Image load(const std::string &path) {
    Image img;
    // Without the flip row 0 would be the top of the picture, and the pointer and glyph tests
    // would look at the wrong rows.
    stbi_set_flip_vertically_on_load(1);
    unsigned char *p = stbi_load(path.c_str(), &img.width, &img.height, &img.channels, 0);
    if (p != nullptr) {
        // The pixels are copied so that the decoder's buffer can be freed at once. On failure px
        // stays empty.
        img.px.assign(p, p + static_cast<size_t>(img.width) * img.height * img.channels);
        stbi_image_free(p);
    }
    return img;
}

// The brightest red in sheet cell i (column i mod 16, row i div 16 from the image's top).
int brightest_in_cell(const Image &sheet, int i, int x_from, int x_to) {
    // x_from and x_to count from the cell's left edge, with x_to excluded. Cell 161 is column 1,
    // row 10, so in a sheet 512 high cx is 32, top is 511 - 320 = 191, and the rows read are 160
    // to 191.
    const int cx = (i % 16) * CELL;
    const int top = sheet.height - 1 - (i / 16) * CELL;
    int most = 0;
    for (int y = top - CELL + 1; y <= top; ++y) {
        for (int x = cx + x_from; x < cx + x_to; ++x) {
            most = std::max(most, sheet.at(x, y, 0));
        }
    }
    return most;
}

int transparent_share_percent(const Image &img) {
    // Only an alpha of exactly 0 counts as clear. The division rounds down, so 59.9 percent is
    // reported as 59 and misses a floor of 60. An image without pixels would divide by zero, hence
    // the callers' check of px.
    long clear = 0;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            clear += img.alpha(x, y) == 0;
        }
    }
    return static_cast<int>(clear * 100 / (static_cast<long>(img.width) * img.height));
}

TEST(GeneratedImages, EveryImageLoadsWithItsSizeAndChannels) {
    for (const ExpectedImage &expected : IMAGES) {
        SCOPED_TRACE(expected.name);
        const Image img = load(media_dir() + "/" + expected.name);
        // ASSERT leaves the whole test, so the images after the first unreadable one are not
        // looked at.
        ASSERT_FALSE(img.px.empty()) << "missing or unreadable";
        EXPECT_EQ(img.width, expected.width);
        EXPECT_EQ(img.height, expected.height);
        EXPECT_EQ(img.channels, expected.channels);
    }
}

TEST(GeneratedImages, PlanetsFillTheirSquareAsAnOpaqueDisc) {
    for (const char *name : PLANETS) {
        SCOPED_TRACE(name);
        const Image img = load(media_dir() + "/" + name);
        ASSERT_FALSE(img.px.empty());
        const int w = img.width;
        const int h = img.height;
        // Clear corners rule out a filled square, and the opaque points near the four sides rule
        // out a disc that is too small.
        EXPECT_EQ(img.alpha(0, 0), 0);
        EXPECT_EQ(img.alpha(w - 1, 0), 0);
        EXPECT_EQ(img.alpha(0, h - 1), 0);
        EXPECT_EQ(img.alpha(w - 1, h - 1), 0);
        EXPECT_EQ(img.alpha(w / 2, h / 2), 255);
        // The disc reaches to within a few texels of every side.
        EXPECT_EQ(img.alpha(3, h / 2), 255);
        // w - 4 mirrors column 3: each is the fourth texel from its side, 3 and 252 in an image
        // 256 wide.
        EXPECT_EQ(img.alpha(w - 4, h / 2), 255);
        EXPECT_EQ(img.alpha(w / 2, 3), 255);
        EXPECT_EQ(img.alpha(w / 2, h - 4), 255);
    }
}

TEST(GeneratedImages, SpritesDrawnOverTheSkyHaveTransparentParts) {
    const struct {
        const char *name;
        int min_clear_percent;
    } cases[] = {{"Ring.tga", 60}, {"Sat.tga", 30}, {"mouse.tga", 30}, {"logo.tga", 30}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Image img = load(media_dir() + "/" + c.name);
        ASSERT_FALSE(img.px.empty());
        EXPECT_GE(transparent_share_percent(img), c.min_clear_percent);
        // A wholly transparent image would pass the share check with 100 percent, so something
        // nearly opaque must exist as well.
        int most = 0;
        for (int y = 0; y < img.height; ++y) {
            for (int x = 0; x < img.width; ++x) {
                most = std::max(most, img.alpha(x, y));
            }
        }
        EXPECT_GE(most, 200) << "nothing solid to see";
    }
}

TEST(GeneratedImages, RingIsABrightCircleAtTheEdgeOfItsSquare) {
    const Image img = load(media_dir() + "/Ring.tga");
    ASSERT_FALSE(img.px.empty());
    const int w = img.width;
    const int h = img.height;
    EXPECT_EQ(img.alpha(w / 2, h / 2), 0);
    EXPECT_EQ(img.alpha(0, 0), 0);
    // Along each axis the brightest texel lies in the outer sixteenth of the half-width.
    const struct {
        int x0, y0, dx, dy;
    } rays[] = {
        {w / 2, h / 2, 1, 0}, {w / 2, h / 2, -1, 0}, {w / 2, h / 2, 0, 1}, {w / 2, h / 2, 0, -1}};
    for (const auto &r : rays) {
        int best = 0;
        int best_at = 0;
        for (int t = 0; t < w / 2; ++t) {
            const int a = img.alpha(r.x0 + r.dx * t, r.y0 + r.dy * t);
            // The strict comparison keeps the innermost of equally opaque texels, so a band that
            // is already solid further in fails the position check.
            if (a > best) {
                best = a;
                best_at = t;
            }
        }
        EXPECT_GE(best, 200);
        // For a width of 256 this is 128 - 8 = 120, out of a last step of 127.
        EXPECT_GE(best_at, w / 2 - w / 32);
        EXPECT_GE(img.at(r.x0 + r.dx * best_at, r.y0 + r.dy * best_at, 0), 200) << "not bright";
    }
}

TEST(GeneratedImages, PointerTipIsTheUpperLeftCorner) {
    const Image img = load(media_dir() + "/mouse.tga");
    ASSERT_FALSE(img.px.empty());
    // As loaded, the top row is the last one.
    EXPECT_GT(img.alpha(0, img.height - 1), 128);
    // The other three corners must be clear, so a mirrored or upside-down pointer fails.
    EXPECT_EQ(img.alpha(img.width - 1, 0), 0);
    EXPECT_EQ(img.alpha(img.width - 1, img.height - 1), 0);
    EXPECT_EQ(img.alpha(0, 0), 0);
}

TEST(GeneratedImages, GlyphSheetHoldsBothSetsInTheirCells) {
    const Image sheet = load(media_dir() + "/Font.tga");
    // A missing file leaves channels at 0, so this also stops the test before it indexes an empty
    // vector.
    ASSERT_EQ(sheet.channels, 3);
    // Cells start at the space, code 32, so 'A' is cell 33: column 1, row 2. The second set begins
    // 128 cells, or 8 rows, further down.
    const int a = 'A' - 32;
    EXPECT_GE(brightest_in_cell(sheet, a, 0, CELL), 200) << "set 0 'A'";
    EXPECT_GE(brightest_in_cell(sheet, 128 + a, 0, CELL), 200) << "set 1 'A'";
    EXPECT_EQ(brightest_in_cell(sheet, 0, 0, CELL), 0) << "set 0 space";
    EXPECT_EQ(brightest_in_cell(sheet, 128, 0, CELL), 0) << "set 1 space";
    // Every printable character has ink, and none reaches the strips neighbours overlap.
    for (int set = 0; set < 2; ++set) {
        // Codes 33 to 126 give cells 1 to 94 in the first set and 129 to 222 in the second.
        for (int c = '!'; c <= '~'; ++c) {
            const int i = 128 * set + c - 32;
            SCOPED_TRACE(std::string("set ") + std::to_string(set) + " '" + char(c) + "'");
            EXPECT_GE(brightest_in_cell(sheet, i, 0, CELL), 128);
            // The strips are columns 0 and 1 here and 30 and 31 below; a faint edge of up to 16 is
            // tolerated.
            EXPECT_LE(brightest_in_cell(sheet, i, 0, CELL_GAP), 16);
            EXPECT_LE(brightest_in_cell(sheet, i, CELL - CELL_GAP, CELL), 16);
        }
    }
}

TEST(GeneratedImages, TwoRunsWriteTheSameBytes) {
    const std::string first = run_mkmedia("");
    const std::string second = run_mkmedia("");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    for (const ExpectedImage &expected : IMAGES) {
        SCOPED_TRACE(expected.name);
        const std::string a = read_bytes(first + "/media/" + expected.name);
        const std::string b = read_bytes(second + "/media/" + expected.name);
        // Two unreadable files would both come back as empty strings and compare equal, so
        // emptiness is checked separately.
        EXPECT_FALSE(a.empty());
        // Comparing inside EXPECT_TRUE keeps the binary contents out of a failure message, and a
        // mismatch still lets the loop finish and both folders be removed.
        EXPECT_TRUE(a == b);
    }
    EXPECT_TRUE(remove_run(first));
    EXPECT_TRUE(remove_run(second));
}

} // namespace
