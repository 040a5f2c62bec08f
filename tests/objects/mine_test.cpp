/*
 * Drives a space mine through a recording scene: it takes enemies as targets, turns toward them,
 * fires once lined up and near, and ends its life in a timed explosion. The tests update the whole
 * scene frame by frame and read the mine's target, flags and orientation along with the recorded
 * shots. The fixture's mine is a member and is taken out of the scene by TearDown, while the mine
 * that explodes is allocated on its own because the scene deletes it.
 */
#include "objects/mine.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/scene.h"
#include "render3d/math/mathtables.h"
#include "support/recordinghosts.h"
#include "support/worldbodies.h"

namespace {

using testsupport::At;
using testsupport::Fx;
using world::KXMine;
using world::KXObject;

class MineTest : public ::testing::Test {
protected:
    void SetUp() override {
        render3d::InitMathTables();
        mine.Hull = mine.MaxHull = 50;
        mine.System = 1;
        mine.MaxDx = mine.MaxDz = 40;
        // The sine limit belongs to the turn limit of 40 set just above; the two have to be
        // changed together.
        mine.sinMaxDx = mine.sinMaxDz = render3d::SinTable[40] >> 14;
        mine.GunNum = 1;
        mine.FireMode = 1;
        mine.FireRate = 5;
        mine.EnemyGroup = "Rebels";
        testsupport::MakeSphere(mine, 2.0, At(0, 0, 0));
        rec.scene.AddObject(&mine);
    }
    void TearDown() override {
        for (KXObject *o : rec.scene.Objects()) rec.scene.RemoveObject(o);
    }
    // The cosine between the mine's forward axis and the direction to the target.
    static double Facing(const KXMine &m, const KXObject &t) {
        const render3d::Vec3 f = render3d::MatColumn(m.orientation, 2);
        const double dx = (t.position.x - m.position.x) / 65536.0, dy = (t.position.y - m.position.y) / 65536.0,
                     dz = (t.position.z - m.position.z) / 65536.0;
        // The result is 1 when the target is dead ahead and -1 when it is directly behind; 0.99 is
        // about 8 degrees off. The two must not share a position, as the length is a divisor.
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        return (f.x * dx + f.y * dy + f.z * dz) / 65536.0 / len;
    }

    testsupport::RecordingScene rec;
    KXMine mine;
};

TEST_F(MineTest, KeepsItsTargetTurnsTowardItAndFiresWhenLinedUpAndNear) {
    struct Case {
        double x, y, z;
        bool fires;
    };
    // The distances are about 21, 15 and 40 units. The second target starts behind the mine, and
    // the third can be lined up but stays out of reach.
    const Case cases[] = {{6, -4, 20, true}, {-8, 5, -12, true}, {10, 6, 38, false}};
    for (const Case &c : cases) {
        // The target is of no group the mine looks for: nothing is near, the target stays.
        KXObject target;
        testsupport::MakeSphere(target, 1.0, At(c.x, c.y, c.z));
        rec.scene.AddObject(&target);
        // The previous case has turned the mine, so each one starts again facing +z.
        mine.orientation = render3d::MatIdentity();
        mine.SetPropertyValue(engine::DefKey{}, world::PropertyId::TargetObj, &rec.scene);  // no value: ignored
        mine.target = &target;
        mine.retargetTimer = 1;
        rec.shots.shots.clear();
        const double before = Facing(mine, target);
        int firstShot = -1;
        // Stops at the first shot, so the facing checked below is the one at which the mine fired.
        // The far target uses up all 300 frames.
        for (int frame = 0; frame < 300 && firstShot < 0; ++frame) {
            rec.scene.Update(nullptr);
            if (!rec.shots.shots.empty()) firstShot = frame;
        }
        EXPECT_EQ(mine.target.Get(), &target) << c.x;
        EXPECT_GT(Facing(mine, target), before) << c.x;
        EXPECT_EQ(firstShot >= 0, c.fires) << c.x;
        if (c.fires) {
            EXPECT_GT(Facing(mine, target), 0.99) << "lined up when it fires";
            EXPECT_NE(mine.flags & KXMine::FLAG_LINED_UP, 0u);
        } else {
            EXPECT_GT(Facing(mine, target), 0.99) << "lined up, but too far to fire";
        }
        rec.scene.RemoveObject(&target);
        // The target is a local of this loop, so neither the scene nor the mine may keep it for
        // the next case.
        mine.target.Reset();
    }
}

TEST_F(MineTest, TakesANearEnemyAndForgetsADestroyedTarget) {
    KXObject rebel;
    testsupport::MakeSphere(rebel, 1.0, At(0, 5, 30));
    rebel.Group = "Rebels";
    rec.scene.AddObject(&rebel);
    rec.scene.Update(nullptr);
    EXPECT_EQ(mine.target.Get(), &rebel);
    // Set by hand, so that its clearing by the message below can be seen.
    mine.flags = KXMine::FLAG_LINED_UP;
    rec.scene.Broadcast(&rebel, world::MSG_DESTROYED, 0, 0, &rebel);
    EXPECT_EQ(mine.target.Get(), nullptr);
    EXPECT_EQ(mine.flags & KXMine::FLAG_LINED_UP, 0u);
    rec.scene.RemoveObject(&rebel);
}

TEST_F(MineTest, DetonationSequenceEndsAtFrame150) {
    auto *m = new KXMine;
    m->Hull = m->MaxShield = 20;
    rec.scene.AddObject(m);
    m->Detonate(&rec.scene);
    EXPECT_EQ(rec.sound.Count("PlaySfxEx sounds/ingame/fighter_exp.wav"), 1);
    // The handle turns empty when the scene deletes the mine, so m is read only while alive still
    // holds.
    const world::ObjectHandle<KXMine> alive(m);
    int frames = 0;
    while (alive && frames < 200) {
        rec.scene.Update(nullptr);
        ++frames;
        if (alive && frames == 111) {
            EXPECT_EQ(m->RenderObject, 0);
        }
        if (alive && frames == 100) {
            EXPECT_EQ(m->RenderObject, 1);
        }
    }
    EXPECT_EQ(frames, 150);
}

}  // namespace
