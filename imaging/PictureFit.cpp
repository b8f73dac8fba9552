#include "imaging/PictureFit.h"

#include <algorithm>

namespace ms::imaging {

namespace {

// The picture pixels [first, end) that one frame pixel takes along one axis.
struct Span {
    int first, end;
};

// The spans of `to` frame pixels over `from` picture pixels: [i * from / to, (i + 1) * from / to)
// tile the picture when it shrinks; when it grows, a span that holds no pixel takes the one it
// starts on.
std::vector<Span> Spans(int from, int to) {
    std::vector<Span> spans(static_cast<size_t>(to));
    for (int i = 0; i < to; ++i) {
        const int first = static_cast<int>(static_cast<long long>(i) * from / to);
        const int end = static_cast<int>(static_cast<long long>(i + 1) * from / to);
        spans[static_cast<size_t>(i)] = {first, std::max(end, first + 1)};
    }
    return spans;
}

} // namespace

FitPlace PlaceOfFit(int width, int height, int frameWidth, int frameHeight) {
    if (width <= 0 || height <= 0 || frameWidth <= 0 || frameHeight <= 0)
        return {};
    FitPlace place;
    const long long across = static_cast<long long>(width) * frameHeight;
    const long long down = static_cast<long long>(height) * frameWidth;
    if (across >= down) {
        place.width = frameWidth;
        place.height = std::max(1, static_cast<int>(down / width));
    } else {
        place.width = std::max(1, static_cast<int>(across / height));
        place.height = frameHeight;
    }
    place.left = (frameWidth - place.width) / 2;
    place.first = (frameHeight - place.height) / 2;
    return place;
}

void FitPicture(const uint8_t* rows, int width, int height, int frameWidth, int frameHeight,
                std::vector<uint8_t>& out) {
    const long frameRowBytes = frameWidth > 0 ? Rgb24RowBytes(frameWidth) : 0;
    out.assign(static_cast<size_t>(frameRowBytes) * static_cast<size_t>(std::max(frameHeight, 0)),
               0);
    const FitPlace place = PlaceOfFit(width, height, frameWidth, frameHeight);
    if (!rows || place.width <= 0)
        return;
    const long rowBytes = Rgb24RowBytes(width);
    const std::vector<Span> columnSpans = Spans(width, place.width);
    const std::vector<Span> lineSpans = Spans(height, place.height);
    // One frame row's sums, channel by channel, of the picture pixels each of its pixels takes.
    std::vector<uint64_t> rowSums(static_cast<size_t>(place.width) * 3);
    // Plain pointers and counts in the loops: they run for every pixel of the picture.
    const Span* columns = columnSpans.data();
    const int columnCount = place.width;
    uint64_t* sums = rowSums.data();
    for (int y = 0; y < place.height; ++y) {
        const Span line = lineSpans[static_cast<size_t>(y)];
        std::fill(rowSums.begin(), rowSums.end(), uint64_t{0});
        for (int r = line.first; r < line.end; ++r) {
            const uint8_t* row = rows + static_cast<long>(r) * rowBytes;
            uint64_t* sum = sums;
            for (int x = 0; x < columnCount; ++x, sum += 3) {
                const Span column = columns[x];
                const uint8_t* pixel = row + static_cast<long>(column.first) * 3;
                uint64_t blue = 0, green = 0, red = 0;
                for (int c = column.first; c < column.end; ++c, pixel += 3) {
                    blue += pixel[0];
                    green += pixel[1];
                    red += pixel[2];
                }
                sum[0] += blue;
                sum[1] += green;
                sum[2] += red;
            }
        }
        uint8_t* target = out.data() + static_cast<long>(place.first + y) * frameRowBytes +
                          static_cast<long>(place.left) * 3;
        const uint64_t lineCount = static_cast<uint64_t>(line.end - line.first);
        const uint64_t* sum = sums;
        for (int x = 0; x < columnCount; ++x, sum += 3, target += 3) {
            const uint64_t count =
                lineCount * static_cast<uint64_t>(columns[x].end - columns[x].first);
            target[0] = static_cast<uint8_t>((sum[0] + count / 2) / count);
            target[1] = static_cast<uint8_t>((sum[1] + count / 2) / count);
            target[2] = static_cast<uint8_t>((sum[2] + count / 2) / count);
        }
    }
}

} // namespace ms::imaging
