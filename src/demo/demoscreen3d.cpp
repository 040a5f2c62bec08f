/*
 * Builds a small space scene and moves it purely by tick count: the free functions place models,
 * camera and backdrop, and the screen class drives them. Entering creates the layer stack, scene
 * and camera and poses them for tick 0; each later tick raises the count and poses objects and
 * camera again from that same number. Nothing is accumulated between ticks, so a given tick gives
 * the same pose however it is reached. Keys act on the backdrop alone, apart from the one that
 * switches screens.
 */
#include "demo/demoscreen3d.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/layers/layerstack.h"
#include "engine/shell/screen.h"
#include "demo/testgame.h"
#include "render3d/math/mathtables.h"
#include "render3d/assets/modelcache.h"
#include "render3d/raster/rasterizer.h"
#include "render3d/scene/scenelayerelement.h"
#include "render3d/scene/view3delement.h"
#include "render3d/scene/y3dcamera.h"
#include "render3d/scene/y3dmodelobject.h"
#include "render3d/scene/y3dscene.h"

namespace demo {

namespace {

using namespace render3d;

constexpr int32_t CAMERA_ORBIT_UNITS = 330;
constexpr int32_t TUNNEL_FLASH = 127;

// Points into the entered screen's own state, so it is set by Enter and null again after Leave.
DemoScreen3DState *g_state = nullptr;

// The program's seeded generator, kept to itself so the scene does not depend on who else
// drew numbers before.
struct SceneRandom {
    uint32_t x;
    int Next() {
        // Unsigned arithmetic wraps at 32 bits, which the sequence relies on; the result is 15
        // bits, 0 to 32767.
        x = x * 214013 + 2531011;
        return static_cast<int>((x >> 16) & 0x7FFF);
    }
    // Both ends are included: Range(70, 160) is 70 plus a remainder of 0 to 90. hi must not be
    // below lo.
    int Range(int lo, int hi) { return lo + Next() % (hi - lo + 1); }
};

Fixed ToFixed(double v) { return static_cast<Fixed>(std::lround(v * 65536.0)); }

// A model object with the three levels of a sample kind, switched by depth in proportion
// to the near model's size.
Y3DModelObject *MakeObject(const std::string &kind) {
    auto *object = new Y3DModelObject();
    const char *suffix[3] = {"_near.y3d", "_mid.y3d", "_far.y3d"};
    for (int level = 0; level < 3; ++level) object->modelSlot[level] = LoadModel(kind + suffix[level]);
    const Y3DMesh *nearModel = GetModel(object->modelSlot[0]);
    // A missing near model, or a tiny radius, counts as radius one, so the switching depths never
    // collapse to zero.
    const int64_t r = nearModel ? std::max<int64_t>(nearModel->radius, FIXED_ONE) : FIXED_ONE;
    // Worked out in 64 bits because r * 400 passes the 32-bit limit once r exceeds 5368709; the
    // loop below then clamps it to 0x7FFFFFFF.
    const int64_t depths[3] = {r * 30, r * 90, r * 400};
    for (int level = 0; level < 3; ++level) object->lodDepth[level] = static_cast<Fixed>(std::min<int64_t>(depths[level], 0x7FFFFFFF));
    return object;
}

Vec64 Units(int64_t x, int64_t y, int64_t z) { return {x << 16, y << 16, z << 16}; }

class DemoScreen3D final : public engine::Screen {
public:
    explicit DemoScreen3D(engine::DisplaySurface *display) : Screen(display, "3D") { periodA = 25; }

    void Enter(int) override {
        InitMathTables();
        InitRasterizer();
        // Clears ticks and object pointers left from an earlier visit, so the scene restarts at
        // tick 0.
        state_ = {};
        g_state = &state_;
        stack_ = CreateFullStack();
        camera_ = std::make_unique<Y3DCamera>(0, 640, 0, 480, 1365, 682, 256);
        auto *scene = new Y3DScene();
        scene->lighting = 1;
        scene->SetCamera(camera_.get());
        state_.objects = BuildDemoScene(*scene, 1, 4, 5);
        view_ = new View3DElement(scene, camera_.get(), DEMO_BACKDROP_FLAGS);
        stack_->AddLayer(view_, 3);
        DressDemoBackdrop(*view_, 500);
        auto *sceneLayer = new SceneLayerElement(scene);
        stack_->AddLayer(sceneLayer, 10);
        sceneLayer->SetExtent(480, 640);  // the stack sizes only the view
        state_.camera = camera_.get();
        state_.view = view_;
        // Needs the objects and the camera in place; without it the first frame would show unposed
        // models.
        Pose();
    }

