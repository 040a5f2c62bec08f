#pragma once
// The game runner's timed input file. A text file, one command a line; '#' starts a comment,
// blank lines are ignored. Every command starts with the time in milliseconds after the
// program's start at which it happens (the virtual clock's time; lines may come in any order,
// equal times keep the file's order). The game itself is made about 100 ms after the start:
// give input from then on.
//
//   <ms> press <key>                    key down and up at once
//   <ms> down <key>                     key down (held until an "up")
//   <ms> up <key>                       key up
//   <ms> tap <x> <y>                    stylus down and up at one point
//   <ms> drag <x0> <y0> <x1> <y1> <dur> stylus down at the first point, moves every 20 ms
//                                       along the line, up at the second point dur ms later
//   <ms> shot <file.png>                writes the picture shown at that moment as a PNG (a
//                                       name without spaces; relative names go to the
//                                       runner's output folder)
//   <ms> quit                           closes the program (else it closes after the last
//                                       command)
//
// <key> is a name (left, right, up, down, return or enter, escape, space, back or backspace,
// app1 to app5), one letter or digit (its key code: 'r' and 'R' are both 82), or a virtual-key
// code in decimal. Points are back-buffer pixels: x 0..479, y 0..639.
//
// Example: the first demo screen, the square one step right, a tap, then the next screen.
//   500 shot start.png
//   1000 press right
//   1000 tap 40 600
//   1500 shot moved.png
//   1600 press back
//   2500 shot next.png

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct InputEvent {
    enum Kind { KEY_DOWN, KEY_UP, STYLUS_DOWN, STYLUS_MOVE, STYLUS_UP, SHOT, QUIT };
    uint32_t atMs = 0;
    Kind kind = QUIT;
    int vk = 0;        // the keys
    int x = 0, y = 0;  // the stylus
    std::string file;  // a shot
};

// The commands of a file turned into single events, sorted by time (stable).
struct InputScript {
    std::vector<InputEvent> events;
    // The time of the last event, or of "quit" when there is one.
    uint32_t EndMs() const;
};

// Parses the text; false with error set to "line N: what is wrong" for the first bad line.
bool ParseInputScript(std::string_view text, InputScript &out, std::string &error);

// The virtual-key code of a key name as above, or -1.
int KeyCodeFromName(std::string_view name);

}  // namespace tools
