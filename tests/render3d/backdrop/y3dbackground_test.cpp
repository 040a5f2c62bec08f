/*
 * Exercises the backdrop renderer by drawing into the fixture's 16-bit target and reading back
 * pixels, depth values and the backdrop's own fields. A typical test builds a backdrop from flag
 * bits, fills the target with a known colour, draws through the fixture's camera and compares the
 * result with values worked out by hand or through FogColourAt, the corner arrays or the tunnel
 * tables. Drawing also goes through globals such as ClipRect, ZBuffer, RenderTarget and
 * PlasmaPhase, so the order of fills, draws and resets within a test matters.
 */
#include "render3d/backdrop/y3dbackground.h"

#include <gtest/gtest.h>

#include "engine/blit/blitflags.h"
#include "engine/image/image.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "support/backdrop_fixture.h"
#include "support/recordingvideo.h"
#include "render3d/raster/specialfill.h"
#include "render3d/backdrop/starfield.h"
#include "render3d/scene/y3dcamera.h"

using namespace render3d;
using namespace render3d_test;

namespace {

// A pixel still holding this value after a draw was not written. The tunnel test uses it as the
// clear colour instead, where it means that the sky shows through.
constexpr uint16_t MARK = 0x1234;

class BackgroundTest : public BackdropTest {
protected:
    void SetUp() override {
        BackdropTest::SetUp();
        ClipRect = {0, 0, 480, 512};  // the camera's, which the fixture's set-up replaced
    }
    void Fill(uint16_t colour) { std::fill(target_.begin(), target_.end(), colour); }
    void DrawBackdrop(Y3DBackground &b) { b.Draw(nullptr, target_.data(), nullptr, &camera); }
    // A view matrix whose view z is world +y (looking straight along world +y).
    static Mat3 LookingAlongPlusY() {
        return MatrixFromRows({FIXED_ONE, 0, 0}, {0, 0, -FIXED_ONE}, {0, FIXED_ONE, 0});
    }
    // GoogleTest builds a new fixture for each test, so changes to the view or clear colour last
    // only to the end of the test that makes them.
    Y3DCamera camera{0, 512, 0, 480, 1365, 682, 256};
};

// Channels are given in 5-6-5 units, not 0 to 255: Rgb(31, 63, 31) is 0xFFFF. A larger value would
// spill into the neighbouring channel.
constexpr uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>(r << 11 | g << 5 | b); }

}  // namespace

TEST_F(BackgroundTest, FlagsZeroOnlyClearsTheDepthBuffer) {
    Y3DBackground b(0, 0, 0, 0, 0, 0, 0);
    Fill(MARK);
    std::fill_n(ZBuffer, TARGET_PIXELS, 5);
    DrawBackdrop(b);
    for (uint16_t p : target_) ASSERT_EQ(p, MARK);
    EXPECT_EQ(Depth(0, 0), DEPTH_CLEAR);
    EXPECT_EQ(Depth(479, 511), DEPTH_CLEAR);
    EXPECT_EQ(Depth(0, 512), 5) << "the camera's clip rectangle ends at row 512";
    EXPECT_EQ(RenderTarget, target_.data());
}

TEST_F(BackgroundTest, ClearRowsUseTheCameraClearColour) {
    Y3DBackground b(BACKDROP_CLEAR_ROWS, 0, 0, 0, 0, 0, 0);
    Fill(MARK);
    camera.clearColour = 0x0841;
    DrawBackdrop(b);
    EXPECT_EQ(Pixel(0, 0), 0x0841);
    EXPECT_EQ(Pixel(479, 511), 0x0841);
    EXPECT_EQ(Pixel(0, 512), MARK);
}

