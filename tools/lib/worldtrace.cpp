/*
 * Writes a text trace of a battle by comparing each frame's objects with what was last seen of
 * them. Attach puts the trace in front of the scene's shot factory, so CreateShot can count shots
 * per owner while passing them on. AfterFrame, called once per frame, reports changes and flushes
 * the counts when a window has passed. Finish must follow the last frame, or the counts of the
 * last window are lost.
 */
#include "lib/worldtrace.h"

#include "objects/capitalship.h"
#include "objects/fighter.h"
#include "objects/rocket.h"

namespace tools {

using world::KXObject;

namespace {

std::string StateText(int32_t state) {
    const char *name = world::AIStateName(state);
    return *name ? name : "state" + std::to_string(state);
}

}  // namespace

void WorldTrace::Attach(world::KXScene &scene) {
    // Call once per scene: a second call would store this object as its own inner factory, and
    // CreateShot would recurse.
    inner_ = scene.shotFactory;
    scene.shotFactory = this;
}

render3d::Y3DObject *WorldTrace::CreateShot(world::KXScene &scene, const world::ShotRequest &shot) {
    // Counts requests, so a shot is included even when the inner factory is absent or returns
    // null.
    ++shots_[shot.owner ? shot.owner->Name : std::string("?")];
    return inner_ ? inner_->CreateShot(scene, shot) : nullptr;
}

std::string WorldTrace::NameOf(uint32_t handle) const {
    if (handle == 0) return "-";
    if (KXObject *o = world::LiveObject(handle)) return o->Name;
    // Entries of vanished objects are kept, so a dead attacker or target can still be named.
    const auto it = seen_.find(handle);
    return it != seen_.end() ? it->second.name : "?";
}

void WorldTrace::AfterFrame(world::KXScene &scene) {
    frame_ = scene.frameCounter;
    // Marks everything unseen; the loop over the scene sets the mark again, and what remains
    // unmarked at the end has left.
    for (auto &[handle, s] : seen_) s.listed = false;
    for (KXObject *o = scene.FirstObject(); o; o = world::KXScene::NextObject(o)) {
        const uint32_t handle = world::HandleOfObject(o);
        auto *fighter = dynamic_cast<world::KXFighter *>(o);
        auto *capital = dynamic_cast<world::KXCapitalShip *>(o);
        auto *rocket = dynamic_cast<world::KXRocket *>(o);
        if (!fighter && !rocket) continue;  // the spectator, debris and the like
        Seen now;
        now.name = o->Name;
        now.shield = o->Shield;
        now.hull = o->Hull;
        now.exploding = o->exploding != 0;
        now.rocket = rocket != nullptr;
        if (capital) {
            now.state = capital->aiState;
            now.target = capital->turretTarget.Handle();
        } else if (fighter) {
            now.state = fighter->aiState;
            now.target = fighter->target.Handle();
            now.evading = (fighter->aiFlags & world::AI_FLAG_EVADING) != 0;
        }
        auto it = seen_.find(handle);
        if (it == seen_.end()) {
            if (rocket) {
                const KXObject *by = o->owner.Get();
                // A missile goes by its launcher's name, stored at first sight so the end line can
                // use it after the launcher is gone.
                now.name = by ? by->Name : "?";
                add_("missile " + now.name + " " + NameOf(rocket->target.Handle()));
            }
            it = seen_.emplace(handle, now).first;
            order_.push_back(handle);
            if (rocket) continue;
            it->second.state = -1;  // the first look writes the state line
        }
        Seen &was = it->second;
        was.listed = true;
        if (rocket) continue;
        if (capital) {
            // Losing a target is silent but remembered, so taking the same target again writes a
            // new line.
            if (now.target != was.target && now.target != 0) add_("turret " + now.name + " " + NameOf(now.target));
        } else if (now.state != was.state || now.target != was.target || now.evading != was.evading) {
            add_("ai " + now.name + " " + StateText(now.state) + " " + NameOf(now.target) +
                 (now.evading ? " evading" : ""));
        }
        const std::string by = fighter ? NameOf(fighter->attacker.Handle()) : "-";
        // The amount is the net change of both values: shield 10 to 0 and hull 100 to 95 gives
        // -15.
        if (now.shield < was.shield || now.hull < was.hull)
            add_("hit " + now.name + " " + std::to_string(now.shield + now.hull - was.shield - was.hull) + " shield " +
                 std::to_string(now.shield) + " hull " + std::to_string(now.hull) + " by " + by);
        if (now.exploding && !was.exploding) add_("destroyed " + now.name + " by " + by);
        // now is a fresh record that replaces the old one, so without this the sweep below would
        // report the object as gone.
        now.listed = true;
        was = now;
    }
    // Walks in order of first sight, which keeps the order of the lines independent of handle
    // values.
    for (uint32_t handle : order_) {
        Seen &s = seen_[handle];
        if (s.listed || s.gone) continue;
        add_((s.rocket ? "missile-end " : "gone ") + s.name);
        s.gone = true;
    }
    if (frame_ - windowStart_ >= SHOT_WINDOW) FlushShots();
}

void WorldTrace::FlushShots() {
    if (!shots_.empty()) {
        std::string line = "shots";
        for (const auto &[name, n] : shots_) line += " " + name + " " + std::to_string(n);
        add_(line);
    }
    shots_.clear();
    // A window without shots writes no line but still starts the next one.
    windowStart_ = frame_;
}

void WorldTrace::Finish() { FlushShots(); }

}  // namespace tools
