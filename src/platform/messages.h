#pragma once
// Window messages as the shell knows them: the handheld's message numbers, kept so the
// window procedure reads like its message table.

#include <cstdint>

namespace platform {

struct Message {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

enum : uint32_t {
    kMsgCreate = 1,
    kMsgDestroy = 2,
    kMsgSetFocus = 7,
    kMsgKillFocus = 8,
    kMsgPaint = 15,
    kMsgClose = 16,
    kMsgQuit = 18,
    kMsgEraseBackground = 20,
    kMsgNotify = 78,
    kMsgKeyDown = 256,
    kMsgKeyUp = 257,
    kMsgTimer = 275,
    kMsgMouseMove = 512,
    kMsgLButtonDown = 513,
    kMsgLButtonUp = 514,
    kMsgImeSetContext = 641,
    kMsgActivateApp = 3499,     // from outside: to the foreground with the focus
    kMsgPowerSuspend = 6025,
    kMsgPowerResume = 6026,
    kMsgPcCommand = 11025,      // from outside: a host command in the low word of wParam
    kMsgShowWindow = 55556,     // from outside, with wParam 55555 and lParam 513
};

// Stylus coordinates packed as the window system does: x in the low 16 bits, y in the high.
inline intptr_t PackPoint(int x, int y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}

// Virtual-key codes the input layer produces.
enum : uint32_t {
    kVkBack = 8,
    kVkReturn = 13,
    kVkEscape = 27,
    kVkSpace = 32,
    kVkLeft = 37,
    kVkUp = 38,
    kVkRight = 39,
    kVkDown = 40,
    kVkApp1 = 193,
    kVkApp2 = 194,
    kVkApp3 = 195,
    kVkApp4 = 196,
    kVkApp5 = 197,
};

}  // namespace platform
