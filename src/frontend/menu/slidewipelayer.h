#pragma once
// The menu transition's torn picture: when armed, the layer copies the screen as drawn so
// far into its own buffer at its next draw, then shows that copy cut into bands of rows
// that slide apart, even bands to the left and odd ones to the right, black filling in.

#include <cstdint>
#include <vector>

#include "engine/layers/layer.h"

namespace frontend {

class SlideWipeLayer : public engine::Layer {
public:
    // A wipe over a width by height screen: shift is the slide per step in pairs of pixels
    // (limited to the row), bandHeight the rows of one band (at least 1). The picture
    // buffer is the layer's own, width by height pixels.
    SlideWipeLayer(int width, int height, int areaHeight, int shift, int bandHeight);

    // The next draw captures the screen and starts the wipe.
    void Arm() { capture_ = 2; }
    // One wipe step while a captured picture is shown: the bands slide and the layer is
    // invalidated.
    void Step();
    // Ends the showing of the picture (the screen below shows again); clearSteps also puts
    // the step count back to 0.
    void Stop(bool clearSteps);
    // Slides the bands once (see the class comment); BandStep + 1 first, and band pair k
    // moves once k <= BandStep.
    void ShiftBands();

    // Captures when armed, then, while the wipe is active, draws the picture inside
    // target.clip.
    void Draw(const engine::SurfaceDesc &target) override;

    bool Active() const { return active_ != 0; }
    bool Captured() const { return captured_; }
    int Capture() const { return capture_; }
    int StepCount() const { return stepCount_; }
    int BandStep() const { return bandStep_; }
    int Shift() const { return shift_; }
    int BandHeight() const { return bandHeight_; }
    int AreaHeight() const { return areaHeight_; }
    int PictureWidth() const { return width_; }
    int PictureHeight() const { return height_; }
    // The captured picture, rows of PictureWidth() pixels.
    const std::vector<uint16_t> &Picture() const { return pixels_; }
    std::vector<uint16_t> &Picture() { return pixels_; }

private:
    std::vector<uint16_t> pixels_;
    bool captured_ = false;
    int stepCount_ = 0;
    int capture_ = 0;  // 2 armed, then counts down to 0 over the draws
    int active_ = 0;
    int width_, height_, areaHeight_;
    int shift_;
    int bandHeight_;
    int bandStep_ = 0;
};

// The band slide of the wipe on a width by height picture: pairs of bands of bandHeight
// rows (the rows after the last whole pair stay); pair k with k <= bandStep moves its even
// band left and its odd band right by shiftPixels, black (0) entering.
void ShiftWipeBands(uint16_t *pixels, int width, int height, int shiftPixels, int bandHeight, int bandStep);

}  // namespace frontend
