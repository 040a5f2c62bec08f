/*
 * Turns the pilot's keys, stylus and scripts into the flight and fire of the player's ship.
 * Messages mostly just store state: OnKey keeps the held keys in ControlBits, and Update acts on
 * them each frame. Update runs the jump phase or the fire decision first, then lock and targeting,
 * the life update, and at last the controls and movement. Weapon bays, selectedBay, lockState and
 * playerFlag are shared by the firing and switching methods, so a change of weapon must also reset
 * the lock. Damage reaches Shield, Hull and System through OnEvent, and Update reads the result in
 * a later step.
 */
#include "objects/player.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/blit/blitflags.h"
#include "engine/core/textutil.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "render3d/backdrop/y3dbackground.h"
#include "render3d/math/mat3.h"

namespace world {

using engine::DefKey;
using engine::DefValue;
using render3d::Fixed;
using render3d::Vec3;

namespace {

constexpr const char *NOT_AVAILABLE_SOUND = "sounds/ingame/notavailable1.wav";
constexpr int NOT_AVAILABLE_VOLUME = 255;
constexpr const char *LASER_HIT_SOUND = "sounds/ingame/laserhit1.wav";
constexpr int LASER_HIT_VOLUME = 96;
constexpr const char *SMART_BOMB_CALLBACK = "SmartBombActivated";

// The stylus brakes the ship beyond 80 pixels from the steering centre.
constexpr int64_t STYLUS_BRAKE_RADIUS_SQUARED = 80 * 80;
constexpr int32_t HOMING_MISSILE_SPACING = 30;
constexpr int32_t DUMB_MISSILE_SPACING = 17;
constexpr int32_t TIMER_DAMAGE_PERIOD = 10;
// A hit flashes the screen red once the shield is this low, else blue.
constexpr int32_t SHIELD_WARNING = 1000;
constexpr int32_t FLASH_PERIOD = 10;

// The steering constants grow with k, which depends on the difficulty.
int32_t SteeringFactor(int difficulty) {
    // One factor scales step, decay and limit alike, so difficulty changes how fast the turn
    // builds up and how far it can go, but not the balance between the three.
    switch (difficulty) {
    case 0: return 8;
    case 1: return 6;
    case 2: return 7;
    default: return 4;
    }
}

// The bolts one volley fires, as FireLasers chooses its guns.
int BoltsPerVolley(int32_t gunNum, int32_t fireMode) {
    // Used for the pilot's statistics alone; 0 marks a combination of guns and mode that fires
    // nothing and so is not counted.
    if (gunNum == 1 || (gunNum == 2 && fireMode == 1)) return fireMode == 1 ? 1 : 0;
    if (gunNum != 2 && gunNum != 4) return 0;
    switch (fireMode) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 4;
    default: return 0;
    }
}

// The whole part of a 16.16 value, toward zero (left and right turn alike).
int32_t WholePart(int64_t v) { return static_cast<int32_t>(v / render3d::FIXED_ONE); }

// The cut happens in 64 bits, so a doubled rate cannot wrap before it is narrowed. The limit must
// not be negative, as std::clamp needs its lower bound below the upper one.
Fixed Clamp64(int64_t v, int64_t limit) { return static_cast<Fixed>(std::clamp(v, -limit, limit)); }

// A rate one step nearer 0 by decay, never across it; the positive side capped at limit.
Fixed Decay(Fixed rate, Fixed decay, Fixed limit) {
    // With a decay of 81920, a rate of 100000 falls to 18080, while 50000 stops at 0 instead of
    // turning negative.
    if (rate < 0) return std::min<Fixed>(rate + decay, 0);
    if (rate > 0) return std::min<Fixed>(std::max<Fixed>(rate - decay, 0), limit);
    return 0;
}

}  // namespace

