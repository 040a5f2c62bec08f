/*
 * Checks what a camera derives from its viewport, how it builds its view matrix and projects
 * points, and how a model object turns angles into an orientation. Constructing a camera has
 * effects outside the object: it sets the global ClipRect and provides the shared vertex buffers.
 * The camera tests therefore put ClipRect back to the full target at their end. Tests that build
 * rotations call InitMathTables first.
 */
#include "render3d/scene/y3dcamera.h"

#include <gtest/gtest.h>

#include "engine/image/colorconvert.h"
#include "render3d/math/mathtables.h"
#include "render3d/raster/rendertarget.h"
#include "render3d/scene/y3dmodelobject.h"

using namespace render3d;

TEST(Y3DCamera, ViewportClipRectangleAndBuffers) {
    InitMathTables();
    // The clear colour is a colour-corrected black, so brightness and contrast are fixed before
    // the camera computes it.
    engine::SetColorBrightness(128);
    engine::SetColorContrast(128);
    // The bounds come as top, bottom, left, right: 512 ends up in y1 and 480 in x1. The last
    // argument becomes the clip distance.
    Y3DCamera battle(0, 512, 0, 480, 1365, 682, 256);
    EXPECT_EQ(battle.centreX, 240);
    EXPECT_EQ(battle.centreY, 256);
    EXPECT_EQ(battle.clipDistance, 256);
    EXPECT_EQ(battle.clipNormal, (Vec3{0, 0, FIXED_ONE}));
    EXPECT_EQ(ClipRect.x0, 0);
    EXPECT_EQ(ClipRect.y0, 0);
    EXPECT_EQ(ClipRect.x1, 480);
    EXPECT_EQ(ClipRect.y1, 512);
    EXPECT_EQ(battle.view, MatIdentity());
    EXPECT_EQ(battle.clearColour, engine::ConvertColor(engine::IMG_RGB565 | engine::COLORCORRECT, 0, 0, 0));
    ASSERT_NE(ProjectedVertices, nullptr);
    ASSERT_NE(VertexLights, nullptr);
    ProjectedVertex *shared = ProjectedVertices;

    // A viewport of an odd size: the centre rounds down, the buffers are shared.
    Y3DCamera hangar(11, 300, 0, 479, 1365, 682, 256);
    EXPECT_EQ(hangar.centreX, 239);
    EXPECT_EQ(hangar.centreY, 155);
    EXPECT_EQ(ClipRect.y0, 11);
    EXPECT_EQ(ClipRect.x1, 479);
    EXPECT_EQ(ProjectedVertices, shared);

    // Brightness changes the clear colour once it is asked for again.
    engine::SetColorBrightness(200);
    hangar.UpdateClearColour();
    EXPECT_EQ(hangar.clearColour, engine::ConvertColor(engine::IMG_RGB565 | engine::COLORCORRECT, 0, 0, 0));
    engine::SetColorBrightness(128);
    ClipRect = {0, 0, TARGET_WIDTH, TARGET_HEIGHT};
}

TEST(Y3DCamera, SetOrientationBuildsTheViewMatrixFromForwardAndUp) {
    InitMathTables();
    Y3DCamera camera(0, 640, 0, 480, 1365, 682, 256);
    // A marker that SetOrientation has to overwrite with the forward direction.
    camera.clipNormal = {1, 2, 3};
    // Up is -y because screen y grows downwards: the second column is -up = (0, 1.0, 0), which
    // makes this pair the identity.
    camera.SetOrientation({0, 0, FIXED_ONE}, {0, -FIXED_ONE, 0});
    EXPECT_EQ(camera.view, MatIdentity());
    EXPECT_EQ(camera.clipNormal, (Vec3{0, 0, FIXED_ONE}));

    // Forward +x with up -y: the columns are forward x up = (0, 0, -1.0), -up and forward.
    camera.SetOrientation({FIXED_ONE, 0, 0}, {0, -FIXED_ONE, 0});
    EXPECT_EQ(MatColumn(camera.view, 0), (Vec3{0, 0, -FIXED_ONE}));
    EXPECT_EQ(MatColumn(camera.view, 1), (Vec3{0, FIXED_ONE, 0}));
    EXPECT_EQ(MatColumn(camera.view, 2), (Vec3{FIXED_ONE, 0, 0}));
    ClipRect = {0, 0, TARGET_WIDTH, TARGET_HEIGHT};
}

// Like ProjectVertex it leaves x and y alone up to z = 512, but there is no guard band, so 5000 /
// 1 lands at x = 5240 unmarked. With q = 2, -1001 gives -500 and 999 gives 499.
TEST(Y3DCamera, ProjectPointFromFiveHundredThirteenOn) {
    Y3DCamera camera(0, 512, 0, 480, 1365, 682, 256);
    ProjectedVertex out{-1, -2, 0};
    ProjectPoint(camera, {5000, 5000, 512}, out);
    EXPECT_EQ(out.z, 512);
    EXPECT_EQ(out.x, -1);
    EXPECT_EQ(out.y, -2);
    ProjectPoint(camera, {5000, -5000, 513}, out);  // q = 1, no guard band
    EXPECT_EQ(out.z, 513);
    EXPECT_EQ(out.x, 5240);
    EXPECT_EQ(out.y, 256 - 5000);
    ProjectPoint(camera, {-1001, 999, 1024}, out);  // q = 2, toward zero
    EXPECT_EQ(out.x, 240 - 500);
    EXPECT_EQ(out.y, 256 + 499);
    ClipRect = {0, 0, TARGET_WIDTH, TARGET_HEIGHT};
}

TEST(Y3DModelObject, AnglesBuildTheOrientationZTimesYTimesX) {
    InitMathTables();
    Y3DModelObject object;
    // Angles go in as whole steps and are kept as 16.16, so 100 is stored as 100 << 16.
    object.SetAngles(100, 200, 300, FIXED_ONE);
    EXPECT_EQ(object.angles[0], 100 << 16);
    EXPECT_EQ(object.angles[2], 300 << 16);
    EXPECT_EQ(object.angleScale, FIXED_ONE);
    const Mat3 expected = MatMul(MatMul(MatMul(MatIdentity(), MatRotX(100)), MatRotY(200)), MatRotZ(300));
    EXPECT_EQ(object.orientation, expected);
    // A quarter turn about y alone takes object +z to world +x... or -x, as RotY says.
    object.SetAngles(0, 1024, 0, FIXED_ONE);
    // MulMatrixVector works in place, hence two copies of the same vector. The direction is taken
    // from MatRotY, and only the length of exactly 1.0 is fixed here.
    Vec3 nose{0, 0, FIXED_ONE};
    MulMatrixVector(nose, object.orientation);
    Vec3 viaRotY{0, 0, FIXED_ONE};
    MulMatrixVector(viaRotY, MatRotY(1024));
    EXPECT_EQ(nose, viaRotY);
    EXPECT_EQ(std::abs(nose.x), FIXED_ONE);
}
