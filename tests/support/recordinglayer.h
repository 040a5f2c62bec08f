#pragma once
// A layer that logs its calls into a log the test keeps ("<name> draw l,t,r,b", "<name>
// prepare", "<name> invalidate l,t,r,b" while in a stack, "<name> scroll x,y", "<name>
// deleted") and fills what it is asked to draw with its colour.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/layers/layer.h"

namespace testsupport {

inline std::string RectText(const engine::Rect &r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class RecordingLayer : public engine::Layer {
public:
    RecordingLayer(std::vector<std::string> &log, std::string name, uint16_t colour = 0, uint32_t layerFlags = 0)
        : log_(log), name_(std::move(name)), colour_(colour) {
        flags = layerFlags;
    }
    ~RecordingLayer() override { log_.push_back(name_ + " deleted"); }

    void SetScroll(int x, int y) override {
        log_.push_back(name_ + " scroll " + std::to_string(x) + "," + std::to_string(y));
        Layer::SetScroll(x, y);
    }
    void Invalidate() override {
        if (Owner()) log_.push_back(name_ + " invalidate " + RectText(Bounds()));
        Layer::Invalidate();
    }
    void PrepareDraw() override { log_.push_back(name_ + " prepare"); }
    void Draw(const engine::SurfaceDesc &d) override {
        log_.push_back(name_ + " draw " + RectText(d.clip));
        for (int y = d.clip.top; y < d.clip.bottom; ++y)
            for (int x = d.clip.left; x < d.clip.right; ++x) *d.PixelAt(x, y) = colour_;
    }

private:
    std::vector<std::string> &log_;
    std::string name_;
    uint16_t colour_;
};

}  // namespace testsupport
