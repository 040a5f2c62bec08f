/*
 * Stands in for a window by turning SDL's quit request into a close message and by waiting on the
 * clock alone.
 */
#include "platform/headlessvideo.h"

#include <SDL.h>

#include "platform/clock.h"
#include "platform/messagequeue.h"
#include "platform/messages.h"
#include "platform/sdlevents_local.h"

namespace platform {

void PumpQuitRequests(MessageQueue &queue) {
    // SDL's queue exists only while the event subsystem runs.
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_PumpEvents();
    SDL_Event e;
    // Takes the events one by one until the queue is empty; each quit request posts a close.
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        if (e.type == SDL_QUIT) queue.Post(MSG_CLOSE);
}

HeadlessVideo::HeadlessVideo() : eventsStarted_(SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {}

HeadlessVideo::~HeadlessVideo() {
    // SDL counts subsystem starts, so only a start that succeeded is given back.
    if (eventsStarted_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

bool HeadlessVideo::Open(const std::string &, int, int) { return false; }

void HeadlessVideo::PumpEvents(MessageQueue &queue) { PumpQuitRequests(queue); }

void HeadlessVideo::WaitEvents(uint32_t ms, Clock &clock) { clock.Sleep(ms); }

std::unique_ptr<Video> CreateHeadlessVideo() { return std::make_unique<HeadlessVideo>(); }

}  // namespace platform
