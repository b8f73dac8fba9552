// ffprobe and ffmpeg as the independent judges of the MP4 files Wavenor writes: what a player
// reads of a file (frames decoded, duration, packet times) and what ffmpeg complains of.
#pragma once

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace ms::test {

// A command's standard output and error together.
inline std::string Run(const std::string& command) {
    std::string out;
    if (FILE* f = popen((command + " 2>&1").c_str(), "r")) {
        char buf[4096];
        size_t n = 0;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        pclose(f);
    }
    return out;
}

// What ffprobe makes of a file: the frames it decodes, the duration, the packets' times.
struct Probe {
    int frames = -1;
    double duration = -1;
    std::vector<double> times;
    std::string text; // everything ffprobe said, for the failure message
};

inline Probe ProbeFile(const std::filesystem::path& file) {
    Probe p;
    const std::string quoted = "'" + file.string() + "'";
    p.text = Run("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                 "stream=nb_read_frames:format=duration -of default=nw=1 " +
                 quoted);
    std::istringstream lines(p.text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("nb_read_frames=", 0) == 0)
            p.frames = std::atoi(line.c_str() + 15);
        else if (line.rfind("duration=", 0) == 0)
            p.duration = std::atof(line.c_str() + 9);
    }
    const std::string packets = Run("ffprobe -v error -select_streams v:0 -show_entries "
                                    "packet=pts_time -of csv=p=0 " +
                                    quoted);
    std::istringstream times(packets);
    for (std::string line; std::getline(times, line);)
        if (!line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) != 0))
            p.times.push_back(std::atof(line.c_str()));
    p.text += packets;
    return p;
}

// What ffmpeg complains of while it decodes every frame of a file; empty for a file that decodes
// cleanly. The frames keep their own times in the file's own time base: a recording's frames
// follow the camera, not one rate, and ffmpeg's default output clock of one tick a frame would
// complain of two frames within one tick.
inline std::string DecodeErrors(const std::filesystem::path& file) {
    return Run("ffmpeg -v error -i '" + file.string() +
               "' -fps_mode passthrough -enc_time_base -1 -f null -");
}

inline bool StrictlyIncreasing(const std::vector<double>& times) {
    for (size_t i = 1; i < times.size(); ++i)
        if (!(times[i] > times[i - 1]))
            return false;
    return true;
}

} // namespace ms::test
