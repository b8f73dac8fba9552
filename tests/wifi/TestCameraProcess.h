// The test camera (test_camera.py) run by a test: started in a mode on free ports (or on the
// ports of an earlier run, to stand for the same camera coming back), the camera of the program
// in this process from then on (PointCameraLinkForTests: the environment, which the program's
// threads may be reading, stays as it is) and of a program started in a child process with
// Environment(), stopped with the object. Its request log is read back as entries. Everything
// stays on 127.0.0.1. The live stream's benchmark starts its camera the same way.
#pragma once

#include "wifi/CameraLink.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ms::test {

// One line of the camera's request log.
struct CameraRequestEntry {
    std::string port; // "stream" or "http"
    std::string path;
    std::map<std::string, std::string> query;
    std::string auth; // "user:password" of basic authentication, "" without
};

// How a camera is started. Ports 0: free ones; size 0: the camera's own.
struct TestCameraOptions {
    std::string mode = "normal";
    int streamPort = 0, httpPort = 0;
    double lifetime = 120; // seconds after which it ends by itself
    int width = 0, height = 0;
    double fps = 0; // 0: the camera's own (10)
    // In mode "resize": each stream changes its size every this many frames (0: only when
    // told).
    int resizeEvery = 0;
    // In mode "status": the status line of every answer, with Python's escapes ("\\x08");
    // "" for the camera's own (a 500 with a 10 kB reason).
    std::string statusLine = {};
    // Where its ready file and request log go (both replaced); "" for a new folder in HOME,
    // which each test process has of its own.
    std::filesystem::path folder = {};
};

class TestCameraProcess {
public:
    explicit TestCameraProcess(const std::string& mode, int streamPort = 0, int httpPort = 0,
                               double lifetime = 120)
        : TestCameraProcess(TestCameraOptions{mode, streamPort, httpPort, lifetime}) {}

    explicit TestCameraProcess(const TestCameraOptions& options) {
        namespace fs = std::filesystem;
        dir_ = !options.folder.empty()
                   ? options.folder
                   : fs::path(std::getenv("HOME")) / ("camera-" + std::to_string(++count_));
        fs::create_directories(dir_);
        const std::string ready = (dir_ / "ready.json").string();
        log_ = (dir_ / "requests.jsonl").string();
        fs::remove(ready); // an earlier camera's in a folder given again
        fs::remove(log_);
        std::vector<std::string> args = {"python3",       MS_TEST_CAMERA,
                                         "--mode",        options.mode,
                                         "--lifetime",    std::to_string(options.lifetime),
                                         "--log",         log_,
                                         "--ready-file",  ready,
                                         "--stream-port", std::to_string(options.streamPort),
                                         "--http-port",   std::to_string(options.httpPort)};
        if (options.width > 0 && options.height > 0)
            args.insert(args.end(), {"--width", std::to_string(options.width), "--height",
                                     std::to_string(options.height)});
        if (options.fps > 0)
            args.insert(args.end(), {"--fps", std::to_string(options.fps)});
        if (options.resizeEvery > 0)
            args.insert(args.end(), {"--resize-every", std::to_string(options.resizeEvery)});
        if (!options.statusLine.empty())
            args.insert(args.end(), {"--status-line", options.statusLine});
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // Waiting for the camera's own ready file: a process start, not a frame.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(ready) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(ready);
        std::string line;
        std::getline(in, line);
        streamPort_ = Field(line, "stream_port");
        httpPort_ = Field(line, "http_port");
        if (Ready())
            PointCameraLinkForTests(CameraLink{"127.0.0.1", streamPort_, httpPort_});
    }
    ~TestCameraProcess() { Stop(); }
    TestCameraProcess(const TestCameraProcess&) = delete;
    TestCameraProcess& operator=(const TestCameraProcess&) = delete;