KXPlayer::KXPlayer(KXScene *inScene) : battleScene(inScene) {
    RenderObject = 0;
    avoids = 0;
    isPlayer = 1;
    difficultyScaled = 0;
    jumpFlag = -1;
    weaponDisplayRefresh = 1;
    // Markers need a battle with a HUD layer; elsewhere the array stays null and the ship works
    // without them.
    engine::SpriteLayer *layer = inScene && inScene->battle ? inScene->battle->HudSpriteLayer() : nullptr;
    if (!layer) return;
    for (int k = 0; k < TARGET_MARKERS; ++k) {
        auto *sprite = new engine::SpriteAnimation;
        if (!sprite->LoadNarrow(TARGET_MARKER_SPRITE, false, false)) {
            // Without the sprite file the cockpit shows no markers.
            delete sprite;
            break;
        }
        layer->AddSprite(sprite, 0, 0, 0, 0, engine::INVISIBLE, 0);
        sprite->AddFlags(engine::RZ_ROTOZOOMED);
        sprite->SetFrame(k == 0 ? 1 : 0);
        markers[static_cast<size_t>(k)] = sprite;
        // Set only once a sprite has really joined the layer, so a null markerLayer_ tells the
        // destructor that there is nothing to take out.
        markerLayer_ = layer;
    }
}

KXPlayer::~KXPlayer() {
    if (!markerLayer_) return;
    // Only while the battle still has that layer: a layer that went first took its sprites.
    const bool layerAlive = battleScene && battleScene->battle && battleScene->battle->HudSpriteLayer() == markerLayer_;
    if (!layerAlive) return;
    // Loading may have stopped partway, which leaves null entries behind the last good marker.
    for (engine::SpriteAnimation *&sprite : markers)
        if (sprite) {
            markerLayer_->Remove(sprite);
            sprite = nullptr;
        }
}

// --- weapons -----------------------------------------------------------------------------

WeaponRecord *KXPlayer::SelectedWeapon() const {
    // An index out of range counts as an empty bay, so callers need just the null test.
    if (selectedBay < 0 || selectedBay >= WEAPON_BAYS) return nullptr;
    return bays[static_cast<size_t>(selectedBay)].get();
}

bool KXPlayer::SelectedBayReady() const {
    const WeaponRecord *w = SelectedWeapon();
    return CanUseWeapons && w && w->ready;
}

void KXPlayer::TakeLaser(const WeaponRecord &record) {
    // FireWeapon hands FireLasers a sound and a target but no record, so the gun's values must
    // already be in the ship when a laser bay is selected.
    LaserColor = record.colour << 9;
    LaserPower = record.power;
    IsLaserHit = record.hitKind == HIT_HULL ? 1 : 0;
    LTTL = record.lifetime;
}

void KXPlayer::NextWeapon() {
    // Bay 0 ends the search; without a laser gun there is nothing to select.
    if (!bays[0]) return;
    // One try more than there are bays, enough to go round from any bay and return to it. A
    // missing bay sends the search back to bay 0 at once, so bays are reached only if filled
    // without gaps: with bay 2 empty, the step from bay 1 leads to bay 0.
    for (int tries = 0; tries <= WEAPON_BAYS; ++tries) {
        ++selectedBay;
        if (selectedBay < 0 || selectedBay >= WEAPON_BAYS || !bays[static_cast<size_t>(selectedBay)]) selectedBay = 0;
        weaponDisplayRefresh = 1;
        const WeaponRecord &w = *bays[static_cast<size_t>(selectedBay)];
        const bool take = w.kind == WEAPON_LASER || (w.kind == WEAPON_MISSILE && w.ammunition > 0);
        if (!take) continue;
        if (w.kind == WEAPON_LASER) TakeLaser(w);
        // A lock belongs to the missile that was selected before. Clearing playerFlag lets
        // automatic fire launch a homing missile from the new bay without waiting for the last
        // one.
        lockState = LOCK_NONE;
        playerFlag = 0;
        return;
    }
}

void KXPlayer::SelectFallbackWeapon() {
    const WeaponRecord *current = SelectedWeapon();
    int chosen = -1;
    // Takes the first other bay, in bay order, that launches the same template and has ammunition,
    // so the pilot keeps firing the same missile. With no current weapon the loop is skipped and
    // bay 0 is chosen.
    for (int b = 0; current && b < WEAPON_BAYS && chosen < 0; ++b) {
        const WeaponRecord *w = bays[static_cast<size_t>(b)].get();
        if (b != selectedBay && w && w->kind == WEAPON_MISSILE && w->launchTemplate == current->launchTemplate &&
            w->ammunition > 0)
            chosen = b;
    }
    if (chosen >= 0) {
        selectedBay = chosen;
    } else {
        selectedBay = 0;
        if (bays[0] && bays[0]->kind == WEAPON_LASER) TakeLaser(*bays[0]);
    }
    weaponDisplayRefresh = 1;
    lockState = LOCK_NONE;
}

