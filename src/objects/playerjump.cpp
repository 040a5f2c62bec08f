// The player's hyperjump (charge-up, tunnel, charge-down) and its death view.

#include <algorithm>

#include "objects/player.h"
#include "render3d/backdrop/y3dbackground.h"
#include "render3d/math/mat3.h"
#include "render3d/raster/rendertarget.h"
#include "render3d/scene/y3dcamera.h"

namespace world {

using render3d::Fixed;
using render3d::Vec3;

namespace {

constexpr const char *CHARGE_UP_SOUND = "sounds/ingame/hyperchargeup1.wav";
constexpr const char *TUNNEL_SOUND = "sounds/ingame/hyperenter1.wav";
constexpr const char *CHARGE_DOWN_SOUND = "sounds/ingame/hyperchargedown1.wav";
constexpr int JUMP_SOUND_VOLUME = 128;

constexpr int32_t CHARGE_UP_WAIT = 40;       // frames before the ship speeds up
constexpr Fixed JUMP_SPEED_STEP = 12288;     // 0.1875 a frame, up and down
constexpr Fixed JUMP_ENTRY_SPEED = 629146;   // 9.6: the tunnel opens
constexpr int32_t TUNNEL_RISE_FRAMES = 40;
constexpr int32_t TUNNEL_FRAMES = 80;
constexpr Fixed TUNNEL_SPEED_STEP = 32;
// The slowdown covers about this distance: one frame at 16 and 85 more falling from 15.8125 by
// 0.1875 each add up to about 690.69. Starting this far back along the nose ends it close to the
// point of arrival, so a change to ARRIVAL_SPEED or JUMP_SPEED_STEP needs a new value here.
constexpr int64_t ARRIVAL_BACK = 45263530;   // 690.67 behind the origin
constexpr Fixed ARRIVAL_SPEED = 16 * render3d::FIXED_ONE;
constexpr int32_t ARRIVAL_FLASH = 127;

constexpr Vec3 DEATH_CAMERA_OFFSET = {0, -16384, -58982};  // 0.25 above, 0.9 behind
constexpr Fixed DEATH_CAMERA_DRIFT = 1311;                  // 0.02 a frame
constexpr int32_t DEATH_FRAMES = 150;
constexpr int32_t LONG_DEATH_FRAMES = 250;
constexpr int MISSION_LOST = 2;

}  // namespace

// The first 40 calls only count, with the sound on the first; each later call adds a step of
// speed. From a standstill the 52nd step gives 638976, which passes JUMP_ENTRY_SPEED and hands
// over to HyperTunnel through jumpPhase.
void KXPlayer::HyperChargeUp(KXScene *scene) {
    if (scene && scene->backdrop) scene->backdrop->UpdateTunnel();
    jumpFlag = -1;
    if (jumpCounter < CHARGE_UP_WAIT) {
        if (jumpCounter == 0 && scene) scene->PlaySound3D(this, CHARGE_UP_SOUND, JUMP_SOUND_VOLUME, -1);
        ++jumpCounter;
        return;
    }
    Speed += JUMP_SPEED_STEP;
    targetSpeed = Speed;
    if (Speed < JUMP_ENTRY_SPEED) {
        velocity = {0, 0, Speed};
        render3d::MulMatrixVector(velocity, orientation);
        return;
    }
    if (scene) scene->SetJumpState(2);
    // HyperTunnel takes a jumpCounter of 0 as its first frame, so the counter must be cleared
    // together with the change of phase.
    jumpCounter = 0;
    jumpPhase = JUMP_TUNNEL;
    Speed = targetSpeed = 0;
    velocity = {};
    TimerDamage = 0;
}

// Frames 0 to 80 make 81 calls. Speed climbs by 32 a frame to 1280 and falls again, and frame 80
// goes on to the arrival, which replaces it.
void KXPlayer::HyperTunnel(KXScene *scene) {
    const int32_t frame = jumpCounter++;
    if (frame == 0 && scene) scene->PlaySound3D(this, TUNNEL_SOUND, JUMP_SOUND_VOLUME, -1);
    if (scene && scene->backdrop) scene->backdrop->UpdateTunnel();
    Speed += frame < TUNNEL_RISE_FRAMES ? TUNNEL_SPEED_STEP : -TUNNEL_SPEED_STEP;
    if (frame < TUNNEL_FRAMES) return;

    if (scene) scene->SetJumpState(3);
    jumpCounter = 0;
    jumpPhase = JUMP_CHARGE_DOWN;
    // The ship is put at the origin, unturned, before the callback runs, so the script starts from
    // a known pose and may change it. That is why the nose is read only afterwards; with the
    // identity matrix just z moves back.
    position = {};
    orientation = render3d::MatIdentity();
    if (scene && !scene->hyperjumpCallback.empty()) {
        int32_t dropped = 0;
        scene->CallScriptWith(scene->hyperjumpCallback, {}, &dropped);
    }
    const Vec3 f = render3d::MatColumn(orientation, 2);
    position.x -= (int64_t{f.x} * ARRIVAL_BACK) >> 16;
    position.y -= (int64_t{f.y} * ARRIVAL_BACK) >> 16;
    position.z -= (int64_t{f.z} * ARRIVAL_BACK) >> 16;
    Speed = targetSpeed = ARRIVAL_SPEED;
    // The frame's own movement goes along the new nose at the new speed.
    velocity = {0, 0, Speed};
    render3d::MulMatrixVector(velocity, orientation);
}

// Speed starts at ARRIVAL_SPEED and loses a step on each call; the 86th brings it to -8192, which
// ends the jump without a move on that call.
void KXPlayer::HyperChargeDown(KXScene *scene) {
    render3d::Y3DBackground *backdrop = scene ? scene->backdrop : nullptr;
    if (jumpCounter == 0) {
        if (backdrop) {
            backdrop->fadeState = render3d::TUNNEL_FROM_WHITE;
            backdrop->flash = ARRIVAL_FLASH;
        }
        if (scene) scene->PlaySound3D(this, CHARGE_DOWN_SOUND, JUMP_SOUND_VOLUME, -1);
        Shield = MaxShield;
        Hull = MaxHull;
        System = MaxSystem;
        if (!survivalGame) {
            // Bay 0 is left out of the refill, and empty bays are skipped.
            for (int b = 1; b < WEAPON_BAYS; ++b)
                if (WeaponRecord *w = bays[static_cast<size_t>(b)].get()) {
                    w->ammunition = w->maxAmmunition;
                    weaponDisplayRefresh = 1;
                }
        }
    }
    ++jumpCounter;
    Speed -= JUMP_SPEED_STEP;
    targetSpeed = Speed;
    if (Speed > 0) {
        MoveStraight(scene);
        SyncCamera();
        return;
    }
    hyperjumpActive = 0;
    jumpCounter = 0;
    jumpPhase = JUMP_NONE;
    Speed = targetSpeed = static_cast<Fixed>(int64_t{MaxSpeed} * 3 / 4);
    if (scene) scene->SetJumpState(0);
    if (backdrop) backdrop->StopTunnel();
}

// --- death -------------------------------------------------------------------------------

void KXPlayer::Explode(KXScene *scene) {
    explosionFrame = 0;
    KXObject::Explode(scene);
    deathCameraOffset = DEATH_CAMERA_OFFSET;
    if (camera) {
        // The whole screen shows the wreck: the cockpit is gone.
        camera->top = 0;
        camera->bottom = render3d::TARGET_HEIGHT;
        camera->left = 0;
        camera->right = render3d::TARGET_WIDTH;
        camera->centreX = render3d::TARGET_WIDTH / 2;
        camera->centreY = render3d::TARGET_HEIGHT / 2;
        // ClipRect is separate from the camera's own bounds, so both have to be widened or drawing
        // would stay cut to the old rectangle.
        render3d::ClipRect = {0, 0, render3d::TARGET_WIDTH, render3d::TARGET_HEIGHT};
        SyncCameraOffset(1, deathCameraOffset);
    }
    if (BattleHost *b = scene ? scene->battle : nullptr) {
        b->SetFullScreenView();
        b->HideCockpitLayers();
    }
    if (scene) scene->BroadcastViewportChanged();
    target.Reset();
    lockState = LOCK_NONE;
    for (SecondaryTarget &s : secondary) s = {};
}

int KXPlayer::UpdateDeath(KXScene *scene, render3d::Y3DCamera *cam) {
    if (scene && scene->backdrop) scene->backdrop->StopTunnel();
    const int32_t before = explosionFrame;
    KXObject::UpdateDeath(scene, cam);
    // If the base call leaves explosionFrame alone it is advanced here, because the end of the
    // mission below waits for one exact frame number.
    if (explosionFrame == before) ++explosionFrame;
    if (camera) {
        RotateZ(1);
        // At 1311 a frame the camera falls back about 3 units in 150 frames, from 0.9 to 3.9
        // behind the wreck.
        deathCameraOffset.z -= DEATH_CAMERA_DRIFT;
        SyncCameraOffset(1, deathCameraOffset);
    }
    if (explosionFrame == (IsLongExplosion ? LONG_DEATH_FRAMES : DEATH_FRAMES) && scene && scene->battle)
        scene->battle->OnMissionOver(MISSION_LOST);
    return 0;
}

}  // namespace world
