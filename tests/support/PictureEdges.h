// The photo-measure canvas's edge finder without the canvas: a picture searched exactly as the
// canvas searches its own, in picture pixels, so that a measuring session can be driven over
// thousands of pictures and drags without a window.
#pragma once

#include "measure/MeasureSession.h"

#include "imaging/DibImage.h"

namespace mstest {

class PictureEdges : public EdgeFinder {
public:
    // `picture` is borrowed, and searched (its gray work image rebuilt) on every call.
    explicit PictureEdges(CDibImage& picture) : picture_(picture) {}

    bool EdgeNear(POINT at, POINT& edge) override {
        return picture_.FindEdgePointNear(at.x, at.y, static_cast<int>(picture_.GetWidth()),
                                          static_cast<int>(picture_.GetHeight()), &edge,
                                          kDetectRange);
    }
    bool EdgeInSection(POINT from, POINT to, int orientation, const EdgeDrag& drag,
                       ExactLine& edge) override {
        return picture_.DetectLineInSection(from.x, from.y, to.x, to.y, orientation, nullptr,
                                            nullptr, &edge, &drag);
    }

    static constexpr int kDetectRange = 20; // the canvas's search range as the program starts

private:
    CDibImage& picture_;
};

} // namespace mstest
