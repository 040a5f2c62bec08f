/*
 * Turns a Y3DA file into model objects plus one packed block of frame data, then plays that block
 * back one frame at a time. Load checks the counts against the file size, creates the objects and
 * keeps the frame bytes undecoded; ApplyAnimFrame decodes the frame it needs straight from them. A
 * frame is one 49-byte entry per object, in the order of objects_, followed by a 48-byte camera
 * entry, so that vector must keep the file's order. The objects sit behind handles because a scene
 * or a script may delete them while the set lives.
 */
#include "objects/animatedmodelset.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/textutil.h"
#include "game/scene.h"
#include "objects/kxobject.h"
#include "platform/debugoutput.h"
#include "render3d/math/vec64.h"
#include "render3d/scene/y3dcamera.h"

namespace world {

namespace {

// Builds a little-endian value byte by byte, since 49-byte entries leave the fields unaligned; the
// shifts are unsigned so that a high top byte does not run into a sign bit.
int32_t Read32(const uint8_t *p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// The whole file, or false when it is not a regular file that can be read.
bool ReadFile(const std::string &path, std::vector<uint8_t> &bytes) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    bytes.resize(static_cast<size_t>(st.st_size));
    // Reads one item of the full size, so a short read fails. An empty file succeeds here and is
    // rejected by the size check in Load.
    const bool ok = bytes.empty() || std::fread(bytes.data(), bytes.size(), 1, file) == 1;
    std::fclose(file);
    return ok;
}

bool Refuse(const std::string &path, const char *why) {
    platform::DebugOutput("Y3DA %s: %s\n", path.c_str(), why);
    return false;
}

// The model name of an 8-byte field: its characters up to the first zero.
std::string ModelName(const uint8_t *field) {
    size_t length = 0;
    while (length < 8 && field[length]) ++length;
    return std::string(reinterpret_cast<const char *>(field), length) + ".y3d";
}

}  // namespace

AnimatedModelSet::~AnimatedModelSet() { Release(); }

void AnimatedModelSet::Release() {
    for (Member &m : objects_) {
        KXObject *object = m.object.Get();
        if (!object) continue;  // deleted with its scene, or by a script
        // The object must leave the scene before the delete, or the scene would keep a dangling
        // pointer.
        if (m.inScene && m.scene) m.scene->RemoveObject(object);
        delete object;
    }
    objects_.clear();
    frames_.clear();
    frameCount_ = frameSize_ = 0;
}

bool AnimatedModelSet::Load(std::u16string_view fileName, KXScene *scene) {
    Release();
    const std::string path = engine::WideToNarrow(engine::MakeProgramPath(fileName));
    std::vector<uint8_t> file;
    if (!ReadFile(path, file)) return Refuse(path, "cannot be read");
    if (file.size() < HEADER || std::memcmp(file.data(), "Y3DA", 4) != 0) return Refuse(path, "no Y3DA file");
    const uint64_t count = static_cast<uint32_t>(Read32(file.data() + 4));
    const uint64_t frames = static_cast<uint32_t>(Read32(file.data() + 8));
    if (frames == 0) return Refuse(path, "no frame");
    // Checked before anything is allocated: every count is bounded by the bytes that hold it.
    const uint64_t available = file.size() - HEADER;
    if (count > available / OBJECT_RECORD) return Refuse(path, "shorter than its object count");
    const uint64_t frameSize = count * OBJECT_ENTRY + CAMERA_ENTRY;
    const uint64_t records = count * OBJECT_RECORD;
    // Dividing instead of multiplying keeps huge counts from overflowing. Two objects give 72
    // record bytes and frames of 2 * 49 + 48 = 146 bytes, so three frames need 12 + 72 + 438 = 522
    // bytes; extra bytes at the end are ignored.
    if (frames > (available - records) / frameSize) return Refuse(path, "shorter than its frame count");

    frameCount_ = static_cast<int>(frames);
    frameSize_ = static_cast<int>(frameSize);
    const uint8_t *record = file.data() + HEADER;
    for (uint64_t i = 0; i < count; ++i, record += OBJECT_RECORD) {
        auto *object = new KXObject();
        object->SetModelLods(ModelName(record), Read32(record + 24), ModelName(record + 8), Read32(record + 28),
                             ModelName(record + 16), Read32(record + 32), 1, -1, scene);
        objects_.push_back({object, false, nullptr});
    }
    // The loop has left record just past the last object record, where the frames begin.
    frames_.assign(record, record + frames * frameSize);
    return true;
}

void ApplyAnimFrame(AnimatedModelSet &set, int64_t tick, KXScene *scene) {
    if (set.frameCount_ <= 0) return;
    int64_t frame = tick % set.frameCount_;
    // The remainder keeps the sign of tick: with 10 frames, tick -1 gives -1, which becomes frame
    // 9.
    if (frame < 0) frame += set.frameCount_;
    const uint8_t *entry = set.frames_.data() + static_cast<size_t>(frame) * static_cast<size_t>(set.frameSize_);
    for (AnimatedModelSet::Member &m : set.objects_) {
        KXObject *object = m.object.Get();
        if (object) {
            for (int k = 0; k < 9; ++k) object->orientation.m[k] = Read32(entry + 4 * k);
            object->position =
                render3d::ExtendVec64({Read32(entry + 36), Read32(entry + 40), Read32(entry + 44)});
            // Flags other than 0 and 1 leave the membership as it is, and inScene keeps an object
            // from being added or removed twice.
            const uint8_t flag = entry[48];
            if (flag == 1 && scene && !m.inScene) {
                scene->AddObject(object);
                m.inScene = true;
                m.scene = scene;
            } else if (flag == 0 && m.inScene) {
                if (m.scene) m.scene->RemoveObject(object);
                m.inScene = false;
                m.scene = nullptr;
            }
        }
        // Moves on for a deleted object too, or the later objects and the camera would read the
        // wrong entry.
        entry += AnimatedModelSet::OBJECT_ENTRY;
    }
    if (!scene || !scene->camera) return;
    render3d::Y3DCamera &camera = *scene->camera;
    camera.position = render3d::ExtendVec64({Read32(entry + 36), Read32(entry + 40), Read32(entry + 44)});
    static constexpr int ROWS[3] = {0, 2, 1};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) camera.view.m[3 * row + col] = Read32(entry + 4 * (3 * ROWS[row] + col));
}

}  // namespace world