void KXPlayer::FireWeapon(KXScene *scene) {
    WeaponRecord *w = SelectedWeapon();
    if (!w) return;
    // Marked before any of the checks below, so a bay counts as used even if this call launches
    // nothing.
    w->used = 1;
    if (exploding) return;
    if (w->kind == WEAPON_LASER) {
        // FireLasers is called on each frame of held fire, but a volley is counted only when the
        // cooldown is 0. The test stands before the call, since firing could change the cooldown.
        if (fireCooldown == 0 && scene && scene->pilot) {
            const int bolts = BoltsPerVolley(GunNum, FireMode);
            if (bolts > 0) scene->pilot->CountLasersFired(bolts);
        }
        FireLasers(scene, engine::WideToNarrow(w->sound), target.Get());
        return;
    }
    if (w->kind != WEAPON_MISSILE) return;
    if (w->ammunition <= 0) {
        w->ammunition = 0;
        SelectFallbackWeapon();
        return;
    }
    // Checked before the ammunition is taken, so holding fire too early costs nothing. After a
    // launch resets the counter, a homing missile can follow 30 frames later and any other kind 17
    // frames later.
    if (playerFrames < (w->homing ? HOMING_MISSILE_SPACING : DUMB_MISSILE_SPACING)) return;
    --w->ammunition;
    missileFired = 1;
    // The smart bomb is carried out by the script callback: it launches no rocket and is not
    // counted as a fired missile.
    if (w->IsSmartBomb()) {
        int32_t dropped = 0;
        if (scene) scene->CallScriptWith(SMART_BOMB_CALLBACK, {}, &dropped);
    } else {
        if (scene && scene->pilot) scene->pilot->CountMissileFired();
        // A homing missile without a full lock still leaves, but with 0 as its last argument.
        LaunchRocket(scene, target.Get(), w->launchTemplate, w->homing && lockState == LOCK_LOCKED ? 1 : 0);
    }
    // Must follow the launch, which reads the lock. Each homing shot therefore needs a new one.
    lockState = LOCK_NONE;
    playerFrames = 0;
    if (w->ammunition == 0) SelectFallbackWeapon();
}

// --- keys and messages -------------------------------------------------------------------

void KXPlayer::OnKey(KXScene *scene, int32_t bits, int32_t action, int32_t changed) {
    // Stored for key up as well as key down, so that releasing a key ends steering or fire. The
    // actions below answer to the press alone and happen once per press.
    ControlBits = bits;
    if (action != KEY_ACTION_DOWN) return;
    if (changed & CONTROL_CHANGE_WEAPON) NextWeapon();
    // The shot itself comes from Update, which reads the held bit; here the press is just answered
    // with a sound when the bay cannot fire.
    if ((changed & CONTROL_FIRE) && !SelectedBayReady() && scene)
        scene->PlaySound3D(this, NOT_AVAILABLE_SOUND, NOT_AVAILABLE_VOLUME, -1);
    if (changed & CONTROL_LOCK_TARGET) UpdateTargeting(scene, 1);
    if ((changed & CONTROL_HYPERJUMP) && scene) scene->HyperSpaceJumpPressed(false);
}

int KXPlayer::TakeLaserHit(KXScene *scene, const ObjectEvent &event) {
    if (event.b != DAMAGE_EMP && scene) scene->PlaySound3D(this, LASER_HIT_SOUND, LASER_HIT_VOLUME, -1);
    // The sound has already played by now, so hits from the own group and hits while invulnerable
    // are heard but do no damage.
    if (event.shooter && event.shooter->Group == Group) return 1;
    if (Invulnerable) return 1;
    if (event.b == 0) {
        System -= event.a;
        // The event goes out when the hit drives System below 0; a hit that lands exactly on 0
        // sends none.
        if (System < 0) {
            if (scene) scene->FireShipDisabledEvent(this);
            System = 0;
        }
        return 1;
    }
    Shield -= event.a;
    // What the shield cannot take goes to the hull: a hit of 50 on a shield of 30 leaves -20,
    // which lowers Hull by 20 before Shield is set to 0. Hull may end below 0, and Update tests
    // for that.
    if (Shield < 0) {
        Hull += Shield;
        Shield = 0;
    }
    return 1;
}

