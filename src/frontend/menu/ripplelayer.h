#pragma once
// A full-screen effect layer: a 512 by 512 picture, zoomed and warped by a circular ripple
// that spreads from the layer's centre as the phase grows. Rows are drawn interlaced, the
// even rows in one frame and the odd ones in the next; below phase 64 each sample covers
// two pixels of a row.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/layers/layer.h"

namespace engine {
struct Image;
}

namespace frontend {

class RippleLayer : public engine::Layer {
public:
    static constexpr int PICTURE_SIZE = 512;
    static constexpr int PHASE_MAX = 160;
    static constexpr int PHASE_MIN = -32;
    static constexpr int AMPLITUDE_ENTRIES = 512;

    // Phase 0, no maps, the amplitude profile filled: a sine of period 64 entries whose
    // height is 32 up to entry 160 and falls to 0 by entry 416.
    RippleLayer();

    // The picture drawn (not owned; it must outlive its use or be replaced). Anything but
    // a plain 512 by 512 image draws nothing.
    void SetPicture(const engine::Image *image) { picture_ = image; }
    // One phase step out: 1 when the phase is already PHASE_MAX, else phase + 1,
    // invalidate, 0.
    int Grow();
    // One phase step back: 1 when the phase is already below -31, else phase - 1,
    // invalidate, 0.
    int Shrink();
    void Reset();     // phase 0, invalidate
    void Complete();  // phase PHASE_MAX, invalidate

    // Once a frame: the row parity changes, and the maps follow the layer's size.
    void PrepareDraw() override;
    // Draws the rows of this frame's parity inside target.clip.
    void Draw(const engine::SurfaceDesc &target) override;

    int Phase() const { return phase_; }
    int OddFrame() const { return oddFrame_; }
    int MapWidth() const { return mapWidth_; }
    int MapHeight() const { return mapHeight_; }
    // Per pixel of the layer, rows of MapWidth(): distance from the centre x 256 / 120,
    // and the unit vector toward the pixel (low byte x, high byte y, signed, 128 = 1.0).
    const std::vector<uint16_t> &DistanceMap() const { return distanceMap_; }
    const std::vector<uint16_t> &DirectionMap() const { return directionMap_; }
    int Amplitude(int i) const { return amplitude_[static_cast<size_t>(i)]; }
    // The table index of the displacement for a pixel of distance value dv at clamped
    // phase s, kept inside the table.
    static int AmplitudeIndex(int dv, int s);

private:
    // Rebuilds both maps when the layer's size is not theirs.
    void UpdateMaps();
    // Fills the per-distance fade and displacement for clamped phase s, unless they are
    // already for s and the current maps.
    void UpdateTables(int s);

    std::vector<uint16_t> distanceMap_;
    std::vector<uint16_t> directionMap_;
    int mapWidth_ = 0, mapHeight_ = 0;
    int maxDistance_ = 0;
    int phase_ = 0;
    const engine::Image *picture_ = nullptr;
    std::array<int, AMPLITUDE_ENTRIES> amplitude_{};
    int oddFrame_ = 0;
    // By distance value, for tablePhase_: the fade (0 black, 1 to 32) and the displacement.
    std::vector<int> fadeTable_, shiftTable_;
    int tablePhase_ = -1;
    std::vector<int> columns_;  // a draw's zoomed column offsets
};

}  // namespace frontend
