#pragma once
// The window of a run without one: nothing is shown and no event arrives but the messages
// posted to the queue and SDL's quit request (SIGINT, SIGTERM), which becomes the close
// message; waiting lets the clock run. Tests derive from it to watch what the program asks
// of the window.

#include "platform/video.h"

namespace platform {

class HeadlessVideo : public Video {
public:
    // Starts SDL's event subsystem for its signal handlers, so a signal ends a headless run
    // cleanly whether or not the audio is open.
    HeadlessVideo();
    ~HeadlessVideo() override;
    HeadlessVideo(const HeadlessVideo &) = delete;
    HeadlessVideo &operator=(const HeadlessVideo &) = delete;

    // Never opens: the program runs on without a window.
    bool Open(const std::string &title, int width, int height) override;
    void Close() override {}
    bool HasDisplay() const override { return false; }
    void Present(const uint16_t *, int, int, int) override {}
    void PumpEvents(MessageQueue &queue) override;
    // Sleeps the clock for ms (a virtual clock moves on at once).
    void WaitEvents(uint32_t ms, Clock &clock) override;
    void SetTitle(const std::string &) override {}
    void Raise() override {}
    void CaptureStylus(bool) override {}
    void ShowMessageBox(const std::string &, const std::string &) override {}

private:
    bool eventsStarted_;
};

}  // namespace platform
