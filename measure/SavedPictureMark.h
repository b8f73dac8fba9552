// Whether a photo-measure window's picture is saved as it stands.
#pragma once

#include <cstdint>
#include <optional>

// The saved mark of a photo-measure window's picture. It holds the digest of what the last
// successful Save wrote, so the picture counts as saved exactly while what Save would write now
// is the same: every change Save would show (a shape drawn, moved, deleted or relabelled, a text,
// a picture operation, another unit or pen) makes it unsaved again without marking each change,
// and a Save with nothing done since leaves it saved. A new canvas starts unsaved.
class SavedPictureMark {
public:
    void Saved(std::optional<uint64_t> written) { m_written = written; }
    // Whether a Save was marked and `digestNow()` (the digest of what Save would write now, only
    // drawn once there was a Save) is what it wrote.
    template <typename Digest> bool Holds(Digest&& digestNow) const {
        if (!m_written)
            return false;
        const std::optional<uint64_t> now = digestNow();
        return now && *now == *m_written;
    }

private:
    std::optional<uint64_t> m_written;
};
