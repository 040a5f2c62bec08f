#pragma once
// The engine's key ids: what KeyIdFromVk makes of the translated virtual keys, what a
// screen's OnKey receives and what its key bits are indexed by. Codes without an id arrive
// as the code itself (no key bit above 15).

namespace engine {

enum KeyId : int {
    KEY_ID_LEFT = 0,
    KEY_ID_RIGHT = 1,
    KEY_ID_UP = 2,
    KEY_ID_DOWN = 3,
    KEY_ID_SPACE = 4,
    KEY_ID_ESCAPE = 5,
    KEY_ID_ACTION = 6,  // return
    KEY_ID_APP5 = 7,
    KEY_ID_APP1 = 8,
    KEY_ID_APP2 = 9,
    KEY_ID_APP3 = 10,
    KEY_ID_APP4 = 11,
    KEY_ID_BACKSPACE = 15,
};

}  // namespace engine
