#pragma once
// The game's hooks while the game application is still to come: a display and one plain
// screen that moves a bar down the picture, follows the arrow keys with a square and marks
// stylus taps, so the shell, the scheduler and the present are seen to run.

namespace frontend {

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
};
const TestGameState *CurrentTestGame();

}  // namespace frontend