    // The order matters: the scene and the view hold plain pointers to the camera, so they go
    // before it does. Clearing g_state hides the object pointers still in state_, which now refer
    // to deleted objects.
    void Leave() override {
        RemoveStack(stack_);  // the layers, the scene and its objects
        stack_ = nullptr;
        view_ = nullptr;
        camera_.reset();
        g_state = nullptr;
    }

    void TickA() override {
        ++state_.ticks;
        Y3DBackground *backdrop = view_->Backdrop();
        // Once the fade reaches TUNNEL_WHITE the tunnel is no longer advanced and waits there
        // until Space ends it.
        if (backdrop->tunnelActive && backdrop->fadeState < TUNNEL_WHITE) backdrop->UpdateTunnel();
        Pose();
        backdrop->ScrollPlasma(3, 1);
    }

    void Draw() override { ++state_.frames; }

    // Every key press is reported as handled, even one that does nothing here; other key actions
    // return 0.
    int OnKey(int action, int keyId, int) override {
        if (action != engine::KEY_DOWN) return 0;
        Y3DBackground *backdrop = view_->Backdrop();
        if (keyId == engine::KEY_ID_BACKSPACE) {
            SwitchToNextDemoScreen();
        } else if (keyId == engine::KEY_ID_SPACE) {
            if (!backdrop->tunnelActive) {
                backdrop->StartTunnel();
            } else {
                // The jump's end: the scene comes back with a flash over the sky.
                backdrop->fadeState = TUNNEL_FROM_WHITE;
                backdrop->flash = TUNNEL_FLASH;
                backdrop->StopTunnel();
            }
        } else if (keyId == engine::KEY_ID_ACTION) {
            backdrop->flags ^= BACKDROP_PLASMA;
        }
        return 1;
    }

private:
    void Pose() {
        PoseDemoScene(state_.objects, state_.ticks);
        PlaceDemoCamera(*camera_, state_.ticks, CAMERA_ORBIT_UNITS);
    }

