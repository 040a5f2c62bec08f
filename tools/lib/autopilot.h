#pragma once
// A headless pilot for recording input files: it reads the battle's world (the player ship's
// pose, speed, lock and bays, the objects a plan names), holds and releases the battle keys
// a player would (arrow keys to turn, acceleration and brake, fire, lock target, change
// weapon) and keeps every key event with its time, so that the flight can be written as a
// game-runner input file and replayed exactly on the virtual clock.
//
// A plan is a table of goals, looked at in order on every step; the first one that applies is
// flown:
//   FLY_THROUGH  the nearest object whose name starts with `name`: flown into at full speed;
//   SHOOT        the nearest such object: approached slowly and shot with the laser gun;
//   MISSILE      the nearest such object: locked, a homing missile bay chosen, one missile
//                launched when the lock holds (the lasers when no missile is left);
//   REACH        the point (x, y, z): flown to until it is within `radius` once, then done;
//                it applies only while an object whose name starts with `name` exists (an
//                empty name: always);
//   BAIT         the nearest such object: kept on the ship's tail about `radius` units behind:
//                the ship turns its back on it, waits while it is farther than three times
//                that, flies a little slower than it nearer and outruns it within `radius` (a
//                chaser that shoots gets a steady target it cannot ram).
// With no goal applying the pilot lets every key go and coasts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/inputscript.h"

namespace world {
class KXScene;
}

namespace tools {

struct AutopilotGoal {
    enum Kind { FLY_THROUGH, SHOOT, MISSILE, REACH, BAIT };
    Kind kind = FLY_THROUGH;
    std::string name;
    double x = 0, y = 0, z = 0;  // REACH: world units
    double radius = 10;  // REACH: how near counts; BAIT: the distance kept
};

class Autopilot {
public:
    explicit Autopilot(std::vector<AutopilotGoal> plan);

    // One look at the world at time ms (the input file's clock): the key changes the goal
    // needs are appended to post and recorded. A null scene or one without a live player
    // ship lets every key go.
    void Step(const world::KXScene *scene, uint32_t ms, std::vector<InputEvent> &post);
    // The point of the cockpit's auto-fire switch: while the ship's auto-fire is on, the pilot
    // taps it (the gun fires only when the pilot means it). Off by default.
    void SetAutoFireSwitch(int x, int y) {
        switchX_ = x;
        switchY_ = y;
    }
    // Lets every held key go (recorded as well).
    void ReleaseAll(uint32_t ms, std::vector<InputEvent> &post);

    const std::vector<InputEvent> &Recorded() const { return recorded_; }
    // The index in the plan of the goal flown at the last step, -1 when none.
    int CurrentGoal() const { return current_; }
    // REACH goals done so far.
    int PointsReached() const;

private:
    enum Key { LEFT, RIGHT, UP, DOWN, ACCELERATE, BRAKE, FIRE, LOCK, CHANGE_WEAPON, KEY_COUNT };
    void Hold(Key key, bool held, uint32_t ms, std::vector<InputEvent> &post);
    // A key pressed this step is let go at the next one.
    void Tap(Key key, uint32_t ms, std::vector<InputEvent> &post);

    std::vector<AutopilotGoal> plan_;
    std::vector<bool> reached_;
    bool held_[KEY_COUNT] = {};
    bool tapped_[KEY_COUNT] = {};
    int current_ = -1;
    uint32_t lastLockMs_ = 0, lastWeaponMs_ = 0, lastLaunchMs_ = 0, lastSwitchMs_ = 0;
    int switchX_ = -1, switchY_ = -1;
    std::vector<InputEvent> recorded_;
};

// The recorded events as input-file lines ("<ms> down <key>", "<ms> up <key>", a stylus down
// as "<ms> tap <x> <y>" and its up left out), in order.
std::string InputScriptText(const std::vector<InputEvent> &events);

}  // namespace tools
