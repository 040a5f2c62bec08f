#pragma once
// The battle as a text trace, for the headless mission runner: what the ships decide, shoot,
// hit and lose, frame by frame. Lines (after the runner's frame number):
//
//   ai <ship> <state> <target>|- [evading]   a fighter's state, target or evasion changed
//   turret <ship> <target>|-                 a capital ship's turrets chose another target
//   missile <ship> <target>|-                a missile left the ship
//   missile-end <ship>                       a missile of the ship is gone
//   hit <ship> <change> shield <s> hull <h> by <who>
//                                            shield or hull went down (who: the last attacker)
//   destroyed <ship> by <who>                the ship began to explode
//   gone <ship>                              the ship left the scene
//   shots <ship> <n> ...                     laser shots fired by each ship in the last
//                                            SHOT_WINDOW frames (every window with shots)
//
// Objects are known by their resource handles, so a ship made at a freed address is new.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/scene.h"

namespace tools {

class WorldTrace : public world::ShotFactory {
public:
    static constexpr int SHOT_WINDOW = 100;

    // Lines go to add, each without the frame number.
    explicit WorldTrace(std::function<void(const std::string &)> add) : add_(std::move(add)) {}

    // Counts the scene's shots from now on (the shots are still made by the scene's factory).
    void Attach(world::KXScene &scene);
    // Compares the scene with the last frame and writes what changed.
    void AfterFrame(world::KXScene &scene);
    // The shots of the unfinished window.
    void Finish();

    render3d::Y3DObject *CreateShot(world::KXScene &scene, const world::ShotRequest &shot) override;

private:
    struct Seen {
        std::string name;
        int32_t state = 0;
        uint32_t target = 0;
        bool evading = false;
        int32_t shield = 0, hull = 0;
        bool exploding = false;
        bool rocket = false;
        bool listed = true;
        bool gone = false;  // its leaving was written
    };
    void FlushShots();
    std::string NameOf(uint32_t handle) const;

    std::function<void(const std::string &)> add_;
    world::ShotFactory *inner_ = nullptr;
    std::map<uint32_t, Seen> seen_;
    std::vector<uint32_t> order_;  // handles in the order first seen
    std::map<std::string, int> shots_;
    int64_t windowStart_ = 0;
    int64_t frame_ = 0;
};

}  // namespace tools
