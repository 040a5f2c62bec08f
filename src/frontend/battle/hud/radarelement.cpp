/*
 * Turns the scene into a list of radar markers and paints them inside the frame sprite's
 * rectangle. PrepareDraw marks the old list as stale and invalidates that rectangle; the first
 * Draw that gets past its checks rebuilds markers_, and further Draw calls before the next
 * PrepareDraw paint the same list again. The frame count is shared by all radars and is handed to
 * the collector, which times the target's blink by it.
 */
#include "frontend/battle/hud/radarelement.h"

#include <algorithm>

#include "engine/layers/layerstack.h"
#include "engine/sprite/spriteanim.h"
#include "game/scene.h"
#include "render3d/scene/y3dcamera.h"

namespace frontend {

namespace {

uint32_t g_radarFrames = 0;

}  // namespace

uint32_t RadarElement::FrameCounter() { return g_radarFrames; }
void RadarElement::ResetFrameCounter() { g_radarFrames = 0; }

RadarElement::RadarElement(world::KXScene *scene, render3d::Y3DCamera *camera) : scene_(scene), camera_(camera) {
    kind = engine::LAYER_KIND_OTHER;
    flags = engine::LAYER_SCROLL_REDRAWS;
    visible = 1;
}

void RadarElement::PrepareDraw() {
    ++g_radarFrames;
    collected_ = false;
    if (!frame_) return;
    const engine::Rect r = {frame_->x, frame_->y, frame_->x + frame_->w, frame_->y + frame_->h};
    // The layer only grows: a sprite at x 300 and 100 wide needs a width of 400 when the layer
    // sits at x 0.
    if (r.right > X() + Width() || r.bottom > Y() + Height())
        SetSize(std::max(Width(), r.right - X()), std::max(Height(), r.bottom - Y()));
    if (Owner()) Owner()->Invalidate(r);
}

void RadarElement::Draw(const engine::SurfaceDesc &target) {
    if (!frame_ || !(visible & 1) || !scene_ || !target.pixels || target.bitsPerPixel != 16) return;
    const int fw = frame_->w, fh = frame_->h;
    if (!collected_) {
        collected_ = true;
        // A frame 128 wide gives 64 * 90 / 100 = 57.
        const int rx = (fw / 2) * 90 / 100, ry = (fh / 2) * 90 / 100;
        world::KXObject *player = scene_->player.Get();
        const world::KXObject *aim = player ? player->CurrentTarget() : nullptr;
        markers_ = CollectRadarMarkers(*scene_, aim, camera_ ? camera_->clearColour : 0, frame_->x + fw / 2,
                                       frame_->y + fh / 2, rx, ry, g_radarFrames);
    }
    engine::Rect clip;
    if (!engine::IntersectRect(clip, target.clip, {frame_->x, frame_->y, frame_->x + fw, frame_->y + fh})) return;
    uint16_t *pixels = reinterpret_cast<uint16_t *>(target.pixels);
    const int rowPixels = target.yPitch / 2;
    for (const RadarMarker &m : markers_) DrawRadarDiamond(pixels, rowPixels, clip, m.x, m.y, m.colour, m.size);
}

}  // namespace frontend