    // Ends the camera as a switched-off one ends: its connections close.
    void Stop() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    // A camera that stops sending and comes back: its connections stay open meanwhile.
    void Pause() {
        if (pid_ > 0)
            kill(pid_, SIGSTOP);
    }
    void Resume() {
        if (pid_ > 0)
            kill(pid_, SIGCONT);
    }

    bool Ready() const { return streamPort_ > 0 && httpPort_ > 0; }

    // The settings that point a program in a child process at this camera, "NAME=value" each.
    std::vector<std::string> Environment() const {
        return {"WAVENOR_CAMERA_ADDRESS=127.0.0.1",
                "WAVENOR_STREAM_PORT=" + std::to_string(streamPort_),
                "WAVENOR_HTTP_PORT=" + std::to_string(httpPort_)};
    }

    // The stand-in's own controls (test_camera.py), each the URL of one GET on the camera's
    // HTTP port for the program's request function: a new mode, which ends the running streams
    // ("close": every stream is closed before its first frame; "normal" again: the camera is
    // good again); a hold after `frames` more frames (-1 ends it); and the answers to the
    // settings held from now on, or let go in the order they came.
    std::string ModeUrl(const std::string& mode) const {
        return "http://127.0.0.1:" + std::to_string(httpPort_) + "/test/mode?name=" + mode;
    }
    std::string HoldUrl(int frames) const {
        return "http://127.0.0.1:" + std::to_string(httpPort_) +
               "/test/hold?frames=" + std::to_string(frames);
    }
    std::string HoldAnswersUrl(bool held) const {
        return "http://127.0.0.1:" + std::to_string(httpPort_) +
               "/test/hold?answers=" + (held ? "1" : "0");
    }
    int StreamPort() const { return streamPort_; }
    int HttpPort() const { return httpPort_; }
    // The process, for a test that waits for its end itself; Forget() once it was waited for.
    pid_t Pid() const { return pid_; }
    void Forget() { pid_ = -1; }

    // The request log as the camera wrote it.
    std::string Log() const {
        std::ifstream in(log_);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::vector<CameraRequestEntry> Requests() const {
        std::vector<CameraRequestEntry> out;
        std::ifstream in(log_);
        std::string line;
        while (std::getline(in, line)) {
            CameraRequestEntry e;
            e.port = Str(line, "port");
            e.path = Str(line, "path");
            e.auth = Str(line, "auth");
            const auto q = line.find("\"query\": {");
            if (q != std::string::npos) {
                const auto end = line.find('}', q);
                std::string body = line.substr(q + 10, end - q - 10);
                size_t at = 0;
                while ((at = body.find('"', at)) != std::string::npos) {
                    const auto keyEnd = body.find('"', at + 1);
                    const std::string key = body.substr(at + 1, keyEnd - at - 1);
                    const auto valueStart = body.find('"', keyEnd + 1);
                    const auto valueEnd = body.find('"', valueStart + 1);
                    e.query[key] = body.substr(valueStart + 1, valueEnd - valueStart - 1);
                    at = valueEnd + 1;
                }
            }
            out.push_back(e);
        }
        return out;
    }
    // The requests of the stream itself (not picture settings).
    int StreamRequests() const {
        int n = 0;
        for (const CameraRequestEntry& e : Requests())
            if (e.port == "stream" && !e.query.count("action"))
                ++n;
        return n;
    }

private:
    static int Field(const std::string& json, const std::string& name) {
        const auto at = json.find("\"" + name + "\": ");
        return at == std::string::npos ? 0 : std::atoi(json.c_str() + at + name.size() + 4);
    }
    // A string field of one flat JSON line ("" for null or missing).
    static std::string Str(const std::string& json, const std::string& name) {
        const auto at = json.find("\"" + name + "\": \"");
        if (at == std::string::npos)
            return "";
        const auto start = at + name.size() + 5;
        return json.substr(start, json.find('"', start) - start);
    }

    std::filesystem::path dir_;
    std::string log_;
    pid_t pid_ = -1;
    int streamPort_ = 0, httpPort_ = 0;
    static inline int count_ = 0;
};

} // namespace ms::test
