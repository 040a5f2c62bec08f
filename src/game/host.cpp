/*
 * Passes every sound call of the world straight on to the engine's sound manager, arguments
 * unchanged, and hands back the channel from the two sample calls; the manager reference is the
 * only state.
 */
#include "game/host.h"

#include "engine/sound/soundmanager.h"

namespace world {

int SoundManagerHost::PlaySfx(std::u16string_view name, int volume) { return manager_.PlaySfx(name, volume); }

int SoundManagerHost::PlaySfxEx(std::u16string_view name, int volume, int channel, bool loop) {
    return manager_.PlaySfxEx(name, volume, channel, loop);
}

void SoundManagerHost::SetChannelVolume(int channel, int volume) { manager_.SetChannelVolume(channel, volume); }

void SoundManagerHost::PlayMusic(std::u16string_view name, int factor) { manager_.PlayMusic(name, factor); }

void SoundManagerHost::StopMusic() { manager_.StopMusic(); }

}  // namespace world
