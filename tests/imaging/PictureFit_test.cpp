// Fitting a picture into a frame of another size: where it stands (bands across a wider
// picture, from top to bottom beside a taller one), padded rows read and written by their
// pixels only, and a box filter in which every picture pixel counts exactly once.
#include "imaging/PictureFit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ms::imaging::FitPicture;
using ms::imaging::PlaceOfFit;
using ms::imaging::Rgb24RowBytes;

// A picture of width x height pixels of one colour, in rows padded to 4 bytes whose padding
// holds 0xFF, so that a padding byte read as a pixel shows. Exactly as long as its rows.
std::vector<uint8_t> Picture(int width, int height, uint8_t blue, uint8_t green, uint8_t red) {
    std::vector<uint8_t> rows(static_cast<size_t>(Rgb24RowBytes(width) * height), 0xFF);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = rows.data() + y * Rgb24RowBytes(width) + x * 3;
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    return rows;
}

uint8_t* Pixel(std::vector<uint8_t>& rows, int width, int x, int y) {
    return rows.data() + y * Rgb24RowBytes(width) + x * 3;
}

struct Fit {
    int width, height, frameWidth, frameHeight;
    int left, first, fitWidth, fitHeight; // where the picture stands
};

std::string Name(const Fit& c) {
    return std::to_string(c.width) + "x" + std::to_string(c.height) + " into " +
           std::to_string(c.frameWidth) + "x" + std::to_string(c.frameHeight);
}

// Rows whose width needs padding on either side (5, 7, 15, 9, 3 pixels: 15, 21, 45, 27, 9
// bytes), shrinking, growing and at the same scale; the recorder's own sizes.
const Fit kFits[] = {
    // As wide as the frame, relatively: the whole frame.
    {20, 15, 8, 6, 0, 0, 8, 6},
    {5, 5, 2, 2, 0, 0, 2, 2},
    {1600, 1200, 640, 480, 0, 0, 640, 480},
    {320, 240, 640, 480, 0, 0, 640, 480},
    // Wider than the frame: a band across it, black before and after it (an odd row after).
    {15, 9, 7, 6, 0, 1, 7, 4},
    {1280, 720, 640, 480, 0, 60, 640, 360},
    {5, 1, 7, 6, 0, 2, 7, 1},
    // Taller: a band from top to bottom, black at both sides.
    {9, 15, 7, 6, 2, 0, 3, 6},
    {1280, 1024, 640, 480, 20, 0, 600, 480},
    {1, 50, 7, 6, 3, 0, 1, 6},
    // Growing: every frame pixel one of the picture's.
    {3, 3, 7, 6, 0, 0, 6, 6},
};

