// What Wavenor reads from the names of its snapshots and recordings, which are named by the
// local time of the capture (kit/TimeNamedFile.h: "_2", "_3" and so on for a later capture of the
// same second, so no saved file is overwritten).
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

// Whether a file exists and holds at least one byte: what makes a capture count.
bool IsNonEmptyFile(const WCHAR* path);

// Whether a file list item stands for a recording: its file name (after the last separator)
// holds "mp4", as the recording's companion picture "<video>.mp4.png" does.
bool IsVideoItem(const std::u16string& path);
// The recording of a video item: the item's path without its last four characters (".png").
std::u16string VideoOfItem(const std::u16string& path);
