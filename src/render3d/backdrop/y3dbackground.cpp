/*
 * Paints what lies behind a 3D scene into a 16-bit picture and runs the hyperjump tunnel over it.
 * Draw stores the target in RenderTarget, which the tunnel drawing writes to, then works back to
 * front: clears, plasma or fog, sprite placement, tunnel and finally stars. The tunnel is a state
 * machine kept in public fields: StartTunnel resets it, UpdateTunnel advances the fade and the
 * scroll speed once per tick, and DrawTunnel reads them and moves the scroll once per drawn frame.
 * sprites_ and corners_ run in parallel, so one index names the same sprite in both.
 */
#include "render3d/backdrop/y3dbackground.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/blit/blitflags.h"
#include "engine/image/image.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "engine/core/textutil.h"
#include "platform/platform.h"
#include "render3d/raster/specialfill.h"
#include "render3d/backdrop/starfield.h"
#include "render3d/scene/y3dcamera.h"

namespace render3d {

namespace {

constexpr int32_t DIRECTION_SCALE = 302;  // >> 15: 604 pixels per unit of a direction
constexpr uint32_t SPRITE_Z = 100;
constexpr Fixed FOG_CORNER_SIDE = 78643;   // 1.2
constexpr Fixed FOG_CORNER_DEPTH = 167772; // 2.56
constexpr uint16_t WHITE = 0xFFFF;
// Added to the 16.16 fade on each tick: 32 x 65536 / 15000 is 139.8, so the fade to colour lasts
// 140 ticks, and the fade to white, at one whole level per tick, lasts 32.
constexpr int32_t FADE_TO_COLOUR_STEP = 15000;
constexpr int32_t FADE_TO_WHITE_STEP = 0x10000;
constexpr int32_t FADE_LEVELS = 32;
// About 0.047 of a depth step per tick; after the 140 ticks of the first fade the rings move about
// 6.6 steps per drawn frame.
constexpr int32_t SCROLL_ACCELERATION = 3072;
constexpr const char *TUNNEL_FLARE_IMAGE = "gfx\\background\\tunnelflare.bmp";
constexpr const char *TUNNEL_TEXTURE_IMAGE = "gfx\\background\\tunneltex.bmp";

// The shift rounds down, so an offset of -1 gives -1 and not 0; the & 63 of the texture lookup
// then wraps it to 63.
int32_t IntegerPart(int32_t fixed) { return fixed >> 16; }

std::unique_ptr<engine::SpriteAnimation> RequiredBitmap(std::string_view name) {
    auto sprite = std::make_unique<engine::SpriteAnimation>();
    sprite->LoadBitmapNarrow(name, true, false);
    return sprite;
}

void SetWindowTitle(const char *title) {
    // Without a current platform the title is skipped, so the tunnel can still be drawn.
    if (platform::HasCurrent()) platform::Current().GetVideo().SetTitle(title);
}

}  // namespace

const char *TunnelFadeName(int32_t state) {
    switch (state) {
        case TUNNEL_TO_COLOUR: return "ToColor";
        case TUNNEL_TO_WHITE: return "ToWhite";
        case TUNNEL_WHITE: return "White";
        case TUNNEL_FROM_WHITE: return "FromWhite";
        // fadeState is a plain integer that callers can set, so values outside the enum must be
        // answered too.
        default: return "??";
    }
}

Y3DBackground::Y3DBackground(uint32_t backdropFlags, int r1, int g1, int b1, int r2, int g2, int b2)
    : flags(backdropFlags) {
    SetFogColours(r1, g1, b1, r2, g2, b2);
    // Only the flags given here decide whether the tunnel is loaded; setting the bit later does
    // not load its images or tables. Stars wait for Init, so that starSeed and starCount can be
    // set in between.
    if (flags & BACKDROP_TUNNEL) InitTunnel();
}

// ClearSprites goes through view, so the layer must still exist at this point or view must be
// null.
Y3DBackground::~Y3DBackground() { ClearSprites(); }

void Y3DBackground::SetFogColours(int r1, int g1, int b1, int r2, int g2, int b2) {
    fog1[0] = r1, fog1[1] = g1, fog1[2] = b1;
    fog2[0] = r2, fog2[1] = g2, fog2[2] = b2;
}

void Y3DBackground::ScrollPlasma(int dx, int dy) {
    plasmaX += dx;
    plasmaY += dy;
}

void Y3DBackground::Init() {
    if (flags & BACKDROP_STARS) stars_ = GenerateStars(starSeed, starCount);
}

void Y3DBackground::Render(Y3DScene *, Y3DCamera *camera) {
    if ((flags & BACKDROP_PLASMA) || !starsShown || stars_.empty() || !camera) return;
    DrawStars(stars_, camera->view, camera->centreX, camera->centreY);
}

void Y3DBackground::Draw(engine::SpriteLayer *drawView, uint16_t *pixels, Y3DScene *scene, Y3DCamera *camera) {
    // Must come first: the tunnel writes through RenderTarget, and calling DrawSky alone would
    // draw it into whatever target was set last.
    RenderTarget = pixels;
    DrawSky(drawView, scene, camera);
    if (flags & BACKDROP_STARS) Render(scene, camera);
}

void Y3DBackground::DrawSky(engine::SpriteLayer *, Y3DScene *, Y3DCamera *camera) {
    ClearZBuffer();
    // Without a camera only the z-buffer is cleared; even an active tunnel is not drawn.
    if (!camera) return;
    if (flags & BACKDROP_CLEAR_ROWS) ClearScreenRows(camera->clearColour);
    if (flags & BACKDROP_PLASMA)
        DrawPlasma(plasmaX, plasmaY);
    else if (flags & BACKDROP_FOG)
        DrawFogGradient(*camera);
    if (!(flags & BACKDROP_PLASMA)) {
        for (size_t i = 0; i < sprites_.size(); ++i) {
            // A copy, because the multiplication works in place and the stored corner is a world
            // direction that the next frame needs again. Only the first corner places the sprite.
            Vec3 c = corners_[i][0];
            MulMatrixVector(c, camera->view);
            if (c.z < 0) continue;  // behind: the sprite keeps its last place
            // There is no division by depth: a view-space x of 0.5 (32768) lands 302 pixels right
            // of the centre, however large z is.
            sprites_[i]->SetPosition(camera->centreX + ((c.x * DIRECTION_SCALE) >> 15),
                                     camera->centreY + ((c.y * DIRECTION_SCALE) >> 15), SPRITE_Z);
        }
    }
    // Comes after the sky because the fade to colour blends with the pixels already in the target.
    if (tunnelActive && (flags & BACKDROP_TUNNEL)) DrawTunnel();
}

void Y3DBackground::DrawFogGradient(const Y3DCamera &camera) {
    uint16_t corner[4] = {WHITE, WHITE, WHITE, WHITE};
    // StopTunnel leaves fadeState alone, so a jump stopped in the white state keeps the fog white
    // until StartTunnel or a caller changes the state.
    if (fadeState != TUNNEL_WHITE) {
        const Fixed s = FOG_CORNER_SIDE, d = FOG_CORNER_DEPTH;
        corner[0] = FogColourAt(camera, {-s, -s, d});
        corner[1] = FogColourAt(camera, {s, -s, d});
        corner[2] = FogColourAt(camera, {s, s, d});
        corner[3] = FogColourAt(camera, {-s, s, d});
    }
    DrawGradient4(corner[0], corner[1], corner[2], corner[3]);
    // Decays per drawn fog frame, not per tick, and stands still while the plasma replaces the
    // fog.
    if (flash != 0) --flash;
}

uint16_t Y3DBackground::FogColourAt(const Y3DCamera &camera, Vec3 direction) const {
    VecNormalize(direction, VecLength(direction));
    MulMatrixNormal(direction, MatTranspose(camera.view));
    // Held one step short of 1.0 so that neither weight turns negative: t = 65535 gives w1 = 65535
    // and w0 = 0, t = -65535 gives the reverse, and t = 0 splits them 32768 to 32767.
    const int32_t t = std::clamp(direction.y, -65535, 65535);
    const int32_t w1 = (t + 65536) >> 1;
    const int32_t w0 = 65535 - w1;
    int32_t red = ((w0 * fog2[0] + w1 * fog1[0]) >> 16) & 31;
    int32_t green = ((w0 * fog2[1] + w1 * fog1[1]) >> 16) & 63;
    int32_t blue = ((w0 * fog2[2] + w1 * fog1[2]) >> 16) & 31;
    // Green has twice the range of red and blue, so it takes twice the flash: a flash of 40 adds
    // 10, 20 and 10. The limits keep a bright channel from spilling into its neighbour's bits.
    red = std::min(red + (flash >> 2), 31);
    green = std::min(green + (flash >> 1), 63);
    blue = std::min(blue + (flash >> 2), 31);
    return static_cast<uint16_t>(red << 11 | green << 5 | blue);
}

void Y3DBackground::ClearSprites() {
    for (std::unique_ptr<engine::SpriteAnimation> &sprite : sprites_) {
        // A sprite still in the layer is detached before it is deleted, or the layer would keep a
        // dangling pointer.
        if (view && sprite->layer == static_cast<engine::SpriteOwner *>(view)) view->Detach(sprite.get());
        sprite.reset();
    }
    sprites_.clear();
    corners_.clear();
    stars_.clear();
    // A later Init therefore makes no stars unless starCount is set again.
    starCount = 0;
}

void Y3DBackground::AddSprite(std::string_view imageName, Angle yaw, Angle pitch, Angle halfWidth, Angle halfHeight) {
    auto sprite = std::make_unique<engine::SpriteAnimation>();
    sprite->LoadBitmapAt(engine::NarrowToWide(imageName), 0, 0, 0, engine::RZ_ROTOZOOMED, true, false);
    if (flags & BACKDROP_FOG) sprite->AddFlags(engine::BLT_LIGHTEN);
    engine::SpriteAnimation *added = sprite.get();
    sprites_.push_back(std::move(sprite));
    // The entry must exist before SetSpriteCorners runs, which ignores an index beyond corners_.
    corners_.emplace_back();
    // Added at (480, 640) until DrawSky first finds it in front of the camera. Sprites made while
    // view is null are not added later.
    if ((flags & BACKDROP_SPRITES) && view) view->AddSprite(added, 480, 640, SPRITE_Z, 0, 0, 0);
    SetSpriteCorners(static_cast<int>(sprites_.size()) - 1, yaw, pitch, halfWidth, halfHeight);
}

void Y3DBackground::SetSpriteCorners(int index, Angle yaw, Angle pitch, Angle w, Angle h) {
    if (index < 0 || index >= static_cast<int>(corners_.size())) return;
    // The corners are first laid out around yaw 0 and pitch 1024, then turned to the wanted
    // direction, which is why 1024 is taken off the pitch below.
    Vec3 c[4] = {DirectionFromAngles(-w, 1024 - h), DirectionFromAngles(w, 1024 - h),
                 DirectionFromAngles(-w, 1024 + h), DirectionFromAngles(w, 1024 + h)};
    const Mat3 m = MatMul(MatRotY(-yaw), MatRotX(pitch - 1024));
    for (Vec3 &corner : c) MulMatrixVector(corner, m);
    // The last two are swapped so that the corners run around the outline instead of crossing it;
    // DrawSky relies on entry 0 being the (-w, 1024 - h) corner.
    corners_[static_cast<size_t>(index)] = {c[0], c[1], c[3], c[2]};
}

void Y3DBackground::InitTunnel() {
    tunnelFlareSprite_ = RequiredBitmap(TUNNEL_FLARE_IMAGE);
    tunnelTextureSprite_ = RequiredBitmap(TUNNEL_TEXTURE_IMAGE);
    scrollSpeed = 0;
    angleSpeed = 0;
    // The result can be ignored: the tables are filled whether they were read or computed.
    LoadTunnelArrays(tables_);
}

void Y3DBackground::SetTunnelTexture(std::string_view imageName) { tunnelTextureSprite_ = RequiredBitmap(imageName); }

void Y3DBackground::CopyTunnelTexture() {
    tunnelTexture_.fill(0);
    const engine::Image *image = tunnelTextureSprite_ ? tunnelTextureSprite_->GetImage() : nullptr;
    if (!image) return;
    // Pixels are copied in one run without regard to the image's width, so rows line up with the
    // 64-texel texture rows only for an image 64 pixels wide.
    const size_t n = std::min(image->pixels.size(), tunnelTexture_.size());
    std::copy_n(image->pixels.begin(), n, tunnelTexture_.begin());
}

void Y3DBackground::StartTunnel() {
    tunnelActive = 1;
    depthScroll = 0;
    angleOffset = 0;
    scrollSpeed = 1;
    angleSpeed = 0;
    fade = 0;
    fadeState = TUNNEL_TO_COLOUR;
    CopyTunnelTexture();
    // Stars are drawn after the tunnel and would otherwise show on top of it.
    starsShown = 0;
}

void Y3DBackground::StopTunnel() {
    tunnelActive = 0;
    angleSpeed = 0;
    scrollSpeed = 0;
    starsShown = 1;
}

// Does not look at tunnelActive, so the caller decides when ticks run. Once the state is white the
// fade and the state stay put, and only the scroll speed still grows.
void Y3DBackground::UpdateTunnel() {
    flash = 0;
    scrollSpeed += SCROLL_ACCELERATION;
    if (fadeState == TUNNEL_TO_COLOUR) {
        fade += FADE_TO_COLOUR_STEP;
        if (IntegerPart(fade) >= FADE_LEVELS) {
            // Restarting at 0 gives no visible jump: level 32 of the fade to colour and level 0 of
            // the fade to white both mean the plain texture.
            fade = 0;
            fadeState = TUNNEL_TO_WHITE;
        }
    } else if (fadeState == TUNNEL_TO_WHITE) {
        fade += FADE_TO_WHITE_STEP;
        if (IntegerPart(fade) >= FADE_LEVELS) {
            fade = 0;
            fadeState = TUNNEL_WHITE;
        }
    }
}

void Y3DBackground::DrawTunnel() {
    SetWindowTitle(TunnelFadeName(fadeState));
    const int32_t level = std::min(IntegerPart(fade), FADE_LEVELS);
    switch (fadeState) {
        case TUNNEL_TO_COLOUR:
        case TUNNEL_TO_WHITE:
            if (fadeState == TUNNEL_TO_COLOUR)
                DrawTunnelToColour(RenderTarget, tables_, tunnelTexture_, level, IntegerPart(depthScroll),
                                   IntegerPart(angleOffset));
            else
                DrawTunnelToWhite(RenderTarget, tables_, tunnelTexture_, level, IntegerPart(depthScroll),
                                  IntegerPart(angleOffset));
            // Moved after drawing, so the first frame after StartTunnel uses offset 0, and the
            // speed on screen follows the frame rate as well as the ticks.
            depthScroll += scrollSpeed;
            angleOffset += angleSpeed;
            DrawTunnelFlare();
            break;
        case TUNNEL_WHITE:
            std::fill_n(RenderTarget, TUNNEL_PIXELS, WHITE);
            break;
        default:
            break;
    }
}

void Y3DBackground::DrawTunnelFlare() {
    const engine::Image *image = tunnelFlareSprite_ ? tunnelFlareSprite_->GetImage() : nullptr;
    // The blit reads plain pixels through a raw pointer, so run-length encoded or empty images are
    // skipped.
    if (!image || image->IsRle() || image->pixels.empty()) return;
    BlitAdditive(image->pixels.data(), TUNNEL_CENTRE_X - image->width / 2, TUNNEL_CENTRE_Y - image->height / 2,
                 image->width, image->height);
}

}  // namespace render3d
