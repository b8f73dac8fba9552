#include "wifi_measure/StillViewSpace.h"

#include "measure/CanvasView.h"
#include "measure/PictureFiles.h"

#include "imaging/DibImage.h"

#include <cmath>

namespace {

constexpr PictureEnding kStillPictures[] = {{u"png", DIBIMAGE_TYPE_PNG},
                                            {u"jpg", DIBIMAGE_TYPE_JPG}};

} // namespace

PictureEndings StillPictureEndings() {
    return kStillPictures;
}

DWORD StillPictureType(const CString& path) {
    return PictureTypeAmong(path, kStillPictures);
}

std::unique_ptr<CDibImage> LoadStillPicture(const CString& path) {
    return LoadPicture(path, kStillPictures);
}

StillViewSpace StillViewSpaceOf(int pictureWidth, int pictureHeight, int viewMode) {
    StillViewSpace space;
    const FixedView fitted = FixedViewOf(pictureWidth, pictureHeight);
    space.displayWidth = fitted.width;
    space.displayHeight = fitted.height;
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return space;
    const double x = static_cast<double>(pictureWidth) / fitted.width;
    const double y = static_cast<double>(pictureHeight) / fitted.height;
    if (viewMode == STILL_VIEW_ACTUAL) {
        space.toFittedX = 1.0 / x;
        space.toFittedY = 1.0 / y;
    } else {
        space.toPictureX = x;
        space.toPictureY = y;
    }
    return space;
}

double FittedDistance(const StillViewSpace& space, POINT a, POINT b) {
    const double dx = (b.x - a.x) * space.toFittedX;
    const double dy = (b.y - a.y) * space.toFittedY;
    return std::sqrt(dx * dx + dy * dy);
}
