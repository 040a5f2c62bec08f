/*
 * Checks what triggers do to the objects around them and to themselves: a heal raises the player's
 * shield and marks itself used, and a laser hit ends a trigger only once it has been used.
 */
#include "objects/trigger.h"

#include <gtest/gtest.h>

#include "game/scene.h"

namespace {

using world::KXHeal;
using world::KXObject;

TEST(HealTest, RestoresTheShieldUpToMaxShieldAtMost) {
    struct Case {
        int shield, maxShield, heal, after;
    };
    const Case cases[] = {
        {10, 100, 40, 50}, {70, 100, 40, 100}, {100, 100, 40, 100}, {0, 30, 40, 30}, {10, 100, 0, 10},
        {5, 0x7FFFFFFF, 0x7FFFFFF0, 0x7FFFFFF5},  // no wrap past the 32-bit range
    };
    // With shield 70 and heal 40 the sum of 110 is cut to 100. A full shield or a heal of 0
    // changes nothing, yet still uses up the trigger.
    for (const Case &c : cases) {
        world::KXScene scene;
        KXHeal heal;
        heal.HealShield = c.heal;
        KXObject player;
        player.Shield = c.shield;
        player.MaxShield = c.maxShield;
        heal.Trigger(&scene, &player);
        EXPECT_EQ(player.Shield, c.after) << c.shield << "+" << c.heal;
        EXPECT_EQ(heal.used, 1);
    }
}

TEST(TriggerTest, LaserHitEndsOnlyAUsedTrigger) {
    world::KXScene scene;
    world::KXNULL trigger;
    trigger.Hull = 5;
    world::ObjectEvent hit;
    hit.message = world::MSG_LASER_HIT;
    hit.a = 10000;
    hit.b = 10000;
    trigger.OnEvent(&scene, hit);
    EXPECT_EQ(trigger.Hull, 5) << "an unused trigger is not ended";
    trigger.Trigger(&scene, nullptr);
    trigger.OnEvent(&scene, hit);
    // The same event now ends it.
    EXPECT_EQ(trigger.Hull, -1);
    EXPECT_EQ(trigger.Shield, 0);
    EXPECT_EQ(trigger.isPickup, 1);
    EXPECT_EQ(trigger.solid, 0);
}

}  // namespace
