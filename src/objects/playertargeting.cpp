// The player's targets: the automatic and manual choice, the secondary targets, the scan and
// the missile lock, and the markers on the cockpit (a box through the window, arrows at its
// edge).

#include <algorithm>

#include "engine/blit/blitflags.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "objects/player.h"
#include "render3d/math/fixedmath.h"
#include "render3d/math/mathtables.h"
#include "render3d/math/vec64.h"
#include "render3d/raster/rendertarget.h"
#include "render3d/scene/y3dcamera.h"

namespace world {

using render3d::Fixed;
using render3d::Vec64;

namespace {

constexpr Fixed VIEW_CONE = 55000;                   // cos of about 33 degrees
// Cosines in 16.16, indexed by difficulty: about 16, 14.3 and 10.2 degrees off the nose, so a
// higher difficulty asks for closer aim.
constexpr Fixed FIRING_CONE[3] = {63000, 63500, 64500};
constexpr int64_t FIRING_RANGE = 2048000;            // 31.25 units
constexpr int64_t LENGTH_RANGE = 0x40000000;         // the length squared stays in 64 bits
constexpr int64_t MARKER_RANGE = 0x7FFFFFFF;

constexpr int32_t MARKER_EDGE_DEPTH = 6553;          // 0.1: beside or behind the camera
constexpr int64_t MARKER_BOX_MIN_DEPTH = 64;
constexpr int MARKER_BOX_MIN_HALF = 6;
constexpr uint32_t MAIN_MARKER_Z = 101;
constexpr uint32_t SECONDARY_MARKER_Z = 100;

bool Markable(int32_t type) { return type >= 1 && type <= 3; }

// A disabled enemy is no longer shown.
bool Disabled(const KXObject &o) { return o.TargetType == 1 && o.System == 0; }

uint16_t BoxColour(int32_t type) {
    switch (type) {
    case 1: return 0xF800;
    case 2: return 0xFFE0;
    case 3: return 0x07E0;
    default: return 0x8410;
    }
}

// The y of the cockpit window's lower edge at x (x within 0..480).
int WindowBottomAt(int x) {
    constexpr int n = static_cast<int>(std::size(COCKPIT_WINDOW));
    // Finds the first segment that spans x and interpolates in whole pixels: a segment from (0,
    // 100) to (120, 160) gives 130 at x = 60. A vertical segment returns its first y, which avoids
    // a division by zero, and an x outside the segments takes the last point's y.
    for (int i = 0; i + 1 < n; ++i) {
        const WindowPoint a = COCKPIT_WINDOW[i], b = COCKPIT_WINDOW[i + 1];
        if (x >= a.x && x <= b.x) return b.x == a.x ? a.y : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
    }
    return COCKPIT_WINDOW[n - 1].y;
}

// The unit forward component toward 'to', or false when the direction cannot be formed.
bool ForwardComponent(const KXObject &from, const Vec64 &to, Fixed &forward, Fixed *distance) {
    // Two objects at the same place have no direction between them, so that case gives false just
    // as an offset out of range does, and forward keeps its old value.
    Vec64 d = render3d::SubVec64(to, from.position);
    if (!render3d::InRange64(d, LENGTH_RANGE)) return false;
    const Fixed length = render3d::Vec64Length(d);
    if (length <= 0) return false;
    if (distance) *distance = length;
    render3d::Vec64Normalize(d, length);
    forward = render3d::Vec64Dot(render3d::ExtendVec64(render3d::MatColumn(from.orientation, 2)), d);
    return true;
}

}  // namespace

// --- the choice --------------------------------------------------------------------------

int KXPlayer::IsInView(const KXObject *object) const {
    if (!object) return 0;
    Vec64 d = render3d::SubVec64(object->position, position);
    if (render3d::NormalizeVec64(d) <= 0) return 0;
    // The dot product of the nose and a unit direction is the cosine of the angle between them, so
    // larger means closer to the nose. Distance plays no part in this test.
    const Fixed forward = render3d::Vec64Dot(render3d::ExtendVec64(render3d::MatColumn(orientation, 2)), d);
    return forward > VIEW_CONE ? 1 : 0;
}

// The distance is written as soon as it is known, so a caller can use it even when the answer is
// 0. It stays untouched for a null object or a direction that cannot be formed.
int KXPlayer::IsInFiringCone(const KXObject *object, Fixed *distance) const {
    if (!object) return 0;
    Fixed forward = 0, length = 0;
    if (!ForwardComponent(*this, object->position, forward, &length)) return 0;
    if (distance) *distance = length;
    // Clearing the low ten bits rounds down to a multiple of 1024. FIRING_RANGE is 2000 x 1024, so
    // a length of 2049023 still passes and 2049024 does not.
    if ((int64_t{length} & ~int64_t{1023}) > FIRING_RANGE) return 0;
    const int d = std::clamp(DifficultyOf(battleScene), 0, 2);
    return forward > FIRING_CONE[d] ? 1 : 0;
}

int KXPlayer::IsTargetInCone(KXObject *candidate) { return IsInFiringCone(candidate, nullptr); }

// The scene must not be null here. On equal distances the object earlier in the list wins.
KXObject *KXPlayer::NearestOfType(KXScene *scene, int32_t lowest, int32_t highest) const {
    KXObject *best = nullptr;
    int64_t bestDistance = 0;
    for (KXObject *o : scene->Objects()) {
        if (o == this || o->exploding || o->TargetType < lowest || o->TargetType > highest) continue;
        const int64_t d = render3d::LengthVec64(render3d::SubVec64(o->position, position));
        if (!best || d < bestDistance) {
            best = o;
            bestDistance = d;
        }
    }
    return best;
}

// Searches round the list from the object after the current target, ending with the target itself.
// With five objects and the target at index 2 the order is 3, 4, 0, 1, 2, so the same target comes
// back if nothing else fits. A filter of 0 accepts types 1 to 3.
KXObject *KXPlayer::NextTargetInView(KXScene *scene, int32_t filter) {
    if (!scene) return nullptr;
    const std::vector<KXObject *> objects = scene->Objects();
    const KXObject *current = target.Get();
    size_t start = 0;
    for (size_t i = 0; current && i < objects.size(); ++i)
        if (objects[i] == current) start = i + 1 < objects.size() ? i + 1 : 0;
    auto fits = [&](const KXObject *o) {
        if (o == this || o->exploding || !Markable(o->TargetType)) return false;
        if (filter != 0 && o->TargetType != filter) return false;
        return IsInView(o) != 0;
    };
    for (size_t i = start; i < objects.size(); ++i)
        if (fits(objects[i])) return objects[i];
    for (size_t i = 0; i < start; ++i)
        if (fits(objects[i])) return objects[i];
    return nullptr;
}

// The slots are emptied first, so they stay empty when there is no main target. An enemy whose
// System is 0 still takes a slot, and DrawHud passes over it.
void KXPlayer::UpdateSecondaryTargets(KXScene *scene) {
    for (SecondaryTarget &s : secondary) s = {};
    const KXObject *main = target.Get();
    if (!main) return;
    // The three nearest enemies besides the target, nearest first (ties in list order).
    struct Candidate {
        KXObject *object;
        int64_t distance;
    };
    std::vector<Candidate> found;
    for (KXObject *o : scene->Objects()) {
        if (o == this || o == main || o->TargetType != 1 || o->exploding) continue;
        found.push_back({o, render3d::LengthVec64(render3d::SubVec64(o->position, position))});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate &a, const Candidate &b) { return a.distance < b.distance; });
    for (size_t k = 0; k < found.size() && k < secondary.size(); ++k) {
        secondary[k].object = found[k].object;
        secondary[k].distance = found[k].distance;
    }
}

