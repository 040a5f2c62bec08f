#pragma once
// A layer without a picture of its own: it tints what the layers below it in its stack
// drew, toward one colour by a level from 0 (no change) to 32 (the colour alone). The
// battle screen's damage flash and the mission scripts' fades use it.

#include <cstdint>

#include "engine/layers/layer.h"

namespace engine {

class FadeLayer : public Layer {
public:
    // Fade modes.
    static constexpr int FADE_TOWARD_COLOUR = 0;
    static constexpr int FADE_DIVIDE = 1;  // each channel divided by its divisor

    FadeLayer();

    // Sets the colour (RGB565 in the low 16 bits) and the fade mode; the whole stack is
    // redrawn when the layer is in one.
    void SetColor(uint32_t colour);
    // Sets the level (0 to 32; others draw nothing) and the fade mode; the whole stack is
    // redrawn when the layer is in one.
    void SetLevel(int level);
    uint32_t Color() const { return colour_; }
    int Level() const { return level_; }

    // Tints the target's pixels inside target.clip, which the layers below have drawn.
    void Draw(const SurfaceDesc &target) override;

    // The divide mode's state; the setters above go back to FADE_TOWARD_COLOUR.
    int divisors[3] = {1, 1, 1};  // red, green, blue
    int mode = FADE_TOWARD_COLOUR;

private:
    uint32_t colour_ = 0;
    int level_ = 0;
};

}  // namespace engine
