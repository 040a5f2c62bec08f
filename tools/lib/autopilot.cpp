/*
 * Flies the player's ship by a plan of goals, turning the state of the scene into timed key and
 * stylus events. Each Step ends the last taps, picks the first goal that applies, finds its point
 * in the ship's frame, and sets the keys for steering, speed and weapons. Key events pass through
 * Hold, which remembers what is down and also records them, so InputScriptText can write the
 * flight as an input file. Step needs times that do not go back, since waits are measured from
 * earlier steps.
 */
#include "lib/autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/scene.h"
#include "game/weapons.h"
#include "objects/fighter.h"
#include "objects/player.h"

namespace tools {

namespace {

// The key names of the input file for the pilot's keys, in the order of Autopilot::Key.
constexpr const char *KEY_NAMES[] = {"left", "right", "up", "down", "app3", "app4", "app1", "return", "app2"};

constexpr double UNIT = 65536.0;          // 16.16 world positions
constexpr double MATRIX_ONE = 1073741824.0;  // orientation elements, 2.30

// Steering: a turn key goes down beyond TURN_ON radians off the nose and up within TURN_OFF.
constexpr double TURN_ON = 0.035, TURN_OFF = 0.012;
// Shooting: the gun fires within FIRE_CONE radians and FIRE_RANGE units; the approach slows
// within SLOW_RANGE and stops short at HOLD_RANGE.
constexpr double FIRE_CONE = 0.05, FIRE_RANGE = 140, SLOW_RANGE = 160, HOLD_RANGE = 45;

struct Local {
    double x, y, z, distance;
};

// The point in the ship's frame (nose +z).
Local ToShip(const world::KXObject &ship, double wx, double wy, double wz) {
    // Takes world units, so a position of 655360 counts as 10. The columns of m are the ship's
    // axes, and each dot product below is the distance along one of them. The length comes from
    // the unturned offsets, since rotation leaves it unchanged.
    const double dx = wx - ship.position.x / UNIT, dy = wy - ship.position.y / UNIT, dz = wz - ship.position.z / UNIT;
    const int32_t *m = ship.orientation.m;
    Local l;
    l.x = (m[0] * dx + m[3] * dy + m[6] * dz) / MATRIX_ONE;
    l.y = (m[1] * dx + m[4] * dy + m[7] * dz) / MATRIX_ONE;
    l.z = (m[2] * dx + m[5] * dy + m[8] * dz) / MATRIX_ONE;
    l.distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    return l;
}

bool StartsWith(const std::string &s, const std::string &prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The nearest live listed object whose name starts with prefix, or null.
const world::KXObject *Nearest(const world::KXScene &scene, const world::KXObject &ship, const std::string &prefix) {
    const world::KXObject *best = nullptr;
    double bestDistance = std::numeric_limits<double>::max();
    for (const world::KXObject *o : scene.Objects()) {
        // The ship is left out, or it would win at distance 0 whenever the prefix fits its name.
        if (o == &ship || o->exploding || !StartsWith(o->Name, prefix)) continue;
        const Local l = ToShip(ship, o->position.x / UNIT, o->position.y / UNIT, o->position.z / UNIT);
        if (l.distance < bestDistance) {
            bestDistance = l.distance;
            best = o;
        }
    }
    return best;
}

bool AnyNamed(const world::KXScene &scene, const std::string &prefix) {
    if (prefix.empty()) return true;
    for (const world::KXObject *o : scene.Objects())
        if (!o->exploding && StartsWith(o->Name, prefix)) return true;
    return false;
}

}  // namespace

// reached_ takes its size from plan_, not from the emptied parameter, so plan_ must be declared
// before it in the class.
Autopilot::Autopilot(std::vector<AutopilotGoal> plan) : plan_(std::move(plan)), reached_(plan_.size(), false) {}

int Autopilot::PointsReached() const {
    int n = 0;
    // Step marks only REACH goals, so other kinds add nothing.
    for (bool r : reached_) n += r;
    return n;
}

void Autopilot::Hold(Key key, bool held, uint32_t ms, std::vector<InputEvent> &post) {
    // Asking for the state a key already has posts nothing, so Step can call this every time
    // without repeating events.
    if (held_[key] == held) return;
    held_[key] = held;
    InputEvent e;
    e.atMs = ms;
    e.kind = held ? InputEvent::KEY_DOWN : InputEvent::KEY_UP;
    e.vk = KeyCodeFromName(KEY_NAMES[key]);
    post.push_back(e);
    recorded_.push_back(e);
}

// Down now, up at the start of the next Step; a key already held is left alone.
void Autopilot::Tap(Key key, uint32_t ms, std::vector<InputEvent> &post) {
    if (held_[key]) return;
    Hold(key, true, ms, post);
    tapped_[key] = true;
}

void Autopilot::ReleaseAll(uint32_t ms, std::vector<InputEvent> &post) {
    for (int k = 0; k < KEY_COUNT; ++k) {
        Hold(static_cast<Key>(k), false, ms, post);
        tapped_[k] = false;
    }
}

void Autopilot::Step(const world::KXScene *scene, uint32_t ms, std::vector<InputEvent> &post) {
    // Taps of the last step end first.
    for (int k = 0; k < KEY_COUNT; ++k)
        if (tapped_[k]) {
            tapped_[k] = false;
            Hold(static_cast<Key>(k), false, ms, post);
        }
    const world::KXObject *ship = scene ? scene->player.Get() : nullptr;
    // The cast of a null ship is null too, so the check below covers no scene, no player and an
    // object of another type.
    const auto *player = dynamic_cast<const world::KXPlayer *>(ship);
    current_ = -1;
    if (!player || player->exploding || player->Hull <= 0) {
        ReleaseAll(ms, post);
        return;
    }

    // A stylus press and release at the same time, repeated at most every 500 ms while autoFire
    // stays on; a negative switchX_ turns this off.
    if (player->autoFire && switchX_ >= 0 && ms - lastSwitchMs_ >= 500) {
        lastSwitchMs_ = ms;
        InputEvent e;
        e.atMs = ms;
        e.x = switchX_;
        e.y = switchY_;
        e.kind = InputEvent::STYLUS_DOWN;
        post.push_back(e);
        recorded_.push_back(e);
        e.kind = InputEvent::STYLUS_UP;
        post.push_back(e);
        recorded_.push_back(e);
    }

    // The goal that applies, and its point.
    const world::KXObject *target = nullptr;
    double tx = 0, ty = 0, tz = 0;
    for (size_t i = 0; i < plan_.size() && current_ < 0; ++i) {
        const AutopilotGoal &g = plan_[i];
        if (g.kind == AutopilotGoal::REACH) {
            // With a name, the goal waits until such an object is in the scene. Once the ship is
            // within the radius the goal is done for good, and the search goes on to the next one
            // in the same step.
            if (reached_[i] || !AnyNamed(*scene, g.name)) continue;
            if (ToShip(*ship, g.x, g.y, g.z).distance <= g.radius) {
                reached_[i] = true;
                continue;
            }
            tx = g.x, ty = g.y, tz = g.z;
        } else {
            target = Nearest(*scene, *ship, g.name);
            // Passed over but not finished: the plan is searched from its start each step, so this
            // goal can take over again when a matching object appears.
            if (!target) continue;
            tx = target->position.x / UNIT, ty = target->position.y / UNIT, tz = target->position.z / UNIT;
            // With the ship at 100 and the chaser at 130 the point is 70. It lies as far away as
            // the chaser, so l.distance below still measures the gap to the chaser.
            if (g.kind == AutopilotGoal::BAIT) {
                // Steered at the point opposite the chaser: the tail turns to it.
                tx = 2 * ship->position.x / UNIT - tx;
                ty = 2 * ship->position.y / UNIT - ty;
                tz = 2 * ship->position.z / UNIT - tz;
            }
        }
        current_ = static_cast<int>(i);
    }
    if (current_ < 0) {
        ReleaseAll(ms, post);
        return;
    }
    const AutopilotGoal &goal = plan_[static_cast<size_t>(current_)];
    const Local l = ToShip(*ship, tx, ty, tz);
    // Off the nose, sideways and up or down; a point behind turns the ship the short way round.
    const double yaw = std::atan2(l.x, l.z);
    const double pitch = std::atan2(l.y, std::sqrt(l.x * l.x + l.z * l.z));
    auto steer = [&](Key less, Key more, double error) {
        // Between the two limits a key keeps its state, which stops it flickering: at 0.02 a held
        // key stays down and a released one stays up. The error has one sign, so both keys are
        // never wanted together.
        const bool holdMore = held_[more] ? error > TURN_OFF : error > TURN_ON;
        const bool holdLess = held_[less] ? error < -TURN_OFF : error < -TURN_ON;
        Hold(less, holdLess, ms, post);
        Hold(more, holdMore, ms, post);
    };
    steer(LEFT, RIGHT, yaw);
    steer(UP, DOWN, pitch);
    const bool aimed = std::fabs(yaw) < FIRE_CONE && std::fabs(pitch) < FIRE_CONE;

    // Speed: full for flights, slow near a target to be shot.
    const bool shooting = goal.kind == AutopilotGoal::SHOOT || goal.kind == AutopilotGoal::MISSILE;
    double wanted = 1.0;
    if (shooting && l.distance < SLOW_RANGE) wanted = l.distance < HOLD_RANGE ? 0.0 : 0.35;
    if (goal.kind == AutopilotGoal::REACH && l.distance < 4 * goal.radius) wanted = 0.6;
    if (goal.kind == AutopilotGoal::BAIT) {
        // Below the chaser's pace (as a share of the ship's top speed) it comes nearer, at
        // full speed the ship draws away; far off the ship waits.
        const double chaserPace = player->MaxSpeed > 0 ? std::min(1.0, double(target->MaxSpeed) / player->MaxSpeed) : 1.0;
        // With radius 100, a chaser speed of 60 and a ship speed of 80: 1.0 at 50 units, 0.75 *
        // 0.75 = 0.5625 at 200, and 0 at 400.
        wanted = l.distance < goal.radius ? 1.0 : l.distance < 3 * goal.radius ? 0.75 * chaserPace : 0.0;
    }
    const double have = player->MaxSpeed > 0 ? double(player->targetSpeed) / player->MaxSpeed : 1.0;
    // The band keeps the two keys from alternating: for 0.35, shares between 0.30 and 0.40 press
    // neither.
    Hold(ACCELERATE, have < wanted - 0.05, ms, post);
    Hold(BRAKE, have > wanted + 0.05, ms, post);

    // Weapons.
    bool fire = false;
    if (goal.kind == AutopilotGoal::SHOOT) {
        fire = aimed && l.distance < FIRE_RANGE && player->selectedBay == 0;
        if (player->selectedBay != 0 && ms - lastWeaponMs_ >= 100) {
            Tap(CHANGE_WEAPON, ms, post);
            lastWeaponMs_ = ms;
        }
    } else if (goal.kind == AutopilotGoal::MISSILE) {
        // A bay with homing missiles left, if any.
        int homingBay = -1;
        // Bay 0 is skipped: it is the gun, the fallback when no homing missile is left. A bay's
        // record may be null.
        for (int b = 1; b < static_cast<int>(player->bays.size()); ++b) {
            const world::WeaponRecord *r = player->bays[static_cast<size_t>(b)].get();
            if (r && r->kind == world::WEAPON_MISSILE && r->homing && r->ammunition > 0) {
                homingBay = b;
                break;
            }
        }
        const int wantedBay = homingBay >= 0 ? homingBay : 0;
        if (player->selectedBay != wantedBay && ms - lastWeaponMs_ >= 100) {
            Tap(CHANGE_WEAPON, ms, post);
            lastWeaponMs_ = ms;
        } else if (player->selectedBay == wantedBay) {
            // Locking starts within 0.4 radians, well before the nose is within FIRE_CONE, and
            // repeats until the goal's own object is the player's target.
            if (player->target.Get() != target && std::fabs(yaw) < 0.4 && std::fabs(pitch) < 0.4 &&
                ms - lastLockMs_ >= 150) {
                Tap(LOCK, ms, post);
                lastLockMs_ = ms;
            }
            if (wantedBay == 0) {
                fire = aimed && l.distance < FIRE_RANGE;
            } else if (player->target.Get() == target && player->lockState == world::LOCK_LOCKED &&
                       ms - lastLaunchMs_ >= 3000) {
                Tap(FIRE, ms, post);
                lastLaunchMs_ = ms;
            }
        }
    }
    // A tapped FIRE must last until the next Step; fire is false then, and this call would release
    // it at once.
    if (!tapped_[FIRE]) Hold(FIRE, fire, ms, post);
}

std::string InputScriptText(const std::vector<InputEvent> &events) {
    std::string text;
    for (const InputEvent &e : events) {
        // A press and its release become one tap line, such as 1500 tap 40 60; the release itself
        // writes nothing.
        if (e.kind == InputEvent::STYLUS_DOWN)
            text += std::to_string(e.atMs) + " tap " + std::to_string(e.x) + " " + std::to_string(e.y) + "\n";
        if (e.kind != InputEvent::KEY_DOWN && e.kind != InputEvent::KEY_UP) continue;
        std::string key = std::to_string(e.vk);
        for (const char *name : KEY_NAMES)
            if (KeyCodeFromName(name) == e.vk) key = name;
        text += std::to_string(e.atMs) + (e.kind == InputEvent::KEY_DOWN ? " down " : " up ") + key + "\n";
    }
    return text;
}

}  // namespace tools
