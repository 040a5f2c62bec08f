#pragma once
// A demo screen of the 3D renderer, until the game screens exist: the sample models turn
// over the backdrop (fog sky, stars, nebulae, a planet) seen from a camera on a fixed orbit.
// Space starts the hyperjump tunnel and, once it is running, ends it with a flash; Return
// switches between the fog sky and the plasma of the warp look. The battle-like scene it
// builds is also what the frame benchmark draws.

#include <cstdint>
#include <vector>

#include "render3d/math/vec64.h"

namespace engine {
class Screen;
struct DisplaySurface;
}  // namespace engine

namespace render3d {
class Y3DCamera;
class Y3DModelObject;
class Y3DScene;
class View3DElement;
}  // namespace render3d

namespace demo {

// The screen "3D".
engine::Screen *MakeDemoScreen3D(engine::DisplaySurface *display);

// The backdrop flags of the demo's view: stars, tunnel, background sprites, fog sky.
constexpr uint32_t DEMO_BACKDROP_FLAGS = 4 | 16 | 2 | 8;

// A turning model object of the demo scene.
struct DemoObject {
    render3d::Y3DModelObject *object;  // owned by the scene
    render3d::Vec64 centre;            // the point it circles (its position when it does not)
    int32_t orbitRadius;               // whole units; 0 stays in place
    int32_t orbitPhase;                // Angle units
    int32_t spin[3];                   // Angle units per tick about x, y and z
};

// Loads the sample models ("models\<kind>_near.y3d", "_mid", "_far") into objects of the
// scene: the capital ships in a row through the origin, the fighters circling them, the
// asteroids scattered around. The same counts give the same scene.
std::vector<DemoObject> BuildDemoScene(render3d::Y3DScene &scene, int capitals, int fighters, int asteroids);
// Turns and moves every object to where it is at tick t.
void PoseDemoScene(std::vector<DemoObject> &objects, int t);
// The camera on its orbit at tick t, looking at the origin: its position and view matrix.
void PlaceDemoCamera(render3d::Y3DCamera &camera, int t, int32_t orbitUnits);
// Fog colours, stars (seed 1234, count), two nebulae and a planet for a demo view.
void DressDemoBackdrop(render3d::View3DElement &view, int stars);

// What the screen shows while it is entered, for tests.
struct DemoScreen3DState {
    int ticks = 0;
    int frames = 0;
    const render3d::Y3DCamera *camera = nullptr;
    const render3d::View3DElement *view = nullptr;
    std::vector<DemoObject> objects;
};
const DemoScreen3DState *CurrentDemoScreen3D();

}  // namespace demo