int KXPlayer::OnEvent(KXScene *scene, const ObjectEvent &event) {
    switch (event.message) {
    case MSG_LASER_HIT:
    case MSG_IMPACT:
        hitFlag = 1;
        if (BattleHost *b = scene ? scene->battle : nullptr) {
            const int level = 4 + engine::Rand() % 4;
            // The colour follows the shield as it was before this hit, because the damage is
            // applied further down.
            if (Shield <= SHIELD_WARNING) b->SetFadeLayer(255, 0, 0, level, FLASH_PERIOD);
            else b->SetFadeLayer(0, 0, 255, level, FLASH_PERIOD);
        }
        // A laser hit ends here with the player's own damage rules and does not reach the
        // fighter's handler, while an impact goes on to it.
        if (event.message == MSG_LASER_HIT) return TakeLaserHit(scene, event);
        break;
    case MSG_DESTROYED:
        // The handle comparison still matches when the object is already condemned and Get() would
        // return null.
        if (event.other && target.Is(dynamic_cast<const KXObject *>(event.other))) {
            target.Reset();
            lockState = LOCK_NONE;
        }
        break;
    case MSG_KEY: OnKey(scene, event.a, event.b, event.c); break;
    case MSG_CLEAR_TARGET:
        target.Reset();
        lockState = LOCK_NONE;
        break;
    default: break;
    }
    return KXFighter::OnEvent(scene, event);
}

void KXPlayer::DropTarget(bool withWait) {
    // Both ways empty the target, but the first goes through SetTargetWithTimer; the lock is lost
    // in either case.
    if (withWait) SetTargetWithTimer(nullptr);
    else target.Reset();
    lockState = LOCK_NONE;
}

int KXPlayer::GetRadarMarker(const Vec3 **pos, uint16_t *colour) {
    // The player has no radar marker, so the outputs are cleared and 0 is returned; either pointer
    // may be null.
    if (pos) *pos = nullptr;
    if (colour) *colour = 0;
    return 0;
}

// --- properties --------------------------------------------------------------------------

void KXPlayer::SetPropertyValue(const DefKey &value, PropertyId id, KXScene *scene) {
    namespace pv = propvalue;
    std::string_view s;
    int32_t i = 0;
    double d = 0;
    switch (id) {
    case PropertyId::TargetObj:
        KXFighter::SetPropertyValue(value, id, scene);
        // Set after the base has handled the value, and set even if the base found no object by
        // that name.
        targetSetByScript = 1;
        return;
    case PropertyId::Cockpit:
        if (pv::String(value, 0, s)) Cockpit = std::string(s);
        return;
    case PropertyId::Speed:
    case PropertyId::TargetSpeed:
        // Scripts hand whole numbers as integers.
        if (pv::Number(value, 0, d)) targetSpeed = static_cast<Fixed>(d * 65536.0);
        else if (pv::Int(value, 0, i)) targetSpeed = static_cast<Fixed>(static_cast<uint32_t>(i) << 16);
        return;
    case PropertyId::Bay1Used:
    case PropertyId::Bay2Used:
    case PropertyId::Bay3Used:
    case PropertyId::Bay4Used: {
        // The index is the distance from Bay1Used, so the four ids must stay consecutive and in
        // bay order.
        const auto bay = static_cast<size_t>(static_cast<int>(id) - static_cast<int>(PropertyId::Bay1Used));
        if (bays[bay] && pv::Int(value, 0, i)) bays[bay]->used = i;
        return;
    }
    default: KXFighter::SetPropertyValue(value, id, scene); return;
    }
}

void KXPlayer::GetPropertyValue(DefKey &out, PropertyId id) {
    switch (id) {
    case PropertyId::MaxShield: out.AddValue(DefValue::Int(0, MaxShield)); return;
    case PropertyId::MaxHull: out.AddValue(DefValue::Int(0, MaxHull)); return;
    case PropertyId::MaxSystem: out.AddValue(DefValue::Int(0, MaxSystem)); return;
    case PropertyId::Cockpit: out.AddValue(DefValue::String(0, Cockpit)); return;
    case PropertyId::Bay1Used:
    case PropertyId::Bay2Used:
    case PropertyId::Bay3Used:
    case PropertyId::Bay4Used: {
        const auto bay = static_cast<size_t>(static_cast<int>(id) - static_cast<int>(PropertyId::Bay1Used));
        // An empty bay reads as unused instead of failing.
        out.AddValue(DefValue::Int(0, bays[bay] ? bays[bay]->used : 0));
        return;
    }
    default: KXFighter::GetPropertyValue(out, id); return;
    }
}

