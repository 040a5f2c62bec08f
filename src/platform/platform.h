#pragma once
// The services the shell runs on: the clock, the message queue with its timers, the window
// and its input, the persistent device picture, message boxes, the single-instance lock,
// the free-memory figure and the device string. One Platform is current at a time; tests
// install one with a virtual clock and no window.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/messagequeue.h"
#include "platform/video.h"

namespace platform {

// The device picture: 480 by 640 RGB565 pixels that the present copies changed rectangles
// into, and that is shown in the window after each present. Headless, tests read it here.
class DeviceBuffer {
public:
    static constexpr int WIDTH = 480;
    static constexpr int HEIGHT = 640;
    DeviceBuffer() : pixels_(WIDTH * HEIGHT, 0) {}
    uint16_t *Pixels() { return pixels_.data(); }
    const uint16_t *Pixels() const { return pixels_.data(); }
    int Width() const { return WIDTH; }
    int Height() const { return HEIGHT; }
    int Pitch() const { return WIDTH; }  // in pixels

private:
    std::vector<uint16_t> pixels_;
};

class Platform {
public:
    Platform(std::unique_ptr<Clock> clock, std::unique_ptr<Video> video);
    ~Platform();

    // A platform for the running game: the real clock and an SDL window (headless when
    // MORVANE_HEADLESS is set or no window can be opened).
    static std::unique_ptr<Platform> CreateDefault();

    Clock &GetClock() { return *clock_; }
    Video &GetVideo() { return *video_; }
    MessageQueue &Queue() { return queue_; }
    DeviceBuffer &Device() { return device_; }

    uint32_t GetTickCount() const { return clock_->Now(); }

    // Waits for the next message; false for the quit message (the loop ends).
    bool GetMessage(Message &out);
    // Looks at the next message without taking it (timers that are due count as waiting).
    bool PeekMessage(Message &out);
    void PostMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
    void PostQuitMessage(int code);
    void SetTimer(uint32_t id, uint32_t periodMs) { queue_.SetTimer(id, periodMs, GetTickCount()); }
    void KillTimer(uint32_t id) { queue_.KillTimer(id); }

    // Opens the window; the device picture is shown in it after each present.
    bool OpenWindow(const std::string &title);
    void CloseWindow();
    void ShowDevice() { video_->Present(device_.Pixels(), device_.Width(), device_.Height(), device_.Pitch()); }

    // Message boxes go to stderr always, and to a box on screen when a window exists.
    void ShowMessageBox(const std::string &text, const std::string &caption);

    // Screen metrics: always the portrait back buffer's size unless a test says otherwise.
    int ScreenWidth() const { return screenWidth; }
    int ScreenHeight() const { return screenHeight; }

    // Available physical memory in bytes, capped to 32 bits so it never wraps when narrowed.
    uint32_t AvailablePhysicalMemory() const;

    // The device's identification text (MORVANE_DEVICE overrides the platform's own).
    std::string DeviceString() const;

    // The single-instance lock: an advisory lock on a file named after the title in the
    // runtime folder. False when another process holds it.
    bool AcquireInstanceLock(const std::string &title);
    void ReleaseInstanceLock();

    // Test hooks.
    int screenWidth = DeviceBuffer::WIDTH;
    int screenHeight = DeviceBuffer::HEIGHT;
    std::function<uint64_t()> memoryQuery;     // replaces /proc/meminfo
    std::function<void(const std::string &, const std::string &)> messageBoxHook;
    std::string lockFolder;                     // replaces the runtime folder
    bool useInstanceLock = true;

private:
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Video> video_;
    MessageQueue queue_;
    DeviceBuffer device_;
    int lockFd_ = -1;
};

// The current platform; set by whoever runs the shell (the entry, or a test).
Platform &Current();
bool HasCurrent();
void SetCurrent(Platform *platform);

// Bytes of available physical memory read from /proc/meminfo (0 when unknown).
uint64_t ReadAvailableMemory();

}  // namespace platform
