#pragma once
// A headless window that keeps what the program asks of it: the titles it is given and the
// number of pictures presented.

#include <string>
#include <vector>

#include "platform/headlessvideo.h"

namespace testsupport {

class RecordingVideo final : public platform::HeadlessVideo {
public:
    explicit RecordingVideo(std::vector<std::string> &titles) : titles_(titles) {}
    void SetTitle(const std::string &title) override { titles_.push_back(title); }
    void Present(const uint16_t *, int, int, int) override { ++presents; }

    int presents = 0;

private:
    std::vector<std::string> &titles_;
};

}  // namespace testsupport