TEST_F(BackgroundTest, FogColoursFollowTheWorldYOfTheViewDirection) {
    Y3DBackground b(BACKDROP_FOG, 31, 63, 31, 0, 0, 0);  // colour 1 white, colour 2 black
    // Straight along world +y: colour 1, less the last step of the 16-bit weights.
    camera.view = LookingAlongPlusY();
    EXPECT_EQ(b.FogColourAt(camera, {0, 0, FIXED_ONE}), Rgb(30, 62, 30));
    // Level: halfway.
    camera.view = MatIdentity();
    // The vector is five units long and still gives the halfway colour, so only its direction
    // counts. Half of 31 and 63 is rounded down to 15 and 31.
    EXPECT_EQ(b.FogColourAt(camera, {0, 0, 5 * FIXED_ONE}), Rgb(15, 31, 15));
    // World -y (view up in a level view): colour 2.
    EXPECT_EQ(b.FogColourAt(camera, {0, -FIXED_ONE, 0}), Rgb(0, 0, 0));
    EXPECT_EQ(b.FogColourAt(camera, {0, FIXED_ONE, 0}), Rgb(30, 62, 30));
    // The flash brightens up to the channel limits.
    b.flash = 20;
    EXPECT_EQ(b.FogColourAt(camera, {0, FIXED_ONE, 0}), Rgb(31, 63, 31));
    // A flash of 20 adds 5 to red and blue but 10 to green, which has twice as many steps.
    // FogColourAt only reads the flash, so both calls see 20.
    EXPECT_EQ(b.FogColourAt(camera, {0, -FIXED_ONE, 0}), Rgb(5, 10, 5));
}

TEST_F(BackgroundTest, FogCornersAndTheFlashDecay) {
    Y3DBackground b(BACKDROP_FOG, 31, 63, 31, 0, 0, 0);
    // Level view: the top corners see more of colour 2 than the bottom ones, left equals right.
    DrawBackdrop(b);
    const Fixed s = 78643, d = 167772;
    // View y grows down the screen, so the corners with -s are the top ones.
    const uint16_t top = b.FogColourAt(camera, {-s, -s, d}), bottom = b.FogColourAt(camera, {-s, s, d});
    EXPECT_EQ(top, b.FogColourAt(camera, {s, -s, d}));
    EXPECT_LT(top >> 11, bottom >> 11);
    EXPECT_EQ(Pixel(0, 0) >> 11, top >> 11);
    EXPECT_EQ(Pixel(0, 0) & 31, top & 31);
    EXPECT_GT(Pixel(479, 504) >> 11, top >> 11) << "the last band, at 504 / 512 of the way down";
    EXPECT_LE(Pixel(479, 504) >> 11, bottom >> 11);
    // Along world +y every corner leans to colour 1.
    camera.view = LookingAlongPlusY();
    DrawBackdrop(b);
    // The corners lie off the view axis and fall short of the 30 found straight along +y, hence a
    // lower bound instead of an exact value.
    for (auto [x, y] : {std::pair{0, 0}, {479, 0}, {0, 511}, {479, 511}}) EXPECT_GE(Pixel(x, y) >> 11, 27) << x << "," << y;
    // Each gradient frame takes one from the flash.
    b.flash = 2;
    DrawBackdrop(b);
    EXPECT_EQ(b.flash, 1);
    DrawBackdrop(b);
    // The flash is already 0 after the second draw; this third one shows that it stops there and
    // does not go negative.
    DrawBackdrop(b);
    EXPECT_EQ(b.flash, 0);
    // Fade state 2: white corners, a white sky.
    b.fadeState = TUNNEL_WHITE;
    DrawBackdrop(b);
    EXPECT_EQ(Pixel(0, 0), 0xFFFF);
    EXPECT_EQ(Pixel(479, 511), 0xFFFF);
}