// One colour fills exactly the fitted place and nothing else; the bars and every row's padding
// stay zero, and padding in the picture is never taken for a pixel.
TEST(PictureFit, APictureFillsItsPlaceAndNothingElse) {
    for (const Fit& c : kFits) {
        SCOPED_TRACE(Name(c));
        const ms::imaging::FitPlace place =
            PlaceOfFit(c.width, c.height, c.frameWidth, c.frameHeight);
        EXPECT_EQ(place.left, c.left);
        EXPECT_EQ(place.first, c.first);
        EXPECT_EQ(place.width, c.fitWidth);
        EXPECT_EQ(place.height, c.fitHeight);
        const std::vector<uint8_t> picture = Picture(c.width, c.height, 40, 150, 230);
        std::vector<uint8_t> frame(3, 0x55); // replaced whole
        FitPicture(picture.data(), c.width, c.height, c.frameWidth, c.frameHeight, frame);
        const long rowBytes = Rgb24RowBytes(c.frameWidth);
        ASSERT_EQ(frame.size(), static_cast<size_t>(rowBytes * c.frameHeight));
        int wrong = 0;
        for (int y = 0; y < c.frameHeight; ++y)
            for (long i = 0; i < rowBytes; ++i) {
                const long x = i / 3;
                const bool inside = i < c.frameWidth * 3 && x >= c.left &&
                                    x < c.left + c.fitWidth && y >= c.first &&
                                    y < c.first + c.fitHeight;
                const uint8_t want = inside ? (i % 3 == 0 ? 40 : i % 3 == 1 ? 150 : 230) : 0;
                wrong += frame[static_cast<size_t>(y * rowBytes + i)] != want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Shrinking, each frame pixel is the mean of the whole block of picture pixels it covers: 5
// columns into 2 are blocks of 2 and 3, so columns of 10, 20 | 30, 40, 50 give 15 and 40 (a
// sampling of two per block gave 35), and rows the same. Growing, each frame pixel is the
// picture pixel it lies on.
TEST(PictureFit, EachFramePixelIsTheMeanOfTheBlockItCovers) {
    const uint8_t levels[] = {10, 20, 30, 40, 50};
    std::vector<uint8_t> picture = Picture(5, 5, 0, 0, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            uint8_t* p = Pixel(picture, 5, x, y);
            p[0] = levels[x];                                       // blue across
            p[1] = levels[y];                                       // green down
            p[2] = static_cast<uint8_t>(x == 4 && y == 4 ? 91 : 0); // one corner pixel
        }
    std::vector<uint8_t> frame;
    FitPicture(picture.data(), 5, 5, 2, 2, frame);
    const struct {
        int x, y;
        int blue, green, red;
    } shrunk[] = {
        {0, 0, 15, 15, 0}, {1, 0, 40, 15, 0}, {0, 1, 15, 40, 0}, {1, 1, 40, 40, 10}, // 91 / 9
    };
    for (const auto& p : shrunk) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const uint8_t* got = Pixel(frame, 2, p.x, p.y);
        EXPECT_EQ(int{got[0]}, p.blue);
        EXPECT_EQ(int{got[1]}, p.green);
        EXPECT_EQ(int{got[2]}, p.red);
    }

    // 2 x 2 into 4 x 4: each picture pixel becomes a block of two by two.
    std::vector<uint8_t> small = Picture(2, 2, 0, 0, 0);
    Pixel(small, 2, 0, 0)[0] = 11;
    Pixel(small, 2, 1, 0)[0] = 22;
    Pixel(small, 2, 0, 1)[0] = 33;
    Pixel(small, 2, 1, 1)[0] = 44;
    FitPicture(small.data(), 2, 2, 4, 4, frame);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(int{Pixel(frame, 4, x, y)[0]}, (y / 2 == 0 ? 11 : 33) + (x / 2) * 11)
                << x << "," << y;
}

// Every picture pixel counts in a shrinking fit: a picture black but for one pixel lights
// exactly one frame pixel, whichever pixel it is; one pixel in a growing fit lights the frame
// pixels on it. At 2.5 times (the 1600x1200 camera into the 640x480 video) a sampling of two
// by two per frame pixel leaves every fifth column and row, about a third of the pixels, unseen.
TEST(PictureFit, EveryPicturePixelCounts) {
    const Fit fits[] = {
        {10, 10, 4, 4, 0, 0, 4, 4}, // 2.5 times
        {15, 9, 7, 6, 0, 1, 7, 4},  // about 2.1 times, padded rows
        {9, 15, 7, 6, 2, 0, 3, 6},  // 3 and 2.5 times, padded rows
        {7, 7, 2, 2, 0, 0, 2, 2},   // blocks of 3 and 4
        {3, 3, 7, 6, 0, 0, 6, 6},   // growing
    };
    for (const Fit& c : fits) {
        SCOPED_TRACE(Name(c));
        const bool grows = c.fitWidth > c.width;
        int unseen = 0, doubled = 0;
        for (int py = 0; py < c.height; ++py)
            for (int px = 0; px < c.width; ++px) {
                std::vector<uint8_t> picture = Picture(c.width, c.height, 0, 0, 0);
                Pixel(picture, c.width, px, py)[1] = 255;
                std::vector<uint8_t> frame;
                FitPicture(picture.data(), c.width, c.height, c.frameWidth, c.frameHeight, frame);
                int lit = 0;
                for (int y = 0; y < c.frameHeight; ++y)
                    for (int x = 0; x < c.frameWidth; ++x)
                        lit += Pixel(frame, c.frameWidth, x, y)[1] != 0;
                unseen += lit == 0;
                doubled += !grows && lit > 1;
            }
        EXPECT_EQ(unseen, 0);
        EXPECT_EQ(doubled, 0);
    }
}

// Nothing to fit: a black frame; a frame without pixels is empty.
TEST(PictureFit, APictureWithoutPixelsGivesABlackFrame) {
    std::vector<uint8_t> frame(7, 0x55);
    FitPicture(nullptr, 4, 4, 3, 2, frame);
    EXPECT_EQ(frame, std::vector<uint8_t>(static_cast<size_t>(Rgb24RowBytes(3) * 2), 0));
    const std::vector<uint8_t> picture = Picture(4, 4, 9, 9, 9);
    FitPicture(picture.data(), 0, 4, 3, 2, frame);
    EXPECT_EQ(frame, std::vector<uint8_t>(static_cast<size_t>(Rgb24RowBytes(3) * 2), 0));
    FitPicture(picture.data(), 4, 4, 0, 0, frame);
    EXPECT_TRUE(frame.empty());
}

} // namespace
