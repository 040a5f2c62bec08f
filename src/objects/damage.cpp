// Damage, shields, death and the two explosions of the game objects.

#include <algorithm>

#include "engine/core/random.h"
#include "engine/sprite/spritedef.h"
#include "engine/sprite/spriteanim.h"
#include "game/scene.h"
#include "objects/effects.h"
#include "objects/kxobject.h"
#include "render3d/assets/modelcache.h"

namespace world {

using render3d::Vec3;
using render3d::Y3DCamera;

namespace {

constexpr const char *HIT_SOUND = "sounds/ingame/hit2.wav";
constexpr const char *SHORT_EXPLOSION_SOUND = "sounds/ingame/fighter_exp.wav";
constexpr const char *LONG_EXPLOSION_SOUND = "sounds/ingame/capitalship_exp.wav";
constexpr int32_t HIT_VOLUME = 128;

// The fading flashes and explosions all grow by 15 and fade by 1 a frame from level 32.
constexpr int32_t EFFECT_COUNTER = 32;
constexpr int32_t EFFECT_GROWTH = 15;
constexpr int32_t EFFECT_FADE = 1;
constexpr int32_t EFFECT_SCALE = 512;

BattleHost *Battle(KXScene *scene) { return scene ? scene->battle : nullptr; }

bool NamedPlayer(const KXObject *object) { return object && object->IsNamedPlayer(); }

// Adds a fading effect of a copy of sprite to the scene's effects; null without a sprite or a
// scene (nothing would own it).
FadingSpriteEffect *AddFadingEffect(KXScene *scene, const engine::SpriteAnimation *sprite, KXObject &object,
                                    const Vec3 *offset, bool attach, render3d::Fixed size, int32_t scale,
                                    bool notify) {
    // Checked before the allocation, so no effect is created that would have no owner.
    if (!scene || !sprite) return nullptr;
    auto *effect = new FadingSpriteEffect(CopySprite(sprite), object.position, offset, attach ? &object : nullptr, size,
                                          scale, EFFECT_COUNTER, scene->camera, EFFECT_GROWTH, EFFECT_FADE,
                                          KXObject::PickRandomAnimation(sprite), notify);
    // The scene takes the effect over; the pointer returned below is a borrowed one.
    scene->AddEffect(effect);
    return effect;
}

}  // namespace

std::string KXObject::PickRandomAnimation(const engine::SpriteAnimation *sprite) {
    const engine::SpriteDef *def = sprite ? sprite->Definition() : nullptr;
    // An empty name stands for no choice, and the test also keeps the modulo below from dividing
    // by zero.
    if (!def || def->animations.empty()) return {};
    const size_t k = static_cast<size_t>(engine::Rand()) % def->animations.size();
    return def->animations[k].name;
}

// --- messages ----------------------------------------------------------------------------

namespace {

// Shield and hull gone: the object explodes in its next update. Only the hit that takes an
// object there destroys it, so one ship gives one kill however many shots reach its wreck
// before that update.
bool Alive(const KXObject &o) { return o.Hull > 0 || o.Shield > 0; }

void LaserHit(KXObject &self, KXScene *scene, int32_t damage, int32_t kind, const Vec3 &point, KXObject *shooter) {
    // Leaves before the flash, the sound and the hit count, so an invulnerable object shows no
    // trace of the shot.
    if (self.Invulnerable) return;
    self.LastAttackWeapon = ATTACK_LASER;
    if (kind == DAMAGE_EMP) kind = DAMAGE_HULL;  // and silent
    else if (scene) scene->PlaySound3D(&self, HIT_SOUND, HIT_VOLUME, -1);
    AddFadingEffect(scene, self.HitAnim.get(), self, &point, true, self.HitRadius, EFFECT_SCALE, false);

    if (shooter && !self.IsNamedPlayer() && NamedPlayer(shooter)) {
        // Protects the object from the named player's shots alone; other shooters still damage it.
        if (self.PlayerCanShootMe == 0) return;  // the flash was shown, no damage
        if (BattleHost *b = Battle(scene)) b->CountLaserHit();
    }

    // Taken before the damage, so that the kill test below can tell the hit that finished the
    // object from later ones.
    const bool wasAlive = Alive(self);
    self.Shield -= damage;
    if (kind == DAMAGE_HULL) {
        // Damage beyond the shield carries over. Shield 10 and Hull 100 hit for 25 give Shield
        // -15, then Hull 85 and Shield 0.
        if (self.Shield < 0) {
            self.Hull += self.Shield;
            self.Shield = 0;
        }
    } else if (self.Shield < 0) {
        self.System += self.Shield;
        // Shield 5 and System 10 hit for 20 leave System at -5: the ship is reported disabled,
        // stops, and System is set back to 0.
        if (self.System < 0) {
            if (scene) scene->FireShipDisabledEvent(&self);
            self.Speed = 0;
            self.System = 0;
        }
        self.Shield = 0;
    }

    // Needs the step from alive to dead, a named player as shooter and an object that gives
    // credit; KXAsteroid sets noKillCredit and so is not counted.
    if (wasAlive && !Alive(self) && shooter && !self.IsNamedPlayer() && NamedPlayer(shooter) && !self.noKillCredit) {
        if (BattleHost *b = Battle(scene)) b->CountLaserKill();
        self.PlayerKillMe = 1;
    }
}

void Impact(KXObject &self, KXScene *scene, int32_t damage, int32_t kind, KXObject *other) {
    if (self.Invulnerable) return;
    const bool wasAlive = Alive(self);
    self.LastAttackWeapon = ATTACK_COLLISION;
    // Being rammed by the player is fatal except to a capital ship. This comes ahead of the
    // PlayerCanShootMe test, which therefore does not prevent it.
    if (other && other->isPlayer && !self.isCapitalShip) self.Shield = self.Hull = self.System = -1;
    // Touching a pickup hands it over instead of doing damage.
    if (other && other->isPickup) {
        self.OnPickup(other);
        return;
    }
    // The credit goes to the owner of the object that struck, not to that object itself.
    const KXObject *owner = other ? other->owner.Get() : nullptr;
    if (!self.IsNamedPlayer() && owner) {
        if (self.PlayerCanShootMe == 0 && NamedPlayer(owner)) return;
        if (self.PlayerCanShootMe && NamedPlayer(owner) && !other->isPlayer)
            if (BattleHost *b = Battle(scene)) b->CountMissileHit();
    }

    self.Shield -= damage;
    // Shield 20 hit for 50 leaves an overflow of -30, which is added to Hull or to System; a
    // System of 30 would reach 0, and the ship is disabled.
    if (self.Shield < 0) {
        const int32_t overflow = self.Shield;
        self.Shield = 0;
        if (kind == DAMAGE_HULL) {
            self.Hull += overflow;
        } else {
            self.System += overflow;
            if (self.System <= 0) {
                self.System = 0;
                self.Speed = 0;
                if (scene) scene->FireShipDisabledEvent(&self);
            }
        }
    }

    // Unlike the laser's test, this one counts just difficulty-scaled objects and capital ships,
    // and only when a missile owned by the named player struck.
    if (wasAlive && !Alive(self) && !self.IsNamedPlayer() && other && other->isMissile && NamedPlayer(owner) &&
        (self.difficultyScaled || self.isCapitalShip)) {
        if (BattleHost *b = Battle(scene)) b->CountMissileKill();
        self.PlayerKillMe = 1;
    }
}

}  // namespace

int KXObject::OnEvent(KXScene *scene, const ObjectEvent &event) {
    // StartExplosion clears RenderObject, so an object hidden by its blast takes no more hits. The
    // player keeps handling messages even then.
    if (!isPlayer && !RenderObject) return 1;
    switch (event.message) {
    case MSG_LASER_HIT: LaserHit(*this, scene, event.a, event.b, event.point, event.shooter); break;
    // The cast gives null when the other party is no KXObject; Impact accepts that and still
    // applies the damage.
    case MSG_IMPACT: Impact(*this, scene, event.a, event.b, dynamic_cast<KXObject *>(event.other)); break;
    case MSG_VIEWPORT_CHANGED:
        if (exhaustEffect) exhaustEffect->HandleMessage(scene, MSG_VIEWPORT_CHANGED, event.a, event.b, event.other);
        if (blinkEffect) blinkEffect->HandleMessage(scene, MSG_VIEWPORT_CHANGED, event.a, event.b, event.other);
        break;
    case MSG_EFFECT_FINISHED:
        // Drops the reference to the finished effect; with none left, IsExplosionOver reports 1.
        if (event.other && event.other == DeathEffect()) SetDeathEffect(nullptr);
        break;
    default: break;
    }
    return 1;
}

// --- life and death ----------------------------------------------------------------------

int KXObject::UpdateLife(KXScene *scene, Y3DCamera *cam) {
    if (!exploding) {
        // Tested before the recharge, so a dead object cannot regain its shield. Both kinds of
        // explosion set exploding, which keeps this branch and its broadcast from running again
        // next frame.
        if (Hull < 1) {
            deathTimer = ExplosionTime;
            Explode(scene);
            if (scene) scene->Broadcast(this, MSG_DESTROYED, 0, 0, this);
            return 1;
        }
        // The recharge stops at the maximum: 95 plus 10 with a MaxShield of 100 gives 100.
        Shield = std::min(Shield + ShieldCharge, MaxShield);
        if (fireCooldown > 0) --fireCooldown;
        return 1;
    }
    // The result 0 tells the caller that the object is out of the scene; KXCapitalShip::Update
    // then leaves the camera alone.
    if (UpdateDeath(scene, cam)) {
        if (scene) scene->RemoveObject(this);
        return 0;
    }
    return 1;
}

void KXObject::Explode(KXScene *scene) {
    if (IsLongExplosion) StartLongExplosion(scene);
    else StartExplosion(scene);
}

void KXObject::StartExplosion(KXScene *scene) {
    explosionChannel = scene ? scene->PlaySound3D(this, SHORT_EXPLOSION_SOUND, explosionVolume, -1) : -1;
    exploding = 1;
    RenderObject = 0;
    IsCollide = 0;
    // Without a scene or an explosion sprite this stores null, and the next UpdateLife finds the
    // explosion over and ends the object.
    SetDeathEffect(
        AddFadingEffect(scene, ExplosionAnim.get(), *this, nullptr, false, ExplosionRadius, EFFECT_SCALE, true));
}

void KXObject::StartLongExplosion(KXScene *scene) {
    explosionChannel = scene ? scene->PlaySound3D(this, LONG_EXPLOSION_SOUND, explosionVolume, -1) : -1;
    exploding = 1;
    RenderObject = 1;
    explosionFrame = 0;
    // A capital ship sets collideWhileExploding, so its wreck can still be run into; the short
    // explosion switches collisions off instead.
    IsCollide = collideWhileExploding;
    Shield = 0;
    Hull = MaxShield;
}

int KXObject::IsExplosionOver() const {
    const SpriteEffect *effect = DeathEffect();
    if (!effect) return 1;
    const engine::SpriteAnimation *sprite = effect->Sprite();
    return !sprite || sprite->current == -1 ? 1 : 0;
}

int KXObject::UpdateDeath(KXScene *scene, Y3DCamera *cam) {
    // Refreshed while the explosion lasts, since the distance to the sound can change.
    if (scene) scene->SetSoundVolume3D(this, explosionChannel, explosionVolume);
    if (IsLongExplosion) return LongExplosion(scene, cam);
    return IsExplosionOver();
}

int KXObject::LongExplosion(KXScene *scene, Y3DCamera *) {
    // A wreck with System points left keeps drifting; a disabled one tumbles on the spot.
    if (System != 0) MoveStep(scene);
    RotateZ(1);
    RotateX(1);
    const int32_t n = ++explosionFrame;
    // Large wrecks and the player burst on frames 3 to 138, blow up at 180 and end at 220; others
    // burst on frames 3 to 78, blow up at 100 and end at 130.
    const bool big = isCapitalShip || isPlayer;
    const int32_t burstsUntil = big ? 140 : 80;
    const int32_t blastAt = big ? 180 : 100;
    const int32_t overAt = big ? 220 : 130;

    if (n < burstsUntil && n % 3 == 0 && HitAnim && scene) {
        // At a random vertex of the near model; its centre when there is none.
        Vec3 at;
        const render3d::Y3DMesh *model = render3d::GetModel(modelSlot[0]);
        if (model && model->VertexCount() > 0)
            at = model->vertices[static_cast<size_t>(engine::Rand()) % model->vertices.size()];
        // The bursts grow with time: scale 72 at frame 3, 504 at frame 21 and 3312 at frame 138.
        // They are attached, so they move with the wreck.
        AddFadingEffect(scene, HitAnim.get(), *this, &at, true, HitRadius, n * 24, false);
    }
    // The model disappears as the final blast starts; that blast is not attached and does not
    // become the death effect, because the frame count alone ends a long explosion.
    if (n == blastAt) {
        RenderObject = 0;
        AddFadingEffect(scene, ExplosionAnim.get(), *this, nullptr, false, ExplosionRadius, EFFECT_SCALE, false);
    }
    // Matches a single frame. For the scene's player it gives 0 there and later frames give 0 as
    // well, so this path does not remove the player.
    if (n == overAt) return scene && scene->player.Is(this) ? 0 : 1;
    return 0;
}

}  // namespace world