TEST_F(BackgroundTest, PlasmaSkyDrawsNeitherStarsNorPlacesSprites) {
    Y3DBackground plain(BACKDROP_STARS, 0, 0, 0, 0, 0, 0);
    plain.starSeed = 1234;
    plain.starCount = 300;
    // Init builds the star list from the seed and count, so both are set before it.
    plain.Init();
    ASSERT_EQ(plain.Stars().size(), 300u);
    Fill(0);
    DrawBackdrop(plain);
    int stars = 0;
    for (uint16_t p : target_) stars += p != 0;
    // The bound is well below 300 because stars may share a pixel or fall outside the view.
    EXPECT_GT(stars, 100);

    Y3DBackground warp(BACKDROP_STARS | BACKDROP_PLASMA | BACKDROP_FOG, 0, 0, 0, 0, 0, 0);
    warp.starSeed = 1234;
    warp.starCount = 300;
    warp.Init();
    warp.AddSprite("gfx\\background\\nebula.bmp", 0, 1024, 40, 40);
    engine::SpriteAnimation *sprite = warp.Sprite(0);
    const int x = sprite->x, y = sprite->y;
    std::vector<uint16_t> plasmaOnly(target_.size());
    // The phase is global, so it is zeroed before both plasma draws to make them start alike;
    // otherwise the two pictures could not be compared.
    PlasmaPhase = {0, 0, 0};
    DrawBackdrop(warp);
    plasmaOnly = target_;
    PlasmaPhase = {0, 0, 0};
    Fill(0);
    DrawPlasma(0, 0);
    EXPECT_EQ(target_, plasmaOnly) << "the plasma and nothing else";
    EXPECT_EQ(sprite->x, x);
    EXPECT_EQ(sprite->y, y);
    // Stars hidden during a tunnel: the star pass draws nothing.
    Fill(0);
    plain.starsShown = 0;
    plain.Render(nullptr, &camera);
    for (uint16_t p : target_) ASSERT_EQ(p, 0);
}

TEST_F(BackgroundTest, SpritesJoinTheViewOffScreenAndFollowTheirFirstCorner) {
    // Declared before the backdrop so that it is destroyed after it: the backdrop's destructor
    // still has a sprite to take out of this layer.
    engine::SpriteLayer layer;
    Y3DBackground b(BACKDROP_SPRITES | BACKDROP_FOG, 0, 0, 0, 0, 0, 0);
    // Set before AddSprite, which puts the sprite into the layer at once.
    b.view = &layer;
    // Yaw 1024, pitch 1024: the direction of view +z with the identity view.
    b.AddSprite("gfx\\background\\nebula.bmp", 1024, 1024, 100, 60);
    ASSERT_EQ(b.SpriteCount(), 1);
    engine::SpriteAnimation *sprite = b.Sprite(0);
    EXPECT_EQ(layer.Sprites().Count(), 1);
    // The target is 480 wide and the view 512 high, so (480, 640) is outside both edges and
    // nothing shows until a draw places the sprite.
    EXPECT_EQ(sprite->x, 480);
    EXPECT_EQ(sprite->y, 640);
    EXPECT_EQ(sprite->z, 100u);
    EXPECT_NE(sprite->flags & engine::RZ_ROTOZOOMED, 0u);
    EXPECT_NE(sprite->flags & engine::BLT_LIGHTEN, 0u);

    // Corner 0 is (-w, 1024 - h) turned by RotX(pitch - 1024) x RotY(-yaw).
    Vec3 c0 = DirectionFromAngles(-100, 1024 - 60);
    MulMatrixVector(c0, MatMul(MatRotY(-1024), MatRotX(0)));
    EXPECT_EQ(b.SpriteCorners(0)[0], c0);
    Vec3 c3 = DirectionFromAngles(100, 1024 + 60);
    MulMatrixVector(c3, MatMul(MatRotY(-1024), MatRotX(0)));
    EXPECT_EQ(b.SpriteCorners(0)[2], c3) << "stored as c0, c1, c3, c2";

    DrawBackdrop(b);
    Vec3 v = c0;
    MulMatrixVector(v, camera.view);
    ASSERT_GE(v.z, 0);
    // The offset from the screen centre (240, 256) is scaled without a division by z. A component
    // of 0.25, which is 16384, gives 16384 * 302 >> 15 = 151, so x would be 391.
    EXPECT_EQ(sprite->x, 240 + ((v.x * 302) >> 15));
    EXPECT_EQ(sprite->y, 256 + ((v.y * 302) >> 15));
    // Turned away, the sprite keeps its place.
    const int x = sprite->x, y = sprite->y;
    // Angles have 4096 steps to a turn, so 2048 is a half turn and puts the corner behind the
    // viewer.
    camera.view = MatRotY(2048);
    DrawBackdrop(b);
    EXPECT_EQ(sprite->x, x);
    EXPECT_EQ(sprite->y, y);

    b.starCount = 10;
    b.ClearSprites();
    EXPECT_EQ(b.SpriteCount(), 0);
    EXPECT_EQ(b.starCount, 0);
    EXPECT_EQ(layer.Sprites().Count(), 0);
    // Sprites still in the layer when the backdrop goes are taken out of it first.
    b.AddSprite("gfx\\background\\nebula.bmp", 0, 1024, 10, 10);
    EXPECT_EQ(layer.Sprites().Count(), 1);
}