void KXPlayer::UpdateTargeting(KXScene *scene, int manualStep) {
    if (!scene) return;
    // A manual step ends the call, so the automatic choice cannot replace the pick in the same
    // call. When nothing fits, the old target stays.
    if (manualStep) {
        if (KXObject *t = NextTargetInView(scene, 0)) SetTargetResetLock(t);
        return;
    }
    UpdateSecondaryTargets(scene);
    const bool autoTarget = scene->pilot && scene->pilot->AutoTarget();
    // A target already in the sights is kept even when another enemy is nearer, which stops the
    // choice from jumping between them.
    if (autoTarget && !(target.Get() && targetInSights)) {
        KXObject *best = nullptr;
        int64_t bestDistance = 0;
        for (KXObject *o : scene->Objects()) {
            if (o == this || o->TargetType != 1 || o->exploding || !IsInFiringCone(o, nullptr)) continue;
            const int64_t d = render3d::LengthVec64(render3d::SubVec64(o->position, position));
            if (!best || d < bestDistance) {
                best = o;
                bestDistance = d;
            }
        }
        if (best) {
            // Taking the same target again keeps its lock.
            if (!target.Is(best)) SetTargetResetLock(best);
            targetInSights = 1;
        }
    }
    // The fallback ignores the firing cone: an enemy in any direction wins over types 2 and 3,
    // however near those are.
    if (!target.Get()) {
        KXObject *t = NearestOfType(scene, 1, 1);
        if (!t) t = NearestOfType(scene, 2, 3);
        if (t) SetTargetResetLock(t);
    }
}