    DemoScreen3DState state_;
    engine::LayerStack *stack_ = nullptr;
    View3DElement *view_ = nullptr;
    std::unique_ptr<Y3DCamera> camera_;
};

}  // namespace

std::vector<DemoObject> BuildDemoScene(Y3DScene &scene, int capitals, int fighters, int asteroids) {
    std::vector<DemoObject> objects;
    SceneRandom random{20261219};
    // The object goes to the scene, which owns it, and the same pointer is kept in the list for
    // posing; the list must not be used after the scene is gone.
    auto add = [&](const std::string &kind, Vec64 centre, int32_t orbit, int32_t phase, int sx, int sy, int sz) {
        Y3DModelObject *object = MakeObject(kind);
        object->position = centre;
        scene.AddObject(object);
        objects.push_back({object, centre, orbit, phase, {sx, sy, sz}});
    };
    for (int i = 0; i < capitals; ++i) {
        // Dividing by 2.0 centres even counts too: two ships stand at x = -70 and 70, three at
        // -140, 0 and 140. The height uses whole division, so two ships get y = -25 and 0.
        const int64_t x = (i - (capitals - 1) / 2.0) * 140;
        add("capital", Units(x, i * 25 - 25 * (capitals / 2), i * 60), 0, 0, 0, 2 + i, 0);
    }
    const char *fighterKinds[3] = {"fighter_a", "fighter_b", "player"};
    for (int i = 0; i < fighters; ++i) {
        // The lower bound keeps the radius above 0, which PoseDemoScene would take as standing
        // still.
        const int32_t orbit = random.Range(70, 160);
        add(fighterKinds[i % 3], Units(random.Range(-60, 60), random.Range(-50, 50), random.Range(-60, 60)), orbit,
            random.Range(0, 4095), random.Range(-6, 6), random.Range(10, 20), random.Range(-8, 8));
    }
    for (int i = 0; i < asteroids; ++i) {
        const int64_t a = random.Range(0, 4095);
        // 4096 steps make a full turn, so a = 1024 is a quarter turn and puts the asteroid at x =
        // 0, z = d.
        const double angle = a * 2 * 3.14159265358979 / 4096;
        const int64_t d = random.Range(110, 220);
        add(i % 2 ? "asteroid2" : "asteroid1",
            Units(static_cast<int64_t>(d * std::cos(angle)), random.Range(-70, 70), static_cast<int64_t>(d * std::sin(angle))),
            0, 0, random.Range(-9, 9), random.Range(-9, 9), random.Range(-9, 9));
    }
    return objects;
}

void PoseDemoScene(std::vector<DemoObject> &objects, int t) {
    for (DemoObject &d : objects) {
        d.object->SetAngles(d.spin[0] * t, d.spin[1] * t, d.spin[2] * t, FIXED_ONE);
        // Starting again from the centre keeps the orbit offsets below from adding up over the
        // ticks.
        d.object->position = d.centre;
        if (d.orbitRadius == 0) continue;
        // Fighters circle in the horizontal plane, nose along their way.
        const Angle a = d.orbitPhase + 6 * t;
        // The radius has 16 fraction bits and the cosine 30, so shifting the product right by 30
        // leaves 16; the product needs 64 bits.
        const int64_t r = static_cast<int64_t>(d.orbitRadius) << 16;
        d.object->position.x += (r * CosOf(a)) >> 30;
        d.object->position.z += (r * SinOf(a)) >> 30;
        // Replaces the angles set above: the heading follows the orbit, and only the third spin
        // value still counts, at a quarter of its rate.
        d.object->SetAngles(0, -a, d.spin[2] * t / 4, FIXED_ONE);
    }
}

void PlaceDemoCamera(Y3DCamera &camera, int t, int32_t orbitUnits) {
    // One lap takes about 1571 ticks (2 pi / 0.004), while the height swings by up to 0.45 of the
    // orbit radius, 148.5 units for 330.
    const double a = t * 0.004, height = std::sin(t * 0.0031) * 0.45;
    const double px = orbitUnits * std::sin(a), pz = -orbitUnits * std::cos(a), py = orbitUnits * height;
    camera.position = {static_cast<int64_t>(std::llround(px * 65536.0)), static_cast<int64_t>(std::llround(py * 65536.0)),
                       static_cast<int64_t>(std::llround(pz * 65536.0))};
    // Looking at the origin: forward, right = down x forward, down = forward x right.
    const double len = std::sqrt(px * px + py * py + pz * pz);
    const double f[3] = {-px / len, -py / len, -pz / len};
    double r[3] = {f[2], 0.0, -f[0]};  // (0, 1, 0) x f
    // Cannot be 0 on this orbit: the camera never stands straight above or below the origin, as
    // its horizontal distance stays orbitUnits.
    const double rl = std::sqrt(r[0] * r[0] + r[2] * r[2]);
    r[0] /= rl, r[2] /= rl;
    // Already of length one, being the cross product of two perpendicular unit vectors.
    const double d[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
    camera.view = MatrixFromRows({ToFixed(r[0]), ToFixed(r[1]), ToFixed(r[2])}, {ToFixed(d[0]), ToFixed(d[1]), ToFixed(d[2])},
                                 {ToFixed(f[0]), ToFixed(f[1]), ToFixed(f[2])});
}

void DressDemoBackdrop(View3DElement &view, int stars) {
    Y3DBackground *backdrop = view.Backdrop();
    view.SetFogColor(40, 90, 150, 20, 8, 40);  // a blue haze above, dusky violet below
    // Seed and count are set before Init, and the sprites added after it; keep this order.
    backdrop->starSeed = 1234;
    backdrop->starCount = stars;
    backdrop->Init();
    backdrop->AddSprite("gfx\\background\\nebula1.bmp", 600, 900, 120, 120);
    backdrop->AddSprite("gfx\\background\\nebula2.bmp", 2600, 1200, 120, 120);
    backdrop->AddSprite("gfx\\background\\planet.bmp", 1500, 800, 80, 80);
}

// Gives the live state, not a copy: its counters go on changing, and the pointer must not be kept
// past Leave.
const DemoScreen3DState *CurrentDemoScreen3D() { return g_state; }

engine::Screen *MakeDemoScreen3D(engine::DisplaySurface *display) { return new DemoScreen3D(display); }

}  // namespace demo
