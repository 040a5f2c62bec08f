/*
 * Turns a text of timed commands into a flat list of single input events. ParseInputScript cuts
 * comments, splits each line into words and appends one or more events per command, then sorts the
 * whole list by time at the end. EndMs relies on that order, so call it only after a successful
 * parse. The first bad line ends the parse with the error set, and the output then holds the
 * events of the lines before it, still unsorted.
 */
#include "lib/inputscript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

#include "platform/messages.h"

namespace tools {

namespace {

constexpr uint32_t DRAG_STEP_MS = 20;
constexpr int SCREEN_W = 480;
constexpr int SCREEN_H = 640;

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool ParseNumber(const std::string &word, long long lo, long long hi, long long &out) {
    const char *end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    // The whole word must be consumed, so "12ms" fails, as does a number too large for long long.
    // The out value may have been changed even when the range test fails; use it only on true.
    return ec == std::errc() && ptr == end && out >= lo && out <= hi;
}

}  // namespace

int KeyCodeFromName(std::string_view name) {
    static const struct {
        const char *name;
        int vk;
    } NAMES[] = {
        {"left", platform::VK_LEFT},     {"right", platform::VK_RIGHT},   {"up", platform::VK_UP},
        {"down", platform::VK_DOWN},     {"return", platform::VK_RETURN}, {"enter", platform::VK_RETURN},
        {"escape", platform::VK_ESCAPE}, {"space", platform::VK_SPACE},   {"back", platform::VK_BACK},
        {"backspace", platform::VK_BACK}, {"app1", platform::VK_APP1},    {"app2", platform::VK_APP2},
        {"app3", platform::VK_APP3},     {"app4", platform::VK_APP4},     {"app5", platform::VK_APP5},
    };
    const std::string lower = Lower(name);
    for (const auto &n : NAMES)
        if (lower == n.name) return n.vk;
    // A single digit is taken as a key before the decimal test is reached: "5" gives 53, the
    // digit's key code, while "13" gives 13. A code below 10 can be written with a leading zero,
    // such as "05".
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return std::toupper(static_cast<unsigned char>(name[0]));
    long long code = 0;
    if (ParseNumber(std::string(name), 1, 254, code)) return static_cast<int>(code);
    return -1;
}

uint32_t InputScript::EndMs() const {
    // A script without events ends at 0.
    uint32_t end = 0;
    for (const InputEvent &e : events) {
        if (e.kind == InputEvent::QUIT) return e.atMs;  // sorted: the first quit ends the run
        end = std::max(end, e.atMs);
    }
    return end;
}

bool ParseInputScript(std::string_view text, InputScript &out, std::string &error) {
    out.events.clear();
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const size_t hash = line.find('#');
        // The cut is made at the first '#' anywhere in the line, even inside a file name.
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        // Returns false itself, so a caller can report and leave in one statement.
        auto fail = [&](const std::string &what) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        long long at = 0;
        // The upper limit leaves room for the longest drag: 0x7FFFFFFF + 600000 still fits in
        // uint32_t.
        if (!ParseNumber(w[0], 0, 0x7FFFFFFF, at)) return fail("a time in milliseconds comes first");
        if (w.size() < 2) return fail("a command follows the time");
        const std::string command = Lower(w[1]);
        auto arguments = [&](size_t n) { return w.size() == 2 + n; };
        // Reads words i and i + 1 without a bounds check, so arguments() must come first in the
        // condition, where || skips this call if the count is wrong. x and y change only when both
        // numbers are valid.
        auto point = [&](size_t i, int &x, int &y) {
            long long px = 0, py = 0;
            if (!ParseNumber(w[i], 0, SCREEN_W - 1, px) || !ParseNumber(w[i + 1], 0, SCREEN_H - 1, py)) return false;
            x = static_cast<int>(px);
            y = static_cast<int>(py);
            return true;
        };
        InputEvent e;
        e.atMs = static_cast<uint32_t>(at);
        if (command == "press" || command == "down" || command == "up") {
            if (!arguments(1)) return fail(command + " takes one key");
            e.vk = KeyCodeFromName(w[2]);
            if (e.vk < 0) return fail("unknown key \"" + w[2] + "\"");
            e.kind = command == "up" ? InputEvent::KEY_UP : InputEvent::KEY_DOWN;
            out.events.push_back(e);
            // Both events carry the same time; down is pushed first and the stable sort keeps it
            // first.
            if (command == "press") {
                e.kind = InputEvent::KEY_UP;
                out.events.push_back(e);
            }
        } else if (command == "tap") {
            if (!arguments(2) || !point(2, e.x, e.y)) return fail("tap takes a point x 0..479, y 0..639");
            e.kind = InputEvent::STYLUS_DOWN;
            out.events.push_back(e);
            e.kind = InputEvent::STYLUS_UP;
            out.events.push_back(e);
        } else if (command == "drag") {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            long long duration = 0;
            if (!arguments(5) || !point(2, x0, y0) || !point(4, x1, y1) || !ParseNumber(w[6], 1, 600000, duration))
                return fail("drag takes two points and a duration of 1..600000 ms");
            e.kind = InputEvent::STYLUS_DOWN;
            e.x = x0;
            e.y = y0;
            out.events.push_back(e);
            // The end point is left to the code after the loop, hence the strict comparison. A 50
            // ms drag from x 0 to x 100 moves to 40 at 20 ms and to 80 at 40 ms, then ends at 100.
            for (long long t = DRAG_STEP_MS; t < duration; t += DRAG_STEP_MS) {
                e.kind = InputEvent::STYLUS_MOVE;
                e.atMs = static_cast<uint32_t>(at + t);
                e.x = static_cast<int>(x0 + (x1 - x0) * t / duration);
                e.y = static_cast<int>(y0 + (y1 - y0) * t / duration);
                out.events.push_back(e);
            }
            // The last move lands exactly on the second point before the stylus is lifted; a drag
            // of 20 ms or less has only this move.
            e.atMs = static_cast<uint32_t>(at + duration);
            e.x = x1;
            e.y = y1;
            e.kind = InputEvent::STYLUS_MOVE;
            out.events.push_back(e);
            e.kind = InputEvent::STYLUS_UP;
            out.events.push_back(e);
        } else if (command == "shot") {
            if (!arguments(1)) return fail("shot takes one file name");
            e.kind = InputEvent::SHOT;
            e.file = w[2];
            out.events.push_back(e);
        } else if (command == "quit") {
            if (!arguments(0)) return fail("quit takes nothing");
            e.kind = InputEvent::QUIT;
            out.events.push_back(e);
        } else {
            return fail("unknown command \"" + w[1] + "\"");
        }
    }
    // An unstable sort could put an "up" before its own "down", since both may have the same time.
    // Events of overlapping drags are interleaved here.
    std::stable_sort(out.events.begin(), out.events.end(),
                     [](const InputEvent &a, const InputEvent &b) { return a.atMs < b.atMs; });
    return true;
}

}  // namespace tools
