#pragma once
// The window and its input: an SDL2 window that shows the 480 by 640 device picture, or
// nothing at all (headless). Input arrives as window messages in back-buffer coordinates.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Clock;
class MessageQueue;

class Video {
public:
    virtual ~Video() = default;
    // Opens the window; false when no window can be had (the program then runs headless).
    virtual bool Open(const std::string &title, int width, int height) = 0;
    virtual void Close() = 0;
    // True while a real window is shown.
    virtual bool HasDisplay() const = 0;
    // Shows the device picture (RGB565, pitch in pixels).
    virtual void Present(const uint16_t *pixels, int width, int height, int pitch) = 0;
    // Turns pending window-system events into messages on the queue.
    virtual void PumpEvents(MessageQueue &queue) = 0;
    // Waits up to ms for an event (or lets the clock run that long when there is no window).
    virtual void WaitEvents(uint32_t ms, Clock &clock) = 0;
    virtual void SetTitle(const std::string &title) = 0;
    virtual void Raise() = 0;
    virtual void CaptureStylus(bool captured) = 0;
    virtual void ShowMessageBox(const std::string &text, const std::string &caption) = 0;
};

// The SDL2 window; falls back to no window when SDL's video cannot start.
std::unique_ptr<Video> CreateSdlVideo();
// No window: events come only from posted messages and from SIGINT or SIGTERM (one close
// message each); time passes through the clock.
std::unique_ptr<Video> CreateHeadlessVideo();

}  // namespace platform
