// The names both programs give the snapshots and recordings they make: the local time of the
// capture to the second, "<folder>/YYYYMMDDhhmmss<extension>", and for a second capture of one
// second "_2", "_3" and so on before the extension. The suffix holds digits only, so a name
// still sorts after the capture before it and never holds "mp4" (Wavenor's list takes a name
// with "mp4" for a video); a recording's picture is still found by its name plus the
// picture's extension.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>
#include <string_view>

// Claims the first free name of the capture at `time`: creates it as an empty file of the
// caller's, exclusively (CREATE_NEW), so that no other writer, in this program or in another
// instance on the same folder, can take the same name, and the caller then writes over its own
// file. A name counts as taken while anything has it, or, with `companion`, while
// "<name><companion>" exists (the picture the caller writes beside a recording, which would
// otherwise be replaced). True with the name in `path`. False when no file can be created
// there (`path` the name tried; GetLastError tells why: ERROR_FILENAME_EXCED_RANGE when the
// name with its companion would not fit in MAX_PATH - 1 characters, where the programs keep
// the paths of what they list).
bool ClaimTimeNamedFile(std::u16string& path, std::u16string_view folder, const SYSTEMTIME& time,
                        std::u16string_view extension, std::u16string_view companion = {});
