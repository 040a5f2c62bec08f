#pragma once
// Animated model sets: a small cut-scene format ("Y3DA" files). A set holds model objects and
// the per-frame transforms of them and of the scene's camera; playing a frame moves the
// objects and the camera, and adds objects to the scene or takes them out as their per-frame
// flag says. The set owns its objects: a scene only holds them while they are in it.

#include <cstdint>
#include <string_view>
#include <vector>

#include "objects/objecthandle.h"

namespace world {

class KXObject;
class KXScene;

class AnimatedModelSet {
public:
    static constexpr int OBJECT_RECORD = 36;
    static constexpr int OBJECT_ENTRY = 49;
    static constexpr int CAMERA_ENTRY = 48;
    static constexpr int HEADER = 12;

    AnimatedModelSet() = default;
    // Takes the set's objects out of the scene that holds them and deletes them.
    ~AnimatedModelSet();
    AnimatedModelSet(const AnimatedModelSet &) = delete;
    AnimatedModelSet &operator=(const AnimatedModelSet &) = delete;

    // Reads the file (a name in the program folder) and makes one object per record, its
    // models loaded for the scene's detail level (null: the nearest). False, with the set left
    // empty, when the file cannot be read, is no "Y3DA" file, has no frame, or is shorter than
    // its counts say.
    bool Load(std::u16string_view fileName, KXScene *scene = nullptr);
    // Releases the objects (as the destructor) and the frames.
    void Release();

    int ObjectCount() const { return static_cast<int>(objects_.size()); }
    int FrameCount() const { return frameCount_; }
    int FrameSize() const { return frameSize_; }
    // Object i (0 .. ObjectCount() - 1), or null once something else deleted it.
    KXObject *Object(int i) const { return objects_[static_cast<size_t>(i)].object.Get(); }
    bool InScene(int i) const { return objects_[static_cast<size_t>(i)].inScene; }
    const std::vector<uint8_t> &Frames() const { return frames_; }

private:
    friend void ApplyAnimFrame(AnimatedModelSet &set, int64_t tick, KXScene *scene);

    struct Member {
        ObjectHandle<KXObject> object;
        bool inScene = false;
        KXScene *scene = nullptr;  // the scene holding it while inScene
    };

    int frameCount_ = 0;
    int frameSize_ = 0;
    std::vector<uint8_t> frames_;
    std::vector<Member> objects_;
};

// Plays frame tick modulo the frame count (never negative) into scene: each object's
// orientation and position, its entry into or exit from the scene, then the scene camera's
// position and view (rows 0, 2, 1 of the entry). Nothing for an empty set; without a scene
// only the objects move.
void ApplyAnimFrame(AnimatedModelSet &set, int64_t tick, KXScene *scene);

}  // namespace world
