// Applies property keys of arbitrary ids, value counts and value kinds to each game-object
// class, then reads every property back and runs the object for a few frames. No sprite
// cache is installed, so sprite names load nothing; model names are looked up in the program
// folder and normally fail.
//
// Input: one byte chooses the class, then records of {id byte, count byte, count x value};
// a value is a kind byte (0 none, 1 integer, 3 string, 4 number, 5 integer, others kept as an
// unknown kind) and its payload: 4 bytes for integers, 8 for numbers, a length byte and that
// many bytes for strings.

#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/files/defvalue.h"
#include "game/scene.h"
#include "objects/asteroid.h"
#include "objects/kxobject.h"
#include "render3d/math/mathtables.h"

namespace {

class Reader {
public:
    Reader(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool Done() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    void Bytes(void *out, size_t n) {
        uint8_t *o = static_cast<uint8_t *>(out);
        for (size_t i = 0; i < n; ++i) o[i] = Byte();
    }

private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

std::unique_ptr<world::KXObject> MakeObject(uint8_t kind) {
    if (kind % 2) return std::make_unique<world::KXAsteroid>();
    return std::make_unique<world::KXObject>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    render3d::InitMathTables();
    Reader in(data, size);
    world::KXScene scene;
    std::unique_ptr<world::KXObject> object = MakeObject(in.Byte());
    while (!in.Done()) {
        const auto id = static_cast<world::PropertyId>(in.Byte());
        engine::DefKey key("fuzz");
        const int count = in.Byte() % 12;
        for (int i = 0; i < count; ++i) {
            engine::DefValue v;
            v.index = static_cast<uint8_t>(i);
            v.type = in.Byte();
            if (v.type == engine::DEF_NUMBER) {
                in.Bytes(&v.number, sizeof v.number);
            } else if (v.type == engine::DEF_STRING) {
                const size_t n = in.Byte();
                for (size_t k = 0; k < n && !in.Done(); ++k) v.text.push_back(static_cast<char>(in.Byte()));
            } else {
                uint32_t bits;
                in.Bytes(&bits, sizeof bits);
                v.integer = static_cast<int32_t>(bits);
            }
            key.values.push_back(v);
        }
        object->SetPropertyValue(key, id, in.Byte() & 1 ? &scene : nullptr);
    }
    for (int id = -1; id <= world::PROPERTY_ID_MAX + 1; ++id) {
        engine::DefKey out;
        object->GetPropertyValue(out, static_cast<world::PropertyId>(id));
    }
    object->Hull = 1;
    for (int frame = 0; frame < 3; ++frame) object->Update(&scene, nullptr);
    object->DrawLightsAndExhausts(&scene, nullptr);
    return 0;
}
