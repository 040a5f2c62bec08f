#pragma once
// The game's hooks while the game application is still to come: a display and one plain
// screen that moves a bar down the picture, follows the arrow keys with a square and marks
// stylus taps, so the shell, the scheduler and the present are seen to run. It plays the title
// song in a loop and an effect on the action key (Enter).

namespace engine {
class Screen;
class SoundManager;
struct DisplaySurface;
}  // namespace engine

namespace demo {

// The demo screens that follow the test screen (the 3D scene, a menu page, ...): each is made
// once at start-up from the list in testgame.cpp. Backspace (key id 15) moves to the next
// one and round to the test screen again; every demo screen passes it here.
void SwitchToNextDemoScreen();

int CreateGame();
int DestroyGame();
void OnLowMemory();

// The running test screen's state, for tests.
struct TestGameState {
    int ticksA = 0;
    int ticksB = 0;
    int frames = 0;
    int squareX = 0, squareY = 0;
    int lastTapX = -1, lastTapY = -1;
    int keysDown = 0;
    int lastEffect = -1;  // the channel of the last effect, -1 for none
};
const TestGameState *CurrentTestGame();
// The test game's sound manager, or null without a game. The output opens, and the title
// song starts, after the first frame was shown.
const engine::SoundManager *CurrentTestSound();

}  // namespace demo