TEST_F(BackgroundTest, WithoutTheSpriteFlagSpritesStayOutOfTheLayer) {
    engine::SpriteLayer layer;
    // Held by pointer so that the backdrop can be destroyed while the layer lives, here with a
    // sprite that never joined it.
    auto b = std::make_unique<Y3DBackground>(0, 0, 0, 0, 0, 0, 0);
    b->view = &layer;
    b->AddSprite("gfx\\background\\nebula.bmp", 0, 1024, 10, 10);
    EXPECT_EQ(layer.Sprites().Count(), 0);
    EXPECT_EQ(b->Sprite(0)->flags & engine::BLT_LIGHTEN, 0u);
    b.reset();
}

TEST_F(BackgroundTest, TunnelFadeTickCounts) {
    Y3DBackground b(BACKDROP_TUNNEL, 0, 0, 0, 0, 0, 0);
    b.flash = 99;
    b.StartTunnel();
    EXPECT_EQ(b.tunnelActive, 1);
    EXPECT_EQ(b.scrollSpeed, 1);
    EXPECT_EQ(b.starsShown, 0);
    // The fade grows by 15000 a tick and is full at 32 << 16 = 2097152. After 139 ticks it is
    // 2085000, still short; the 140th would make it 2100000, so the state changes and the fade
    // restarts at 0.
    for (int i = 0; i < 139; ++i) b.UpdateTunnel();
    EXPECT_EQ(b.fadeState, TUNNEL_TO_COLOUR);
    EXPECT_EQ(b.fade, 139 * 15000);
    EXPECT_EQ(b.flash, 0);
    b.UpdateTunnel();
    EXPECT_EQ(b.fadeState, TUNNEL_TO_WHITE);
    EXPECT_EQ(b.fade, 0);
    for (int i = 0; i < 31; ++i) b.UpdateTunnel();
    EXPECT_EQ(b.fadeState, TUNNEL_TO_WHITE);
    b.UpdateTunnel();
    EXPECT_EQ(b.fadeState, TUNNEL_WHITE);
    b.UpdateTunnel();
    EXPECT_EQ(b.fadeState, TUNNEL_WHITE);
    EXPECT_EQ(b.fade, 0);
    // The ticks add up to 139 + 1 + 31 + 1 + 1 = 173, each adding 3072 to the starting speed of 1.
    // The speed keeps growing in the white state.
    EXPECT_EQ(b.scrollSpeed, 1 + 173 * 3072);
    b.StopTunnel();
    EXPECT_EQ(b.tunnelActive, 0);
    EXPECT_EQ(b.scrollSpeed, 0);
    EXPECT_EQ(b.starsShown, 1);
    const char *names[] = {"ToColor", "ToWhite", "White", "FromWhite", "??"};
    for (int s = 0; s < 5; ++s) EXPECT_STREQ(TunnelFadeName(s), names[s]);
    EXPECT_STREQ(TunnelFadeName(-1), "??");
}

