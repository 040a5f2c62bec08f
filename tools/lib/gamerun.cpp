/*
 * Plays a timed input script against the whole program on a virtual clock. Before the program
 * starts, RunGame queues actions on that clock: the input batches and shots, the close at the
 * script's end, and, when asked for, a watcher and a brake to real time. Input reaches the program
 * as posted messages, and the main body then runs until one of them closes it. The actions refer
 * to RunGame's locals, so those must outlive the main body. They share the flag finished:
 * whichever asks for the close sets it, and the others then do nothing.
 */
#include "lib/gamerun.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/core/random.h"
#include "engine/layers/display.h"
#include "engine/shell/screen.h"
#include "engine/shell/screenmanager.h"
#include "engine/shell/shell.h"
#include "lib/pngfile.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "platform/programfolder.h"
#include "game/api/scriptapi.h"

namespace tools {

namespace {

constexpr uint32_t PACE_STEP_MS = 5;

// Shots and quits fall through to the default and post nothing; the callers deal with those kinds
// themselves.
void Post(platform::Platform &p, const InputEvent &e) {
    const intptr_t point = platform::PackPoint(e.x, e.y);
    switch (e.kind) {
    case InputEvent::KEY_DOWN: p.PostMessage(platform::MSG_KEY_DOWN, static_cast<uintptr_t>(e.vk)); break;
    case InputEvent::KEY_UP: p.PostMessage(platform::MSG_KEY_UP, static_cast<uintptr_t>(e.vk)); break;
    case InputEvent::STYLUS_DOWN: p.PostMessage(platform::MSG_LBUTTON_DOWN, 1, point); break;
    case InputEvent::STYLUS_MOVE: p.PostMessage(platform::MSG_MOUSE_MOVE, 1, point); break;
    case InputEvent::STYLUS_UP: p.PostMessage(platform::MSG_LBUTTON_UP, 0, point); break;
    default: break;
    }
}

bool WriteShot(platform::Platform &p, const std::string &path) {
    const engine::Screen *screen = engine::CurrentScreen();
    const engine::DisplaySurface *display = screen ? screen->Display() : nullptr;
    // The display's rows are taken as contiguous, so its width doubles as the pitch, while the
    // device picture below brings a pitch of its own.
    if (display && display->pixels)
        return WritePng565(path, display->pixels, display->width, display->height, display->width);
    const platform::DeviceBuffer &device = p.Device();
    return WritePng565(path, device.Pixels(), device.Width(), device.Height(), device.Pitch());
}

}  // namespace

GameRunResult RunGame(const engine::GameHooks &hooks, const InputScript &script, const GameRunOptions &options) {
    GameRunResult result;
    platform::SetProgramFolder(options.programFolder);
    auto clock = std::make_unique<platform::VirtualClock>(GAME_RUN_CLOCK_START);
    // The platform takes over the clock in the next step, so this plain pointer is valid just as
    // long as p.
    platform::VirtualClock *c = clock.get();
    platform::Platform p(std::move(clock), options.window ? platform::CreateSdlVideo() : platform::CreateHeadlessVideo());
    p.useInstanceLock = false;
    engine::SetGameHooks(hooks);
    engine::SeedRand(options.seed);
    world::SetScriptRandState(options.scriptSeed);

    const uint32_t start = c->Now();
    const uint32_t end = script.EndMs();
    bool finished = false;
    // Input events of one time that follow each other go in one action, so that the program
    // takes them all before its next timer, as it does input that arrives together (and as
    // the watcher posts it). A shot is an action of its own.
    std::vector<std::vector<InputEvent>> batches;
    for (const InputEvent &e : script.events) {
        // The first event past the end stops the loop, so the script's events are expected in time
        // order.
        if (e.atMs > end) break;
        if (e.kind == InputEvent::QUIT) continue;
        // Two keys at 100 ms, a shot at 100 ms and another key at 100 ms make three batches: the
        // two keys, the shot, the last key. The picture is thus taken between the inputs around
        // it.
        const bool joins = !batches.empty() && e.kind != InputEvent::SHOT &&
                           batches.back().front().kind != InputEvent::SHOT && batches.back().front().atMs == e.atMs;
        if (!joins) batches.emplace_back();
        batches.back().push_back(e);
    }
    for (std::vector<InputEvent> &batch : batches) {
        // Read the time before the capture below moves the batch away.
        const uint32_t at = start + batch.front().atMs;
        c->At(at, [&p, &result, &options, batch = std::move(batch)] {
            for (const InputEvent &e : batch) {
                if (e.kind != InputEvent::SHOT) {
                    Post(p, e);
                    continue;
                }
                const std::filesystem::path file = std::filesystem::path(options.outFolder) / e.file;
                // A failed shot does not stop the run; the first error is the one kept.
                if (WriteShot(p, file.string()))
                    result.shots.push_back(file.string());
                else if (result.error.empty())
                    result.error = "cannot write " + file.string();
            }
        });
    }
    // After everything else due at the end: the close.
    c->At(start + end, [&p, &finished, &result, c, start] {
        if (finished) return;  // the watcher closed it
        finished = true;
        // Taken before the close is posted, so the time the shutdown needs is not counted.
        result.endMs = c->Now() - start;
        p.PostMessage(platform::MSG_CLOSE);
    });
    // The watcher looks again every period until the program is closed.
    std::function<void(uint32_t)> watchAt = [&](uint32_t t) {
        c->At(t, [&, t] {
            if (finished) return;
            std::vector<InputEvent> post;
            options.watch(t - start, post);
            for (const InputEvent &e : post) {
                // Events listed before a quit have already been posted; those after it are
                // dropped.
                if (e.kind == InputEvent::QUIT) {
                    finished = true;
                    result.endMs = c->Now() - start;
                    p.PostMessage(platform::MSG_CLOSE);
                    return;
                }
                if (e.kind != InputEvent::SHOT) Post(p, e);
            }
            // A period of 0 counts as 1 ms, so each look comes later than the one before.
            watchAt(t + std::max<uint32_t>(options.watchPeriodMs, 1));
        });
    };
    if (options.watch) watchAt(start + std::max<uint32_t>(options.watchPeriodMs, 1));
    // In a window, every few virtual milliseconds the run waits until real time has caught up.
    const auto realStart = std::chrono::steady_clock::now();
    std::function<void(uint32_t)> paceAt = [&](uint32_t t) {
        c->At(t, [&, t] {
            if (finished) return;
            // At 15 virtual ms this sleeps until 15 real ms after realStart, or returns at once if
            // the run is already late.
            std::this_thread::sleep_until(realStart + std::chrono::milliseconds(t - start));
            paceAt(t + PACE_STEP_MS);
        });
    };
    if (options.window) paceAt(start + PACE_STEP_MS);
    result.exitCode = engine::WinMainBody(p);
    engine::SetGameHooks({});
    // Still false here means that neither the script's end nor the watcher asked for the close.
    result.closedItself = !finished;
    if (!finished) result.endMs = c->Now() - start;
    if (!finished && result.error.empty()) result.error = "the program ended before the input did";
    result.ok = result.error.empty();
    return result;
}

}  // namespace tools
