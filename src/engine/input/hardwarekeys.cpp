/*
 * Turns raw key messages into the codes the game expects, by rules chosen from the device's
 * identification text. TranslateHardwareKey first drops repeats, then lets the key-map records
 * answer if there are any, and otherwise uses the fixed rules of the device id, with extra state
 * for ids 1 and 11. One KeyState is shared by these steps. DetectDevice has to run before
 * LoadKeyMap, which finds its section by the device text.
 */
#include "engine/input/hardwarekeys.h"

#include "engine/files/deffile.h"
#include "engine/input/keyid.h"
#include "engine/layers/display.h"
#include "platform/messages.h"
#include "platform/platform.h"

namespace engine {

namespace {

using namespace platform;  // the message and virtual-key names

constexpr int KEY_MAP_LIMIT = 64;

// What has to survive from one key message to the next. The default values are the start state, so
// a reset is the assignment of a new object.
struct KeyState {
    int deviceId = 0;
    std::string deviceText;
    KeyMapArray keyMap;
    // The key-map file's view of the previous event.
    uint32_t mapLastKey = 0;
    // 0 before the first event, then 1 after a key-down and 2 after other messages, the same
    // numbers as KeyMapRecord::prevType.
    int mapLastType = 0;
    uint32_t mapLastTime = 0;
    // Device 1 sends a second, raw code after some buttons: the expected one is latched.
    int latch1 = -1;
    // Set by code 213 alone, which has two possible followers.
    int latch2 = -1;
    // Device 11 repeats a key-down of 115 at once.
    uint32_t lastKey = 0;
    uint32_t lastMessage = 0;
    uint32_t lastTime = 0;
};

KeyState &State() {
    static KeyState state;
    return state;
}

// Without a platform the time stands at 0, so elapsed times are 0 and the 10 ms tests pass.
uint32_t Now() { return platform::HasCurrent() ? platform::Current().GetTickCount() : 0; }

// Later rows override earlier ones, so a longer text can refine a shorter one.
const struct {
    // Looked for anywhere in the upper-cased device text, so it must be upper case itself. A text
    // holding the long POCKET LOOX 720 entry is given 4 first and 13 later.
    const char *text;
    int id;
} DEVICES[] = {
    {"ASUS", 1},
    {"DELL AXIM X5", 2},
    {"DELL AXIM X30", 3},
    {"POCKET LOOX", 4},
    {"HP IPAQ RZ17", 5},
    {"HP IPAQ HX21", 6},
    {"HP IPAQ HX24", 6},
    {"HP IPAQ HX27", 6},
    {"HP IPAQ RX37", 7},
    {"HP IPAQ HX47", 8},
    {"HP IPAQ HW65", 9},
    {"PH20B", 10},
    {"PH10B", 11},
    {"QUANTA", 12},
    {"ACER_D100", 19},
    {"ACER_D100_SERIES", 19},
    {"S3C2410", 20},
    {"MDPNA350", 21},
    {"GPS550", 21},
    {"FUJITSU SIEMENS COMPUTERS POCKET LOOX 720", 13},
    {"MITAC, MIO DIGIWALKER", 14},
    {"PM10A", 15},
    {"HOLUX GPSMILE 60", 16},
    {"ACER N35 HANDHELD", 17},
    {"HTC", 18},
};

struct Rule {
    uint32_t raw;
    uint32_t result;  // 0 drops the event
};

// The fixed remappings per device id; ids 1 and 11 add their own state below.
const std::vector<Rule> &RulesOf(int id) {
    static const std::vector<Rule> NONE;
    // The position in this list is the device id, so ids without rules need their empty row to
    // keep the later ones in place.
    static const std::vector<Rule> RULES[22] = {
        {},
        {{198, 0}, {199, 0}, {200, 0}, {211, 0}, {201, 197}, {203, 197}},
        {{202, 197}},
        {{194, 193}, {195, 194}, {196, 195}, {197, 196}},
        {{200, 194}, {202, 196}, {203, 197}},
        {{13, 0}, {134, 13}, {197, 0}, {198, 0}, {199, 0}, {200, 193}, {201, 0}, {202, 0}, {203, 0}, {204, 0}},
        {{193, 0}, {194, 0}, {195, 0}, {196, 0}, {198, 0}, {199, 0}, {200, 0}, {201, 0},
         {203, 193}, {204, 194}, {205, 195}, {206, 196}},
        {{198, 193}, {199, 194}, {200, 195}, {201, 196}, {202, 197}},
        {{202, 196}, {203, 193}, {204, 194}, {205, 195}},
        {{16, 0}, {114, 193}, {115, 196}, {117, 38}, {118, 40}, {193, 0}, {194, 0}, {195, 0}, {196, 0}, {197, 0},
         {198, 0}, {199, 0}, {200, 0}, {201, 0}, {202, 194}, {203, 195}, {241, 0}, {242, 0}},
        {{16, 0}, {117, 38}, {118, 40}, {195, 193}, {196, 194}, {197, 195}, {198, 196}, {200, 197}},
        {{114, 193}, {115, 196}, {117, 38}, {118, 40}, {193, 195}, {196, 197}},
        {{112, 193}, {113, 196}, {114, 194}, {115, 195}, {193, 197}, {194, 197}},
        {}, {}, {}, {}, {}, {},
        {{193, 194}, {194, 193}, {195, 117}, {196, 118}, {197, 196}, {198, 195}},
        {}, {},
    };
    return id >= 0 && id < 22 ? RULES[id] : NONE;
}

// The result is not looked up again; this lets id 19 swap 193 and 194.
uint32_t ApplyRules(int id, uint32_t vk) {
    for (const Rule &rule : RulesOf(id))
        if (rule.raw == vk) return rule.result;
    return vk;
}

// Code 209 answers 195 and latches 195: the next raw 195 is dropped and clears the latch, and the
// one after it passes. The message type plays no part, so a key-up latches like a key-down.
uint32_t TranslateDevice1(uint32_t vk) {
    KeyState &s = State();
    if (static_cast<int>(vk) == s.latch1 || static_cast<int>(vk) == s.latch2) {
        // One match clears both latches, so after 213 only the first of 193 and 197 is dropped.
        s.latch1 = s.latch2 = 0;
        return 0;
    }
    switch (vk) {
    case 209: return static_cast<uint32_t>(s.latch1 = 195);
    case 210: return static_cast<uint32_t>(s.latch1 = 196);
    case 212: return static_cast<uint32_t>(s.latch1 = 194);
    case 213:
        s.latch1 = 193;
        s.latch2 = 197;
        return 193;
    default: return ApplyRules(1, vk);
    }
}

uint32_t TranslateDevice11(uint32_t message, uint32_t vk) {
    // Leaves before the state is touched, so a 16 between two key-downs of 115 does not hide the
    // repeat.
    if (vk == 16) return 0;
    KeyState &s = State();
    const uint32_t now = Now();
    uint32_t result = ApplyRules(11, vk);
    // A key-down of 115 at tick 1000 gives 196 and another at 1004 gives 0. The time is renewed
    // for dropped events too, so one at 1012 is only 8 ms later and is dropped as well.
    if (vk == 115 && s.lastMessage == MSG_KEY_DOWN && s.lastKey == 115 && now - s.lastTime < 10) result = 0;
    s.lastMessage = message;
    s.lastTime = now;
    if (result != 0) s.lastKey = vk;
    return result;
}

}  // namespace

// Null counts as an empty text and gives id 0.
void DetectDevice(const char *oemInfo) {
    KeyState &s = State();
    s.deviceText = oemInfo ? oemInfo : "";
    for (char &c : s.deviceText)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    s.deviceId = 0;
    for (const auto &device : DEVICES)
        if (s.deviceText.find(device.text) != std::string::npos) s.deviceId = device.id;
}

int DeviceId() { return State().deviceId; }
const std::string &DeviceText() { return State().deviceText; }

uint32_t TranslateHardwareKey(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const uint32_t vk = static_cast<uint32_t>(wParam);
    if (vk == VK_F24) return 0;
    // Bit 30 is set when the key was already down. The test stands before any state changes, so a
    // repeat neither uses up a latch nor renews a time.
    if (message == MSG_KEY_DOWN && (lParam & (intptr_t(1) << 30))) return 0;  // auto-repeat
    KeyState &s = State();
    // A single record switches off all the built-in rules, and the test of the result further down
    // as well.
    if (s.keyMap.Count() > 0) return MapKeyByFile(message, vk);
    uint32_t result;
    switch (s.deviceId) {
    case 1: result = TranslateDevice1(vk); break;
    case 11: result = TranslateDevice11(message, vk); break;
    default: result = ApplyRules(s.deviceId, vk); break;
    }
    if (result == VK_LWIN || result == VK_F21 || result == VK_F23 || result == VK_F24) return 0;
    return result;
}

// The first fitting record wins, so one with a prevType or prevKey condition must stand before a
// general one for the same key.
uint32_t MapKeyByFile(uint32_t message, uint32_t vk) {
    KeyState &s = State();
    const uint32_t now = Now();
    uint32_t answer = vk;
    for (int i = 0; i < s.keyMap.Count(); ++i) {
        const KeyMapRecord &r = s.keyMap[i];
        if (static_cast<uint32_t>(r.vk) != vk) continue;
        // The unsigned difference stays right when the tick count wraps: from 4294967295 to 4 is 5
        // ms.
        if (r.prevType != 0 && !(r.prevType == s.mapLastType && now - s.mapLastTime < 10)) continue;
        if (r.prevKey != 0 && static_cast<uint32_t>(r.prevKey) != s.mapLastKey) continue;
        answer = static_cast<uint32_t>(r.result);
        break;
    }
    // The raw code is remembered, not the answer, so prevKey in a record refers to raw codes. A
    // dropped event still updates type and time below.
    if (answer != 0) s.mapLastKey = vk;
    s.mapLastType = message == MSG_KEY_DOWN ? 1 : 2;
    s.mapLastTime = now;
    return answer;
}

int KeyMapArray::Add(const KeyMapRecord &record) {
    records_.push_back(record);
    return Count() - 1;
}

KeyMapArray &KeyMap() { return State().keyMap; }

void LoadKeyMap() {
    KeyState &s = State();
    // Cleared before anything can fail, so no records of an earlier load stay behind.
    s.keyMap.Clear();
    DefFile file;
    if (!file.Load(u"HXkeymap.txt")) return;
    const DefSection *section = nullptr;
    for (const auto &candidate : file.Sections()) {
        // The first fitting section in file order is taken. An empty name would be found in any
        // text, hence the test for it.
        if (candidate->named && !candidate->name.empty() && s.deviceText.find(candidate->name) != std::string::npos) {
            section = candidate.get();
            break;
        }
    }
    if (!section) return;
    // The first n without a value ends the list, so records after a gap are not read.
    for (int n = 0; n < KEY_MAP_LIMIT && section->GetValue(n, "key", 0); ++n) {
        // An absent value becomes 0: no condition for the first two, a dropped event for the
        // result.
        const auto value = [&](int index) {
            const DefValue *v = section->GetValue(n, "key", index);
            return v ? v->AsInt(0) : 0;
        };
        // Value 4 is a spare the file carries and nothing reads.
        s.keyMap.Add({value(0), value(1), value(2), value(3)});
    }
}

uint32_t RotateDpad(uint32_t vk) {
    if (vk < VK_LEFT || vk > VK_DOWN) return vk;
    int turn;
    switch (DisplayOrientation()) {
    case 2: turn = 1; break;
    case 3: turn = 2; break;
    case 4: turn = 3; break;
    default: return vk;
    }
    // The arrow codes run left, up, right, down, so each step is a clockwise quarter turn. With
    // orientation 4, up (38) becomes 37 + (1 + 3) % 4 = 37, left.
    return VK_LEFT + (vk - VK_LEFT + static_cast<uint32_t>(turn)) % 4;
}

int KeyIdFromVk(uint32_t vk) {
    static const struct {
        uint32_t vk;
        int id;
    } KEY_IDS[] = {
        {VK_LEFT, KEY_ID_LEFT},       {VK_RIGHT, KEY_ID_RIGHT},   {VK_UP, KEY_ID_UP},
        {VK_DOWN, KEY_ID_DOWN},       {VK_SPACE, KEY_ID_SPACE},   {VK_BACK, KEY_ID_BACKSPACE},
        {VK_ESCAPE, KEY_ID_ESCAPE},   {VK_RETURN, KEY_ID_ACTION}, {VK_APP1, KEY_ID_APP1},
        {VK_APP2, KEY_ID_APP2},       {VK_APP3, KEY_ID_APP3},     {VK_APP4, KEY_ID_APP4},
        {VK_APP5, KEY_ID_APP5},
    };
    for (const auto &k : KEY_IDS)
        if (k.vk == vk) return k.id;
    return static_cast<int>(vk);
}

// References from KeyMap() and DeviceText() stay valid, but what they refer to is now empty.
void ResetHardwareKeys() { State() = KeyState(); }

}  // namespace engine
