#pragma once
// Everything drawn behind a 3D view's scene: the z-buffer clear (and optionally the colour
// rows), the sky (a vertical two-colour fog gradient that follows the camera, or the plasma
// of the warp look), the background sprites fixed in world directions, the star field and
// the hyperjump tunnel with its fades. The 3D view layer owns one and draws it first in
// every frame; its own sprite layer then shows the background sprites.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "render3d/backdrop/tunnel.h"
#include "render3d/scene/y3dobject.h"

namespace engine {
class SpriteAnimation;
class SpriteLayer;
}  // namespace engine

namespace render3d {

// Y3DBackground::flags bits.
constexpr uint32_t BACKDROP_CLEAR_ROWS = 1;  // clear the clip rows to the camera's clear colour
constexpr uint32_t BACKDROP_SPRITES = 2;     // background sprites go into the view's sprite layer
constexpr uint32_t BACKDROP_STARS = 4;       // generate and draw the star field
constexpr uint32_t BACKDROP_FOG = 8;         // fog gradient sky; sprites drawn lightening
constexpr uint32_t BACKDROP_TUNNEL = 16;     // the hyperjump tunnel is loaded and drawn
constexpr uint32_t BACKDROP_PLASMA = 32;     // plasma sky; no sprites placed, no stars

// The tunnel's fade states.
enum TunnelFadeState : int32_t { TUNNEL_TO_COLOUR = 0, TUNNEL_TO_WHITE = 1, TUNNEL_WHITE = 2, TUNNEL_FROM_WHITE = 3 };

class Y3DBackground : public Y3DObject {
public:
    // Fog colours in 5-, 6- and 5-bit channels. With BACKDROP_TUNNEL the tunnel images are
    // loaded (missing ones are fatal) and the tunnel tables read or computed.
    Y3DBackground(uint32_t flags, int r1, int g1, int b1, int r2, int g2, int b2);
    // ClearSprites, then the tunnel's sprites are deleted.
    ~Y3DBackground() override;

    // The star pass: nothing with the plasma sky, with the stars hidden or without stars.
    void Render(Y3DScene *scene, Y3DCamera *camera) override;
    // With BACKDROP_STARS: the star directions from starSeed and starCount.
    void Init() override;

    // Makes pixels the target, draws the sky (DrawSky), then the stars with BACKDROP_STARS.
    void Draw(engine::SpriteLayer *drawView, uint16_t *pixels, Y3DScene *scene, Y3DCamera *camera);
    // The z-buffer clear, the row clear, the plasma or the fog, the sprite placement and
    // the tunnel, in that order.
    void DrawSky(engine::SpriteLayer *drawView, Y3DScene *scene, Y3DCamera *camera);
    // The fog corners (white in fade state 2) as a gradient; then the flash decays by one.
    void DrawFogGradient(const Y3DCamera &camera);
    // The fog colour seen along a view-space direction, with the flash added.
    uint16_t FogColourAt(const Y3DCamera &camera, Vec3 direction) const;
    void SetFogColours(int r1, int g1, int b1, int r2, int g2, int b2);
    void ScrollPlasma(int dx, int dy);

    // Detaches the background sprites from the view and deletes them; frees the corners and
    // the stars, and both counts become 0.
    void ClearSprites();
    // A background sprite of the image (required), centred on the direction (yaw, pitch) and
    // spanning the half angles; with BACKDROP_SPRITES it joins the view's layer off screen.
    void AddSprite(std::string_view imageName, Angle yaw, Angle pitch, Angle halfWidth, Angle halfHeight);
    void SetSpriteCorners(int index, Angle yaw, Angle pitch, Angle halfWidth, Angle halfHeight);

    void InitTunnel();
    // Replaces the texture sprite (required); the tunnel's look changes at the next start.
    void SetTunnelTexture(std::string_view imageName);
    void StartTunnel();
    void StopTunnel();
    // One tick of the jump's first phases: the flash ends, the scroll speeds up, the fade runs.
    void UpdateTunnel();
    // Sets the window title to the fade state's name, then draws the state into rows 0 to 499.
    void DrawTunnel();
    // The first 64 x 64 pixels of the texture sprite's image (black beyond a smaller image).
    void CopyTunnelTexture();
    void DrawTunnelFlare();

    int32_t SpriteCount() const { return static_cast<int32_t>(sprites_.size()); }
    engine::SpriteAnimation *Sprite(int i) const { return sprites_[static_cast<size_t>(i)].get(); }
    const std::array<Vec3, 4> &SpriteCorners(int i) const { return corners_[static_cast<size_t>(i)]; }
    const std::vector<Vec3> &Stars() const { return stars_; }
    const TunnelArrays &Tables() const { return tables_; }
    const std::array<uint16_t, TUNNEL_TEXELS> &TunnelTexture() const { return tunnelTexture_; }
    engine::SpriteAnimation *TunnelTextureSprite() const { return tunnelTextureSprite_.get(); }
    engine::SpriteAnimation *TunnelFlareSprite() const { return tunnelFlareSprite_.get(); }

    uint32_t flags;
    int32_t nebulaSwitch = 1;  // the battle screen's "DrawNebulas"; BACKDROP_SPRITES decides
    engine::SpriteLayer *view = nullptr;  // shows the background sprites; not owned
    int32_t fog1[3] = {};  // red 0..31, green 0..63, blue 0..31
    int32_t fog2[3] = {};
    int32_t flash = 0;
    int32_t tunnelActive = 0;
    int32_t depthScroll = 0;  // 16.16
    int32_t angleOffset = 0;  // 16.16
    int32_t scrollSpeed = 0;  // 16.16
    int32_t angleSpeed = 0;   // 16.16
    int32_t fade = 0;         // 16.16
    int32_t fadeState = TUNNEL_TO_COLOUR;
    int32_t plasmaX = 0, plasmaY = 0;
    int32_t starSeed = 0;
    int32_t starCount = 0;
    int32_t starsShown = 1;

private:
    std::vector<Vec3> stars_;
    std::vector<std::array<Vec3, 4>> corners_;
    std::vector<std::unique_ptr<engine::SpriteAnimation>> sprites_;
    std::array<uint16_t, TUNNEL_TEXELS> tunnelTexture_{};
    TunnelArrays tables_;
    std::unique_ptr<engine::SpriteAnimation> tunnelTextureSprite_;
    std::unique_ptr<engine::SpriteAnimation> tunnelFlareSprite_;
};

// The window-title name of a fade state: "ToColor", "ToWhite", "White", "FromWhite" or "??".
const char *TunnelFadeName(int32_t state);

}  // namespace render3d