// The lock state belongs to the target it was built on, so it is dropped together with the change
// of target.
void KXPlayer::SetTargetResetLock(KXObject *newTarget) {
    target = newTarget;
    lockState = LOCK_NONE;
}

void KXPlayer::TargetNearestInCone(KXScene *scene) {
    if (!scene) return;
    KXObject *best = nullptr;
    int64_t bestDistance = 0;
    for (KXObject *o : scene->Objects()) {
        if (o == this || !IsInFiringCone(o, nullptr)) continue;
        const int64_t d = render3d::LengthVec64(render3d::SubVec64(o->position, position));
        if (!best || d < bestDistance) {
            best = o;
            bestDistance = d;
        }
    }
    if (best) target = best;
}

// --- the lock ----------------------------------------------------------------------------

int KXPlayer::UpdateLock() {
    // The scan comes before the weapon check, so a target can be scanned whichever weapon is
    // selected. The base class's lock runs only for a homing missile.
    KXObject *t = target.Get();
    if (!t) return 0;
    if (!t->scanned) {
        const int64_t d = render3d::LengthVec64(render3d::SubVec64(t->position, position)) & ~int64_t{1023};
        if (d < t->ScanRadius && d < FIRING_RANGE) t->scanned = 1;
    }
    const WeaponRecord *w = SelectedWeapon();
    if (!w || w->kind != WEAPON_MISSILE || !w->homing) return 0;
    return KXFighter::UpdateLock();
}

// --- the markers -------------------------------------------------------------------------

void KXPlayer::HideMarkers() {
    for (engine::SpriteAnimation *sprite : markers) {
        if (!sprite) continue;
        if (markerLayer_) markerLayer_->ShowSprite(sprite, 0);
        else sprite->SetVisible(false);
        sprite->SetRotation(0);
    }
}

void KXPlayer::DrawHud(KXScene * /*scene*/, render3d::Y3DCamera *cam) {
    // Hiding comes first, so the early return leaves a clear cockpit and an object that needs no
    // marker now does not keep the last one. markers[0] belongs to the main target and the
    // secondary ones start at index 1.
    HideMarkers();
    if (jumpPhase == JUMP_CHARGE_UP || exploding) return;
    Fixed distance = 0;
    for (int k = 0; k < SECONDARY_TARGETS; ++k) {
        KXObject *o = secondary[static_cast<size_t>(k)].object.Get();
        if (!o || Disabled(*o)) continue;
        DrawTargetMarker(o, cam, &distance, lockState, false, markers[static_cast<size_t>(k) + 1]);
    }
    KXObject *t = target.Get();
    if (t && !Disabled(*t)) DrawTargetMarker(t, cam, &distance, lockState, true, markers[0]);
}

