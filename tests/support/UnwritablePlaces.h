// Places a file cannot be written to, each with the system's reason it gives, for tests of what
// a failed save says: a read-only folder, a missing folder, and a disk that fills while the file
// is written (a file-size limit makes the writes fail part-way, as a full disk does, without
// root's tricks). A read-only folder stops only a user who is not root: the test that uses it
// runs unprivileged (mstest::RerunUnprivileged).
#pragma once

#include "platform/win/core/WString.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace mstest {

struct UnwritablePlace {
    const char* name;
    std::filesystem::path folder;
    rlim_t room; // the file-size limit while writing there; 0: none
    int error;   // the errno whose text says why
};

// The places, made under `under` (the read-only folder left read-only: MakeWritable gives it
// back).
inline std::vector<UnwritablePlace> UnwritablePlaces(const std::filesystem::path& under) {
    std::filesystem::create_directories(under / "read-only");
    ::chmod((under / "read-only").c_str(), 0555);
    std::filesystem::create_directories(under / "full");
    return {{"read-only folder", under / "read-only", 0, EACCES},
            {"missing folder", under / "no" / "such", 0, ENOENT},
            {"full disk", under / "full", 200, EFBIG}};
}

inline void MakeWritable(const std::vector<UnwritablePlace>& places) {
    for (const UnwritablePlace& place : places)
        ::chmod(place.folder.c_str(), 0755);
}

// Runs `write` with the place's file-size limit, if it has one.
inline void WriteInto(const UnwritablePlace& place, const std::function<void()>& write) {
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    if (place.room) {
        rlimit small = before;
        small.rlim_cur = place.room;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    write();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
}

// A save dialog's Save of `name` into each place it can reach (a file dialog itself refuses a
// folder that is not there): `save(path)` answers the dialog with `path`, saves, and gives the
// message boxes shown, which are one: `first`, the path and the system's reason.
inline void ExpectSaveSaysWhereAndWhy(
    const std::vector<UnwritablePlace>& places, const char* name, const std::u16string& first,
    const std::function<std::vector<std::u16string>(const std::u16string& path)>& save) {
    for (const UnwritablePlace& place : places) {
        if (!std::filesystem::exists(place.folder))
            continue;
        SCOPED_TRACE(place.name);
        const std::u16string path = ms::FromUtf8((place.folder / name).string());
        std::vector<std::u16string> said;
        WriteInto(place, [&] { said = save(path); });
        EXPECT_EQ(said, std::vector<std::u16string>{first + u"\n" + path + u"\n" +
                                                    ms::FromUtf8(std::strerror(place.error))});
    }
}

} // namespace mstest
