// The picture files of the measuring views (Tessary's photo-measure canvas, Wavenor's still view
// and photo-measure canvas): reading one by the ending of its name, and what a save that failed
// says. Each view names the endings it reads and writes (CanvasView.h's PictureEndings).
//
// Header-only on purpose, as PictureSave.h: CDibImage is built once per program, so each view
// compiles the reading against the image class it links.
#pragma once

#include "measure/CanvasView.h"

#include "imaging/DibImage.h"
#include "kit/FailureTexts.h"
#include "kit/LangText.h"
#include "platform/win/core/Handle.h"

#include <memory>
#include <string>

// The picture at `path`, read as the type its ending names among `endings`; null for a path
// that ends in none of them and for a file that gives no picture with a size (gone, cut short,
// no picture at all).
inline std::unique_ptr<CDibImage> LoadPicture(const CString& path, PictureEndings endings) {
    const DWORD type = PictureTypeAmong(path, endings);
    if (!type)
        return nullptr;
    auto picture = std::make_unique<CDibImage>(path.GetString(), type);
    if (!picture->IsValid() || picture->GetWidth() == 0 || picture->GetHeight() == 0)
        return nullptr;
    return picture;
}

// What a save of a picture to `path` that wrote nothing says: the view's own text first, then
// the file and why. A name that ends in none of the `endings` the view writes is told which
// these are; any other failure gives the system's reason for the last call that failed.
inline std::u16string PictureSaveFailure(std::u16string first, const CString& path,
                                         PictureEndings endings) {
    const std::u16string reason =
        PictureTypeAmong(path, endings) == 0
            ? LangString(u"SaveTypesOnly", u"Only these types of file can be written:") + u" " +
                  PictureEndingsText(endings)
            : ms::LastErrorReason();
    return ms::ui::FailureText(std::move(first), {path.Str(), reason});
}
