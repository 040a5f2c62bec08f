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
    MSG_CREATE = 1,
    MSG_DESTROY = 2,
    MSG_SET_FOCUS = 7,
    MSG_KILL_FOCUS = 8,
    MSG_PAINT = 15,
    MSG_CLOSE = 16,
    MSG_QUIT = 18,
    MSG_ERASE_BACKGROUND = 20,
    MSG_NOTIFY = 78,
    MSG_KEY_DOWN = 256,
    MSG_KEY_UP = 257,
    MSG_TIMER = 275,
    MSG_MOUSE_MOVE = 512,
    MSG_LBUTTON_DOWN = 513,
    MSG_LBUTTON_UP = 514,
    MSG_IME_SET_CONTEXT = 641,
    MSG_ACTIVATE_APP = 3499,     // from outside: to the foreground with the focus
    MSG_POWER_SUSPEND = 6025,
    MSG_POWER_RESUME = 6026,
    MSG_PC_COMMAND = 11025,      // from outside: a host command in the low word of wParam
    MSG_SHOW_WINDOW = 55556,     // from outside, with wParam 55555 and lParam 513
};

// Stylus coordinates packed as the window system does: x in the low 16 bits, y in the high.
inline intptr_t PackPoint(int x, int y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}

// Virtual-key codes the input layer produces.
enum : uint32_t {
    VK_BACK = 8,
    VK_RETURN = 13,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_APP1 = 193,
    VK_APP2 = 194,
    VK_APP3 = 195,
    VK_APP4 = 196,
    VK_APP5 = 197,
};

// Codes some handhelds send for their system buttons; the game never receives them.
enum : uint32_t {
    VK_LWIN = 91,
    VK_F21 = 132,
    VK_F23 = 134,
    VK_F24 = 135,
};

}  // namespace platform