// --- controls ----------------------------------------------------------------------------

void KXPlayer::ApplyControls(KXScene *scene) {
    const int32_t k = SteeringFactor(DifficultyOf(scene));
    const Fixed step = k * 28672, yawDecay = k * 20480, pitchDecay = k * 22528, limit = k * 524288;
    const StylusSteering stylus = scene && scene->battle ? scene->battle->GetStylusSteering() : StylusSteering{};
    const int64_t r2 = int64_t{stylus.offsetX} * stylus.offsetX + int64_t{stylus.offsetY} * stylus.offsetY;
    // Compares squares to avoid a root; exactly 80 pixels already counts as outside.
    const bool stylusNear = r2 < STYLUS_BRAKE_RADIUS_SQUARED;
    const bool directionHeld = (ControlBits & CONTROL_DIRECTIONS) != 0;
    const bool reverse = scene && scene->pilot && scene->pilot->ReverseControl();
    auto brake = [&] {
        // Turning slows the ship to about a fifth of its top speed and no further. targetSpeed is
        // untouched, so the speed climbs back after the turn.
        if (Speed > MaxSpeed / 5) Speed = std::max<Fixed>(Speed - Accel, 0);
    };

    // Skipped while the ship turns hard, as it would work against the brake. The min and max stop
    // the speed exactly at its target instead of swinging around it.
    if (stylusNear && !directionHeld) {
        if (Speed < targetSpeed) Speed = std::min<Fixed>(Speed + Accel, targetSpeed);
        else if (Speed > targetSpeed) Speed = std::max<Fixed>(Speed - Accel, targetSpeed);
    }

    // During a hyperjump the keys and the stylus have no effect and velocity keeps its last
    // direction, yet the ship still moves along it below.
    if (!hyperjumpActive) {
        if (ControlBits & CONTROL_ACCELERATE) targetSpeed = std::min<Fixed>(targetSpeed + Accel, MaxSpeed);
        if (ControlBits & CONTROL_BRAKE) targetSpeed = std::max<Fixed>(targetSpeed - Accel, 0);

        int64_t yaw = 0, pitch = 0;
        if (stylus.steerX != 0 || stylus.steerY != 0) {
            // The stylus gives the turn directly, at most MaxDx (MaxDz) a frame.
            yawRate = MaxDx * stylus.steerX;
            pitchRate = MaxDz * stylus.steerY;
            if (!stylusNear) brake();
            yaw = yawRate;
            pitch = pitchRate;
        } else {
            if (directionHeld) brake();
            // Each held frame adds a step and then loses the decay. With k = 4, the first frame of
            // a right turn gives 114688 - 81920 = 32768; doubled, that is 65536, a turn of one
            // whole unit.
            if (ControlBits & CONTROL_LEFT) yawRate = std::max<Fixed>(yawRate - step, -limit);
            if (ControlBits & CONTROL_RIGHT) yawRate = std::min<Fixed>(yawRate + step, limit);
            if (ControlBits & CONTROL_UP) pitchRate = std::max<Fixed>(pitchRate - step, -limit);
            if (ControlBits & CONTROL_DOWN) pitchRate = std::min<Fixed>(pitchRate + step, limit);
            // A released axis stops at once; the decay further down acts on axes that are still
            // held.
            if (!(ControlBits & (CONTROL_UP | CONTROL_DOWN))) pitchRate = 0;
            if (!(ControlBits & (CONTROL_LEFT | CONTROL_RIGHT))) yawRate = 0;
            yawRate = Decay(yawRate, yawDecay, limit);
            pitchRate = Decay(pitchRate, pitchDecay, limit);
            yaw = Clamp64(2 * int64_t{yawRate}, int64_t{MaxDx} * render3d::FIXED_ONE);
            pitch = Clamp64(2 * int64_t{pitchRate}, int64_t{MaxDz} * render3d::FIXED_ONE);
        }

        // Fractions of a unit are dropped, not carried over. The reverse option flips the pitch,
        // here and in the backdrop, but not the yaw.
        if (const int32_t p = WholePart(pitch)) RotateX(reverse ? -p : p);
        if (const int32_t y = WholePart(yaw))
            orientation = render3d::MatMul(render3d::MatRotY(y), orientation);
        if (scene && scene->backdrop) {
            // The backdrop scrolls by half the turn: a pitch of 131072, two whole units, moves it
            // by 1.
            const int plasmaPitch = static_cast<int>(pitch >> 17);
            scene->backdrop->ScrollPlasma(static_cast<int>(yaw >> 17), reverse ? -plasmaPitch : plasmaPitch);
        }
        // Rebuilt from the nose direction after the turn, so the ship flies where it points and
        // does not drift.
        velocity = {0, 0, Speed};
        render3d::MulMatrixVector(velocity, orientation);
    }

    if (Speed != 0) {
        if (scene) scene->FirePlayerUnHideEvent();
        render3d::AddVec64(position, velocity);
    }
    // Comes last so that the camera takes up both the new orientation and the new position.
    SyncCamera();
}

