// Laser guns: volleys by GunNum and FireMode, the four gun positions, the player's aim assist
// and target-in-sights test, and the marker box around objects on screen.

#include <algorithm>
#include <cmath>

#include "game/scene.h"
#include "objects/kxobject.h"
#include "render3d/math/mathtables.h"
#include "render3d/raster/rendertarget.h"
#include "render3d/raster/zbuffer.h"
#include "render3d/scene/y3dcamera.h"

namespace world {

using render3d::Fixed;
using render3d::Vec3;
using render3d::Vec64;
using render3d::Y3DCamera;

namespace {

constexpr int32_t WEAPON_SOUND_VOLUME = 128;
// Aim assist: range 31.25 world units, the shot speed bonus 1.2 and the target speed factor 1.2.
constexpr int64_t AIM_RANGE = 2048000;
constexpr Fixed SHOT_SPEED_BONUS = 78643;
constexpr Fixed TARGET_SPEED_FACTOR = 78643;
// Cosines of the assist cone by difficulty, and of the sights.
constexpr Fixed AIM_CONE[3] = {63000, 64000, 64500};
constexpr Fixed SIGHTS_CONE = 62915;
// Farthest per-axis offset for which the 64-bit length squared cannot overflow.
constexpr int64_t LENGTH_RANGE = 0x40000000;

// The % operator keeps the sign of v, so a negative remainder is lifted into 0 to n - 1: Wrap(-1,
// 4) is (-1 + 4) % 4 = 3.
int Wrap(int v, int n) { return ((v % n) + n) % n; }

// The direction to target from 'from' when it is within the aim range: length and unit vector.
bool WithinAimRange(const Vec64 &from, const Vec64 &to, Fixed &distance, Vec64 &unit) {
    Vec64 d = render3d::SubVec64(to, from);
    // Must come before Vec64Length, which squares the offsets. On a false return distance may be
    // unset and unit is untouched, so callers use neither.
    if (!render3d::InRange64(d, LENGTH_RANGE)) return false;
    distance = render3d::Vec64Length(d);
    if ((distance & ~1023) >= AIM_RANGE) return false;
    if (distance <= 0) return false;
    render3d::Vec64Normalize(d, distance);
    unit = d;
    return true;
}

}  // namespace

// Bit 0 of gun picks the side along the object's x axis and bit 1 the side along y: gun 0 is (+x,
// +y), 1 (-x, +y), 2 (+x, -y), 3 (-x, -y). The offsets come from the orientation columns, so the
// guns turn with the object.
Vec64 KXObject::GunPosition(int gun) const {
    Vec3 x = render3d::MatColumn(orientation, 0);
    Vec3 y = render3d::MatColumn(orientation, 1);
    render3d::VecNormalize(x, 4 * render3d::FIXED_ONE);
    render3d::VecNormalize(y, 8 * render3d::FIXED_ONE);
    const int sx = (gun & 1) ? -1 : 1;
    const int sy = (gun & 2) ? -1 : 1;
    Vec64 p = position;
    render3d::AddVec64(p, Vec3{sx * x.x + sy * y.x, sx * x.y + sy * y.y, sx * x.z + sy * y.z});
    return p;
}

void KXObject::FireLasers(KXScene *scene, std::string_view sound, KXObject *target) {
    if (fireCooldown > 0) return;
    bool guns[4] = {false, false, false, false};
    if (!sound.empty() && scene) scene->PlaySound3D(this, sound, WEAPON_SOUND_VOLUME, -1);

    bool fired = false;
    // Two guns fired singly take turns like one gun: one shot per volley.
    if (GunNum == 1 || (GunNum == 2 && FireMode == 1)) {
        if (FireMode == 1) {
            // Single fire walks through all four positions even when GunNum is 1 or 2. Wrapping
            // first keeps the index inside guns whatever the field holds.
            gunIndex = Wrap(gunIndex, 4);
            guns[gunIndex] = true;
            gunIndex = (gunIndex + 1) % 4;
            fired = true;
        }
    } else if (GunNum == 4 || GunNum == 2) {
        switch (FireMode) {
        case 1:
            gunIndex = Wrap(gunIndex, 4);
            guns[gunIndex] = true;
            gunIndex = (gunIndex + 1) % 4;
            fired = true;
            break;
        case 2: {
            // The pair index is 0 or 1; an index left by single fire counts modulo 2.
            const int pair = Wrap(gunIndex, 2);
            // Pair 0 is guns 0 and 1, pair 1 is guns 2 and 3. If single fire left gunIndex at 3,
            // this volley takes pair 1 and the next one pair 0.
            guns[2 * pair] = guns[2 * pair + 1] = true;
            gunIndex = (pair + 1) % 2;
            fired = true;
            break;
        }
        case 4:
            guns[0] = guns[1] = guns[2] = guns[3] = true;
            fired = true;
            break;
        default: break;
        }
    }
    if (!fired) return;
    fireCooldown = FireRate;
    FireGuns(scene, guns, target);
}

void KXObject::FireGuns(KXScene *scene, const bool guns[4], KXObject *target) {
    const int d = DifficultyOf(scene);
    const bool assist = scene && scene->pilot && scene->pilot->AutoTarget() && d < 2;
    const Vec3 forward = render3d::MatColumn(orientation, 2);
    const Fixed shotSpeed = Speed + SHOT_SPEED_BONUS;
    for (int gun = 0; gun < 4; ++gun) {
        if (!guns[gun]) continue;
        ShotRequest shot;
        shot.owner = this;
        shot.position = GunPosition(gun);
        // The aim is worked out per gun because each starts from another point: assisted bolts
        // converge on the target's predicted position instead of flying parallel.
        shot.direction = assist ? ComputeAimDirection(scene, shot.position, forward, shotSpeed, target) : forward;
        shot.colour = LaserColor;
        shot.speed = shotSpeed;
        shot.lifetime = LTTL;
        shot.power = LaserPower;
        shot.attackedCallback = IsLaserHit;
        shot.gun = gun;
        if (scene && scene->shotFactory) scene->shotFactory->CreateShot(*scene, shot);
        ++TheLaserCounters().shotsFired;
    }
}

// Solves for the time at which a bolt and the moving target meet, then points from the gun to the
// target's place at that time. Every failed test returns forward, so the shot still flies, just
// unassisted.
Vec3 KXObject::ComputeAimDirection(KXScene *scene, const Vec64 &gunPosition, const Vec3 &forward, Fixed shotSpeed,
                                   KXObject *target) {
    if (!isPlayer || !target || target->TargetType != 1) return forward;
    Fixed distance;
    Vec64 u;
    if (!WithinAimRange(gunPosition, target->position, distance, u)) return forward;
    const int d = std::clamp(DifficultyOf(scene), 0, 2);
    // With unit vectors in 16.16 the dot product is the cosine of the angle off the forward axis.
    // The cone narrows from about 16 degrees at difficulty 0 to about 12 at 1 and 10 at 2.
    if (render3d::Vec64Dot(render3d::ExtendVec64(forward), u) <= AIM_CONE[d]) return forward;

    // The intercept: |D u + vt f t| = vs t, a quadratic A t^2 + B t + D^2 = 0 in frames.
    const Vec3 f = render3d::MatColumn(target->orientation, 2);
    const int64_t c = render3d::Vec64Dot(render3d::ExtendVec64(f), u);
    const int64_t vt = (int64_t{target->Speed} * TARGET_SPEED_FACTOR) >> 16;
    const int64_t vs = shotSpeed;
    const int64_t D = distance;
    // Squaring both sides gives A = vt^2 - vs^2 and B = 2 D vt c; each shift by 16 brings a
    // product back to 16.16. For a target at rest 10.0 units away and a shot speed of 2.0, A is
    // -4.0, B is 0 and q is 1600.0, so s is 40.0 and the roots are -5.0 and 5.0 frames.
    const int64_t A = ((vt * vt) >> 16) - ((vs * vs) >> 16);
    const int64_t B = (((2 * D * vt) >> 16) * c) >> 16;
    const int64_t q = ((B * B) >> 16) - ((((4 * A * D) >> 16) * D) >> 16);
    // A negative q has no real root, so the bolt cannot meet the target; A is 0 when both speeds
    // match and would divide by zero below.
    if (q <= 0 || A == 0) return forward;
    // The root in 16.16 like B: sqrt of the 16.16 discriminant, scaled back by 2^8.
    const double s = std::sqrt(static_cast<double>(static_cast<float>(q))) * 256.0;
    const double t1d = (s - static_cast<double>(B)) * 65536.0 / (2.0 * static_cast<double>(A));
    const double t2d = (-static_cast<double>(B) - s) * 65536.0 / (2.0 * static_cast<double>(A));
    constexpr double T_LIMIT = 9.0e15;
    // The negated comparisons reject a NaN as well, and the limit keeps both casts to int64_t in
    // range.
    if (!(std::fabs(t1d) < T_LIMIT) || !(std::fabs(t2d) < T_LIMIT)) return forward;
    const int64_t t1 = static_cast<int64_t>(t1d);
    const int64_t t2 = static_cast<int64_t>(t2d);
    // Of two roots with opposite signs the positive one lies ahead in time; of two positive ones
    // the smaller is the earlier meeting. In the example above max(-5.0, 5.0) gives 5 frames.
    const bool opposite = (t1 < 0) != (t2 < 0) && t1 != 0 && t2 != 0;
    int64_t t = opposite ? std::max(t1, t2) : std::min(t1, t2);
    if (t < 0) t = -t;

    // The aim point: where the target will be after t frames at vt along its forward axis.
    Vec64 aim = target->position;
    aim.x += (t * ((f.x * vt) >> 16)) >> 16;
    aim.y += (t * ((f.y * vt) >> 16)) >> 16;
    aim.z += (t * ((f.z * vt) >> 16)) >> 16;
    Vec64 dir = render3d::SubVec64(aim, gunPosition);
    if (!render3d::InRange64(dir, LENGTH_RANGE)) return forward;
    if (render3d::NormalizeVec64(dir) <= 0) return forward;
    return render3d::TruncateVec64(dir);
}

void KXObject::UpdateTargetInSights(KXObject *target) {
    // Cleared first so that each early return below leaves the flag at 0.
    targetInSights = 0;
    if (!isPlayer || !target || target->TargetType != 1) return;
    Fixed distance;
    Vec64 u;
    if (!WithinAimRange(position, target->position, distance, u)) return;
    const Vec3 forward = render3d::MatColumn(orientation, 2);
    if (render3d::Vec64Dot(render3d::ExtendVec64(forward), u) >= SIGHTS_CONE) targetInSights = 1;
}

void KXObject::DrawMarkerBox(Y3DCamera *cam) {
    if (exploding || !cam || !render3d::RenderTarget || !render3d::ZBuffer) return;
    const Vec64 d = render3d::SubVec64(position, cam->position);
    if (!render3d::InRange64(d, 0x7FFFFFFF)) return;
    // Into the camera's frame in 64 bits: a 31-bit offset turned may not fit 32 bits.
    const int32_t *m = cam->view.m;
    Vec64 v;
    v.x = ((int64_t{m[0]} * d.x) >> 30) + ((int64_t{m[1]} * d.y) >> 30) + ((int64_t{m[2]} * d.z) >> 30);
    v.y = ((int64_t{m[3]} * d.x) >> 30) + ((int64_t{m[4]} * d.y) >> 30) + ((int64_t{m[5]} * d.z) >> 30);
    v.z = ((int64_t{m[6]} * d.x) >> 30) + ((int64_t{m[7]} * d.y) >> 30) + ((int64_t{m[8]} * d.z) >> 30);
    // Kept before v is normalized in place: the depth and size sums below need the real distance.
    const int64_t z = v.z;
    if (render3d::NormalizeVec64(v) <= 0) return;

    const int64_t h = render3d::SinTable[285] >> 14;
    // A component equal to h lands 480 / 2 = 240 pixels from the view centre, h / 2 lands at 120.
    // Clamping pins objects farther out to that edge.
    const int64_t ux = std::clamp<int64_t>(v.x, -h, h);
    const int64_t uy = std::clamp<int64_t>(v.y, -h, h);
    const int sx = static_cast<int>((ux * 480 / 2) / h) + cam->centreX;
    const int sy = static_cast<int>((uy * 480 / 2) / h) + cam->centreY;
    // Halves each channel of a 5-6-5 colour; the mask clears the bits that slide into the
    // neighbouring channel, so 0xFFFF becomes 0x7BEF. A RadarColor of 0 stays 0 and gets no box.
    const uint16_t colour = static_cast<uint16_t>((RadarColor >> 1) & 0x7BEF);
    if (!(sy > 16 && sy < 496) || z < 6553 || sx == cam->left || sx == cam->right || sy == cam->top ||
        sy == cam->bottom || colour == 0)
        return;

    const int64_t w = std::max<int64_t>(z - radius, 0) >> 10;
    const int64_t zs = z >> 6;
    if (zs == 0) return;
    // Half the side is 320 x radius / z pixels, at least 4: radius 1.0 at depth 10.0 gives 327680
    // / 10240 = 32.
    const int s = static_cast<int>(std::max<int64_t>((int64_t{radius} * 5) / zs, 4));

    const render3d::ClipRectangle &clip = render3d::ClipRect;
    auto plot = [&](int64_t px, int64_t py) {
        if (px < clip.x0 || px >= clip.x1 || py < clip.y0 || py >= clip.y1) return;
        if (px < 0 || px >= render3d::TARGET_WIDTH || py < 0 || py >= render3d::TARGET_HEIGHT) return;
        const size_t at = static_cast<size_t>(py * render3d::TARGET_WIDTH + px);
        if (w >= render3d::ZBuffer[at]) return;
        render3d::RenderTarget[at] = colour;
        render3d::ZBuffer[at] = static_cast<uint16_t>(w);
    };
    const int64_t left = sx - s, right = sx + s, top = sy - s, bottom = sy + s;
    // Three pixels along each arm leave only the corners of the square. At k = 0 each corner pixel
    // is tried twice, and the second try fails the depth test against the w just written.
    for (int k = 0; k < 3; ++k) {
        plot(left + k, top);
        plot(left, top + k);
        plot(right - k, top);
        plot(right, top + k);
        plot(left + k, bottom);
        plot(left, bottom - k);
        plot(right - k, bottom);
        plot(right, bottom - k);
    }
}

}  // namespace world
