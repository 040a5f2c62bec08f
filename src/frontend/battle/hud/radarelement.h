#pragma once
// The radar: every object of the scene that has a radar marker, drawn as a small filled
// diamond inside the HUD's radar frame. An object's place is its direction as the camera sees
// it (straight ahead at the centre, 90 degrees off at 90 % of the frame's half size), objects
// behind the viewer are darker and drawn first, nearer markers cover farther ones, markers
// shrink with distance and the player's target blinks.

#include <cstdint>
#include <vector>

#include "engine/layers/layer.h"

namespace engine {
class SpriteAnimation;
}
namespace render3d {
class Y3DCamera;
}
namespace world {
class KXObject;
class KXScene;
}  // namespace world

namespace frontend {

// Added to a direction's length to sort objects behind the viewer before every object in
// front of it.
constexpr int64_t RADAR_BEHIND_OFFSET = 102400000;
constexpr int RADAR_MAX_MARKER = 5;

// One object to mark, as the frame's sort sees it.
struct RadarRecord {
    int64_t key = 0;  // direction length, plus RADAR_BEHIND_OFFSET behind the viewer
    world::KXObject *object = nullptr;
};

// A marker ready to draw: top-left corner, colour (dimmed already) and size 1..5.
struct RadarMarker {
    int x = 0, y = 0;
    uint16_t colour = 0;
    int size = 0;
};

// The sort order of the records: larger key first.
bool CompareRadarDepth(const RadarRecord &a, const RadarRecord &b);

// The marker shape with top-left corner (x, y): size 1 a pixel, 2 a square, 3 a plus, 4 a
// rounded square, 5 a diamond (sizes outside 1..5 draw nothing). Only pixels inside clip
// are written; target is RGB565 with rowPixels pixels a row.
void DrawRadarDiamond(uint16_t *target, int rowPixels, const engine::Rect &clip, int x, int y, uint16_t colour,
                      int size);

// The markers of the scene's objects for a radar disc of half sizes rx, ry around (cx, cy),
// in drawing order (farthest first, everything behind before everything in front). target
// blinks (dimmed when (frame / 8) is odd). Objects whose colour equals clearColour are not
// shown.
std::vector<RadarMarker> CollectRadarMarkers(const world::KXScene &scene, const world::KXObject *target,
                                             uint16_t clearColour, int cx, int cy, int rx, int ry, uint32_t frame);

class RadarElement : public engine::Layer {
public:
    // Scene and camera are not owned and must outlive the layer. Visible; draws nothing
    // until it has a frame sprite.
    RadarElement(world::KXScene *scene, render3d::Y3DCamera *camera);

    // The sprite whose rectangle holds the radar picture (the HUD's radar frame; not owned,
    // null to stop drawing).
    void SetFrameSprite(engine::SpriteAnimation *frame) { frame_ = frame; }
    engine::SpriteAnimation *FrameSprite() const { return frame_; }
    // The layer's size; PrepareDraw grows it to hold the frame sprite wherever that sits.
    void SetExtent(int w, int h) { SetSize(w, h); }
    // Stores two values nothing reads.
    void SetAux(int a, int b) {
        auxA_ = a;
        auxB_ = b;
    }

    // Counts the frame and reports the frame sprite's rectangle to the stack, so the markers
    // move with every frame wherever the frame sits (the layer grows to hold it).
    void PrepareDraw() override;
    // Draws the frame's markers inside target.clip and the frame sprite's rectangle; the
    // markers are collected once a frame, at the first call after PrepareDraw.
    void Draw(const engine::SurfaceDesc &target) override;

    // Radar frames counted so far (one per PrepareDraw), for every radar of the program.
    static uint32_t FrameCounter();
    static void ResetFrameCounter();

private:
    world::KXScene *scene_;
    render3d::Y3DCamera *camera_;
    engine::SpriteAnimation *frame_ = nullptr;
    int auxA_ = 0, auxB_ = 0;
    bool collected_ = false;
    std::vector<RadarMarker> markers_;
};

}  // namespace frontend