// --- the frame ---------------------------------------------------------------------------

int KXPlayer::Update(KXScene *scene, render3d::Y3DCamera *cam) {
    ++playerFrames;
    if (hyperjumpActive) {
        switch (jumpPhase) {
        case JUMP_CHARGE_UP:
            // A ship that loses its hull while charging up drops the jump, and the rest of the
            // frame then handles its death.
            if (Hull < 1) {
                hyperjumpActive = 0;
                jumpPhase = JUMP_NONE;
                jumpCounter = 0;
                if (scene) scene->SetJumpState(0);
            } else {
                HyperChargeUp(scene);
            }
            break;
        case JUMP_TUNNEL: HyperTunnel(scene); break;
        // This phase ends the frame early: targeting, life update and controls are all skipped.
        // The other phases run on through them.
        case JUMP_CHARGE_DOWN: HyperChargeDown(scene); return 1;
        default: break;
        }
    } else {
        const WeaponRecord *w = SelectedWeapon();
        const KXObject *t = target.Get();
        // The key or the button fires any ready weapon. Automatic fire is narrower: the laser
        // needs a target in sight unless the pilot's auto-target is off, a homing missile needs a
        // lock on a target of type 1, and other missiles are never fired by it.
        bool fire = (ControlBits & CONTROL_FIRE) || fireHeld;
        if (!fire && autoFire && w) {
            const bool autoTarget = scene && scene->pilot && scene->pilot->AutoTarget();
            if (w->kind == WEAPON_LASER) fire = targetInSights || !autoTarget;
            else if (w->kind == WEAPON_MISSILE && w->homing)
                fire = t && t->TargetType == 1 && lockState == LOCK_LOCKED && !playerFlag;
        }
        if (fire && SelectedBayReady()) {
            if (scene) scene->FirePlayerUnHideEvent();
            FireWeapon(scene);
            // Holds back the next automatic homing missile until OnMissileGone or a change of
            // weapon clears the flag.
            playerFlag = 1;
        }
    }

    // The death view has no targets to show.
    if (!exploding) {
        UpdateLock();
        UpdateTargeting(scene, 0);
    }

    // Stands before UpdateLife to catch the frame in which the hull is spent but the explosion has
    // not begun.
    if (Hull <= 0 && !exploding && scene && scene->battle) scene->battle->SetFullScreenView();

    UpdateLife(scene, cam);

    // Tested again because UpdateLife may have started the explosion; a dying ship must not obey
    // the controls.
    if (!exploding) {
        ApplyControls(scene);
        // A missile launch sets the counter to 0, which also restarts this ten-frame rhythm.
        if (TimerDamage != 0 && playerFrames % TIMER_DAMAGE_PERIOD == 0) {
            // A hull hit without the hit sound, through the plain damage rules.
            ObjectEvent e;
            e.message = MSG_LASER_HIT;
            e.a = TimerDamage;
            e.b = DAMAGE_EMP;
            e.other = this;
            // The qualified call bypasses the player's own OnEvent, so the screen does not flash
            // and hitFlag stays as it is.
            KXObject::OnEvent(scene, e);
        }
    }

    // Worked out after the movement; the automatic laser fire of the next frame reads the result.
    UpdateTargetInSights(target.Get());
    return 1;
}

}  // namespace world
