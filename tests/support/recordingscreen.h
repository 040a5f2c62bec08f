#pragma once
// A screen and a screen manager that log what the shell does to them, one line a call, into
// a log the test keeps: "<name>.Enter<arg>", "<name>.Leave", "A" and "B" for the ticks, "F" for
// a frame's Draw, "key <action> <key id> <vk>", "stylus <action> <x> <y>"; the manager logs
// "deactivate", "activate", "suspend" and "resume".

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/shell/screen.h"
#include "engine/shell/screenmanager.h"

namespace testsupport {

class RecordingScreen : public engine::Screen {
public:
    RecordingScreen(engine::DisplaySurface *display, const char *name, std::vector<std::string> &log,
                    uint32_t a = 100, uint32_t b = 100)
        : Screen(display, name), log_(log) {
        periodA = a;
        periodB = b;
    }
    void Enter(int arg) override { log_.push_back(Name() + ".Enter" + std::to_string(arg)); }
    void Leave() override { log_.push_back(Name() + ".Leave"); }
    void TickA() override {
        ++ticksA;
        log_.push_back("A");
        if (onTickA) onTickA();
    }
    void TickB() override {
        ++ticksB;
        log_.push_back("B");
    }
    void Draw() override {
        ++frames;
        log_.push_back("F");
    }
    int OnKey(int action, int keyId, int vk) override {
        log_.push_back("key " + std::to_string(action) + " " + std::to_string(keyId) + " " + std::to_string(vk));
        return 0;
    }
    int OnStylus(int action, int x, int y) override {
        log_.push_back("stylus " + std::to_string(action) + " " + std::to_string(x) + " " + std::to_string(y));
        return 0;
    }

    int ticksA = 0, ticksB = 0, frames = 0;
    std::function<void()> onTickA;  // run after each tick A is logged

private:
    std::vector<std::string> &log_;
};

class RecordingManager : public engine::ScreenManager {
public:
    explicit RecordingManager(std::vector<std::string> &log) : log_(log) {}
    void OnDeactivate() override { log_.push_back("deactivate"); }
    void OnActivate() override { log_.push_back("activate"); }
    void OnPowerSuspend() override { log_.push_back("suspend"); }
    void OnPowerResume() override { log_.push_back("resume"); }

private:
    std::vector<std::string> &log_;
};

}  // namespace testsupport