TEST_F(BackgroundTest, TunnelCoversRowsZeroToFourHundredNinetyNine) {
    // The row clear runs under the tunnel, so a pixel the tunnel leaves alone shows MARK.
    Y3DBackground b(BACKDROP_TUNNEL | BACKDROP_CLEAR_ROWS, 0, 0, 0, 0, 0, 0);
    camera.clearColour = MARK;
    b.StartTunnel();
    b.fadeState = TUNNEL_WHITE;
    DrawBackdrop(b);
    EXPECT_EQ(Pixel(0, 0), 0xFFFF);
    EXPECT_EQ(Pixel(479, 499), 0xFFFF);
    EXPECT_EQ(Pixel(0, 500), MARK) << "the battle view's last 12 rows keep the sky";
    EXPECT_EQ(Pixel(479, 511), MARK);

    // Fully faded in: each pixel is the texel its tables point at; then the scroll advances.
    b.fadeState = TUNNEL_TO_COLOUR;
    b.fade = 32 << 16;
    // Scroll and speed are 16.16 values in texels. The frame is drawn with the scroll at 3 and
    // only then moves to 4.
    b.depthScroll = 3 << 16;
    b.scrollSpeed = 1 << 16;
    DrawBackdrop(b);
    const TunnelArrays &t = b.Tables();
    for (int p : {0, 480 * 100 + 7, 480 * 499 + 479}) {
        // The mask wraps into the 64 by 64 texture: a table depth of 62 gives (3 + 62) & 63 = 1.
        const int u = (3 + t.depth[p]) & 63, v = t.angle[p] & 63;
        EXPECT_EQ(target_[p], b.TunnelTexture()[u + 64 * v]) << p;
    }
    EXPECT_EQ(b.depthScroll, 4 << 16);
    // State 3 draws nothing of the tunnel.
    b.fadeState = TUNNEL_FROM_WHITE;
    DrawBackdrop(b);
    EXPECT_EQ(Pixel(0, 0), MARK);
    // Inactive: nothing either, whatever the state.
    b.StopTunnel();
    b.fadeState = TUNNEL_WHITE;
    DrawBackdrop(b);
    EXPECT_EQ(Pixel(0, 0), MARK);
}

TEST_F(BackgroundTest, TunnelTextureCopyKeepsToItsSixtyFourByAndChangesAtTheNextStart) {
    Y3DBackground b(BACKDROP_TUNNEL, 0, 0, 0, 0, 0, 0);
    b.StartTunnel();
    // A copy, not a reference, since the texture is replaced later and compared with this.
    const std::array<uint16_t, TUNNEL_TEXELS> first = b.TunnelTexture();
    EXPECT_EQ(first[1], engine::PackRgb565(4, 0, 8));
    EXPECT_EQ(first[64 * 2], engine::PackRgb565(0, 8, 8));
    b.SetTunnelTexture("gfx\\background\\small.bmp");  // 16 x 16: a quarter of a row of 64
    EXPECT_EQ(b.TunnelTexture(), first) << "the look changes at the next start";
    b.StartTunnel();
    const uint16_t red = engine::PackRgb565(255, 0, 0);
    EXPECT_EQ(b.TunnelTexture()[0], red);
    // The 256 pixels are copied as one run without regard to the image's width, so they fill
    // texels 0 to 255, the first four rows of 64, and the rest is zero.
    EXPECT_EQ(b.TunnelTexture()[255], red);
    EXPECT_EQ(b.TunnelTexture()[256], 0) << "nothing read past the image's pixels";
    EXPECT_EQ(b.TunnelTexture()[TUNNEL_TEXELS - 1], 0);
}

TEST_F(BackgroundTest, EachTunnelFrameTitlesTheWindowWithItsFadeState) {
    // Declared before the platform, whose video object writes into it, so it outlives that object.
    std::vector<std::string> titles;
    platform::Platform p(std::make_unique<platform::VirtualClock>(),
                         std::make_unique<testsupport::RecordingVideo>(titles));
    platform::SetCurrent(&p);
    Y3DBackground b(BACKDROP_TUNNEL, 0, 0, 0, 0, 0, 0);
    DrawBackdrop(b);
    EXPECT_TRUE(titles.empty()) << "no tunnel, no title";
    b.StartTunnel();
    // State 3 draws no tunnel pixels but still sets a title, and 7 stands for a value outside the
    // named states.
    for (int state : {0, 1, 2, 3, 7}) {
        b.fadeState = state;
        DrawBackdrop(b);
    }
    // The current platform is a pointer to a local, so it is cleared before that local goes out of
    // scope.
    platform::SetCurrent(nullptr);
    EXPECT_EQ(titles, (std::vector<std::string>{"ToColor", "ToWhite", "White", "FromWhite", "??"}));
    // Without a platform (headless tools and tests) nothing is titled and nothing breaks.
    DrawBackdrop(b);
}