void KXPlayer::DrawTargetMarker(KXObject *object, render3d::Y3DCamera *cam, Fixed *distance, int32_t /*lock*/,
                                bool isMain, engine::SpriteAnimation *sprite) {
    if (!object || !cam) return;
    const Vec64 d = render3d::SubVec64(object->position, cam->position);
    if (!render3d::InRange64(d, MARKER_RANGE)) return;
    // The view matrix is in 2.30. MARKER_RANGE keeps each offset within 31 bits, so a product fits
    // in 64, and shifting before the addition keeps the sum inside that range too.
    const int32_t *m = cam->view.m;
    Vec64 v;
    v.x = ((int64_t{m[0]} * d.x) >> 30) + ((int64_t{m[1]} * d.y) >> 30) + ((int64_t{m[2]} * d.z) >> 30);
    v.y = ((int64_t{m[3]} * d.x) >> 30) + ((int64_t{m[4]} * d.y) >> 30) + ((int64_t{m[5]} * d.z) >> 30);
    v.z = ((int64_t{m[6]} * d.x) >> 30) + ((int64_t{m[7]} * d.y) >> 30) + ((int64_t{m[8]} * d.z) >> 30);
    // NormalizeVec64 turns v into a unit vector in place, so the real depth is saved first for the
    // size of the box.
    const int64_t depth = v.z;
    const int64_t length = render3d::NormalizeVec64(v);
    if (length <= 0) return;
    if (distance) *distance = static_cast<Fixed>(length);

    // s is the sideways part of the unit direction that lands 240 pixels from the centre: half of
    // s gives 120 pixels, and larger values are held at 240.
    const int64_t s = render3d::SinTable[285] >> 14;
    const int64_t ux = std::clamp<int64_t>(v.x, -s, s), uy = std::clamp<int64_t>(v.y, -s, s);
    int x = cam->centreX + static_cast<int>((ux * 240) / s);
    int y = cam->centreY + static_cast<int>((uy * 240) / s);

    const int half = sprite ? sprite->w / 2 : 0;
    bool edge = false;
    // The projection has no useful meaning beside or behind the camera, so the marker is sent to
    // the side the object is on; the clamp below then brings it inside the window.
    if (v.z < MARKER_EDGE_DEPTH) {
        x = x > cam->centreX ? render3d::TARGET_WIDTH : 0;
        edge = true;
    }
    if (y < COCKPIT_WINDOW_TOP) {
        y = COCKPIT_WINDOW_TOP;
        edge = true;
    }
    const int left = half + 3, right = 477 - half;
    if (x < left || x > right) {
        // A sprite 20 pixels wide has half = 10 and stays within 13 to 467. The std::max keeps the
        // bounds in order for a very wide sprite, as std::clamp requires.
        x = std::clamp(x, left, std::max(left, right));
        edge = true;
    }
    // The lower edge depends on x, so this step must follow the sideways clamp.
    if (const int bottom = WindowBottomAt(x); y > bottom) {
        y = bottom;
        edge = true;
    }

    if (!edge) {
        // A secondary target inside the window gets no mark. A depth below 64 has to leave here
        // because it would make the divisor below zero.
        if (!isMain || depth < MARKER_BOX_MIN_DEPTH || !render3d::RenderTarget) return;
        // The half size is about 320 x radius / depth: a radius of 65536 at a depth of 655360
        // gives 327680 / 10240 = 32 pixels. Far away it stops shrinking at 6.
        const int64_t boxHalf =
            std::max<int64_t>((int64_t{object->radius} * 5) / (depth / MARKER_BOX_MIN_DEPTH), MARKER_BOX_MIN_HALF);
        // Inside the current clip rectangle and the camera's viewport (the death view widens both).
        const render3d::ClipRectangle &clip = render3d::ClipRect;
        const int64_t x0 = std::max<int64_t>({clip.x0, cam->left, 0}), y0 = std::max<int64_t>({clip.y0, cam->top, 0});
        const int64_t x1 = std::min<int64_t>({clip.x1, cam->right, render3d::TARGET_WIDTH});
        const int64_t y1 = std::min<int64_t>({clip.y1, cam->bottom, render3d::TARGET_HEIGHT});
        const uint16_t colour = BoxColour(object->TargetType);
        // The upper bounds are exclusive. Each loop below limits only the coordinate it walks, so
        // this test is what keeps a side that lies off the screen from being written outside the
        // target.
        auto plot = [&](int64_t px, int64_t py) {
            if (px < x0 || px >= x1 || py < y0 || py >= y1) return;
            render3d::RenderTarget[static_cast<size_t>(py * render3d::TARGET_WIDTH + px)] = colour;
        };
        const int64_t l = x - boxHalf, r = x + boxHalf, t = y - boxHalf, b = y + boxHalf;
        // Only the rows and columns that can be seen are walked.
        for (int64_t px = std::max(l, x0); px <= std::min(r, x1 - 1); ++px) {
            plot(px, t);
            plot(px, b);
        }
        for (int64_t py = std::max(t, y0); py <= std::min(b, y1 - 1); ++py) {
            plot(l, py);
            plot(r, py);
        }
        return;
    }

    if (!sprite) return;
    sprite->SetPosition(x, y, static_cast<int>(isMain ? MAIN_MARKER_Z : SECONDARY_MARKER_Z));
    if (isMain) {
        const int frame = object->TargetType == 1 ? 1 : object->TargetType == 3 ? 2 : 3;
        if (markerLayer_) markerLayer_->SetSpriteFrame(sprite, frame);
        else sprite->SetFrame(frame);
    }
    // The arrow turns with the heading from the point (240, 320) to the marker, with the
    // coordinates in 16.16. HideMarkers puts the rotation back to 0 before the next drawing.
    const Fixed heading = render3d::FixedHeading(240 << 16, 320 << 16, x << 16, y << 16);
    sprite->SetRotation((90 << 16) - heading);
    if (markerLayer_) markerLayer_->ShowSprite(sprite, 1);
    else sprite->SetVisible(true);
}

}  // namespace world
