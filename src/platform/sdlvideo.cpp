/*
 * Shows the device picture in an SDL window and turns SDL's events into the queue's messages. Open
 * builds window, renderer and texture in that order, and any failure takes down what was already
 * built. Present copies a whole picture through the texture to the screen. PumpEvents drains SDL's
 * queue through Translate, while WaitEvents only sleeps until something arrives. Without an open
 * window, pumping looks for quit requests alone and waiting falls to the clock.
 */
#include <SDL.h>

#include <cstdio>
#include <vector>

#include "platform/clock.h"
#include "platform/messagequeue.h"
#include "platform/sdlevents_local.h"
#include "platform/video.h"

namespace platform {

namespace {

// Keyboard keys as the handheld's buttons: the pad, action, and the five application buttons.
uint32_t VirtualKeyFromSdl(SDL_Keycode key) {
    // These cases go before the letter range below: z, x, c, v and b act as application buttons
    // and never arrive as letters.
    switch (key) {
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_F1:
    case SDLK_z: return VK_APP1;
    case SDLK_F2:
    case SDLK_x: return VK_APP2;
    case SDLK_F3:
    case SDLK_c: return VK_APP3;
    case SDLK_F4:
    case SDLK_v: return VK_APP4;
    case SDLK_F5:
    case SDLK_b: return VK_APP5;
    default: break;
    }
    // Letters become their upper-case codes whatever the shift state: SDLK_a gives 65, SDLK_q
    // gives 81.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>('0' + (key - SDLK_0));
    // 0 stands for a key without a counterpart; Translate drops it.
    return 0;
}

class SdlVideo final : public Video {
public:
    ~SdlVideo() override { Close(); }

    bool Open(const std::string &title, int width, int height) override {
        // Opening twice keeps the existing window, with its old title and size.
        if (window_) return true;
        if (!videoStarted_) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                std::fprintf(stderr, "no window: %s\n", SDL_GetError());
                return false;
            }
            // Remembered apart from the window, so that Close gives the subsystem back even when
            // creating the window fails.
            videoStarted_ = true;
        }
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
        if (!window_) return Fail();
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) return Fail();
        // Logical size: SDL scales the picture to the window and maps the mouse back to it.
        SDL_RenderSetLogicalSize(renderer_, width, height);
        // RGB565 matches the device picture's pixels, so frames are uploaded without conversion.
        // Streaming suits a texture that is rewritten for each frame.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!texture_) return Fail();
        // Set only once everything exists; Present compares each picture with this size.
        width_ = width;
        height_ = height;
        return true;
    }

    void Close() override {
        // Texture before renderer before window: each depends on the next. The pointers are then
        // cleared, so a second Close, such as the destructor's, does nothing.
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted_ = false;
    }

    bool HasDisplay() const override { return window_ != nullptr; }

    void Present(const uint16_t *pixels, int width, int height, int pitch) override {
        // A picture of another size is dropped, because the update below reads as many rows and
        // columns as the texture has.
        if (!texture_ || width != width_ || height != height_) return;
        // SDL wants the pitch in bytes: 480 pixels of 2 bytes make 960.
        SDL_UpdateTexture(texture_, nullptr, pixels, pitch * 2);
        // Clears the bars left beside the picture when the window's proportions differ from it.
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    void PumpEvents(MessageQueue &queue) override {
        if (!window_) {
            PumpQuitRequests(queue);
            return;
        }
        SDL_Event e;
        while (SDL_PollEvent(&e)) Translate(e, queue);
    }

    void WaitEvents(uint32_t ms, Clock &clock) override {
        // A virtual clock must move by its own Sleep, or its timers and actions would never fall
        // due.
        if (!window_ || clock.IsVirtual()) {
            clock.Sleep(ms);
            return;
        }
        // The null event leaves whatever arrived in SDL's queue for the next PumpEvents. One call
        // waits at most a second, so the caller has to loop for a longer wait.
        SDL_WaitEventTimeout(nullptr, static_cast<int>(ms > 1000 ? 1000 : ms));
    }

    void SetTitle(const std::string &title) override {
        if (window_) SDL_SetWindowTitle(window_, title.c_str());
    }

    void Raise() override {
        if (window_) SDL_RaiseWindow(window_);
    }

    void CaptureStylus(bool captured) override {
        // While captured, the mouse is still reported outside the window, so a drag that leaves it
        // can end with a release.
        if (window_) SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE);
    }

    void ShowMessageBox(const std::string &text, const std::string &caption) override {
        if (window_) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption.c_str(), text.c_str(), window_);
    }

private:
    bool Fail() {
        // The error text is printed before Close, whose SDL calls could replace it.
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        Close();
        return false;
    }

    void Translate(const SDL_Event &e, MessageQueue &queue) {
        switch (e.type) {
        case SDL_QUIT:
            // One close message: the window's own close event is not passed on as well.
            queue.Post(MSG_CLOSE);
            break;
        case SDL_WINDOWEVENT:
            // Focus and exposure are the only window events passed on.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) queue.Post(MSG_SET_FOCUS);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) queue.Post(MSG_KILL_FOCUS);
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) queue.Post(MSG_PAINT);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const uint32_t vk = VirtualKeyFromSdl(e.key.keysym.sym);
            if (!vk) break;
            const bool down = e.type == SDL_KEYDOWN;
            // Repeat count 1; bit 30 the previous state, bit 31 set for a release.
            uint32_t flags = 1;
            // A first press gives 1, a repeat while held 0x40000001, a release 0xC0000001.
            if (!down || e.key.repeat) flags |= 1u << 30;
            if (!down) flags |= 1u << 31;
            // Going through int32_t extends the sign, so a release has a negative lParam on 64-bit
            // systems too.
            queue.Post(down ? MSG_KEY_DOWN : MSG_KEY_UP, vk, static_cast<intptr_t>(static_cast<int32_t>(flags)));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // The stylus is the left button; the others are ignored.
            if (e.button.button != SDL_BUTTON_LEFT) break;
            // The position is in picture coordinates: x 10, y 20 packs to 0x0014000A.
            queue.Post(e.type == SDL_MOUSEBUTTONDOWN ? MSG_LBUTTON_DOWN : MSG_LBUTTON_UP, 0,
                       PackPoint(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            // Sent whether or not the button is down.
            queue.Post(MSG_MOUSE_MOVE, 0, PackPoint(e.motion.x, e.motion.y));
            break;
        default: break;
        }
    }

    SDL_Window *window_ = nullptr;
    SDL_Renderer *renderer_ = nullptr;
    SDL_Texture *texture_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    // True while this object holds a start of SDL's video subsystem that Close must give back.
    bool videoStarted_ = false;
};

}  // namespace

std::unique_ptr<Video> CreateSdlVideo() { return std::make_unique<SdlVideo>(); }

}  // namespace platform
