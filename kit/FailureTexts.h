// How both programs say that something failed: what failed on the first line (the program's
// own text, as it always read), then what it was done to (a file's path) and why (the system's
// reason), each on a line of its own. A failed recording also names the files it kept, each
// with its length: a write that fails part-way (a full disk) keeps the frames written whole in
// a file that plays.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace ms::ui {

// `first`, then each part of `more` that is not empty on a line of its own.
std::u16string FailureText(std::u16string first, std::initializer_list<std::u16string> more);

// A file of a recording that holds frames, and the time they span.
struct KeptRecording {
    std::u16string path;
    double seconds = 0;
};

// Each file on a line of its own: "<path> (19.7 s)". The no-break space keeps the length with
// its unit where a box wraps a long path.
std::u16string KeptRecordingLines(const std::vector<KeptRecording>& kept);

// What a write that failed during a recording says, with the system's `reason` on the last
// line: with files that hold frames, that the recording was kept, and each file with its
// length; without one, that the video file `path` could not be written (nothing of it stays).
std::u16string RecordingWriteFailure(const std::vector<KeptRecording>& kept,
                                     const std::u16string& path, const std::u16string& reason);

} // namespace ms::ui
