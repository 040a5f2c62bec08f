#pragma once
// A 3D object that logs what its scene does to it ("init <name>", "update <name>", "render
// <name>", "delete <name>") into a log the test keeps, and checks that it is always given
// the scene's own camera. Update returns 0, after unlinking itself, once dies is set.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "render3d/scene/y3dobject.h"
#include "render3d/scene/y3dscene.h"

namespace testsupport {

class RecordingObject : public render3d::Y3DObject {
public:
    RecordingObject(std::string name, std::vector<std::string> &log) : name_(std::move(name)), log_(log) {}
    ~RecordingObject() override { log_.push_back("delete " + name_); }
    void Init() override { log_.push_back("init " + name_); }
    void Render(render3d::Y3DScene *scene, render3d::Y3DCamera *camera) override {
        log_.push_back("render " + name_);
        EXPECT_EQ(camera, scene->camera);
    }
    int Update(render3d::Y3DScene *scene, render3d::Y3DCamera *camera) override {
        log_.push_back("update " + name_);
        EXPECT_EQ(camera, scene->camera);
        if (!dies) return 1;
        scene->RemoveObject(this);
        return 0;
    }
    bool dies = false;

private:
    std::string name_;
    std::vector<std::string> &log_;
};

}  // namespace testsupport
