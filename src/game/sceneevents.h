#pragma once
// The script's event registrations: what the scene keeps when a mission script asks to be
// called by name when something happens in the battle (a frame is reached, the player reaches
// a point, a ship is destroyed, disabled or arrives, a pick-up is taken, the player first
// shows himself). The scene owns the records; the registration, firing and callback calls
// are KXScene operations (sceneevents.cpp).

#include <cstdint>
#include <string>

#include "render3d/math/vec64.h"

namespace world {

enum LevelEventType : int32_t {
    EVENT_NONE = -1,                  // the embedded player-unhide record when empty
    EVENT_TIME = 1,                   // frame reached; removed once fired
    EVENT_GROUP_MEMBER_DESTROYED = 2, // subject: group
    EVENT_SHIP_DISABLED = 3,          // subject: name; once per ship
    EVENT_SHIP_DESTROYED = 4,         // subject: name
    EVENT_SHIP_ARRIVED = 6,           // subject: name
    EVENT_OBJECT_PICKED_UP = 7,       // subject: name
    EVENT_POSITION_REACHED = 8,       // point and radius; removed once fired
    EVENT_PLAYER_UNHIDE = 9,          // the embedded record only
    EVENT_GROUP_MEMBER_PICKED_UP = 10,// subject: group
};

struct LevelEvent {
    int32_t type = EVENT_NONE;
    int64_t frameOrRadius = 0;  // the frame of a time event, the radius (16.16) of a position event
    std::string subject;        // the watched object or group name; empty for none
    std::string callback;       // the script function to call
    render3d::Vec64 point;      // the centre of a position event (16.16)
    uint64_t serial = 0;        // registration order, unique in the scene (set by the scene)

    // Frees the names.
    void Release() {
        subject.clear();
        callback.clear();
    }
};

}  // namespace world
