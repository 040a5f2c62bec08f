/*
 * Appends a tag, two counts, the object records and the frame records to one buffer, numbers low
 * byte first. WriteY3DA checks names and frames as it reaches them and drops everything built so
 * far on the first mismatch. A set with no objects and frames still gives the 12 header bytes, so
 * an empty result means failure.
 */
#include "lib/y3dawriter.h"

namespace tools {

namespace {

void Put32(std::vector<uint8_t> &out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutPose(std::vector<uint8_t> &out, const Y3DAPose &pose) {
    for (int32_t m : pose.rotation.m) Put32(out, static_cast<uint32_t>(m));
    Put32(out, static_cast<uint32_t>(pose.position.x));
    Put32(out, static_cast<uint32_t>(pose.position.y));
    Put32(out, static_cast<uint32_t>(pose.position.z));
}

}  // namespace

std::vector<uint8_t> WriteY3DA(const Y3DAData &set) {
    std::vector<uint8_t> out = {'Y', '3', 'D', 'A'};
    Put32(out, static_cast<uint32_t>(set.objects.size()));
    Put32(out, static_cast<uint32_t>(set.frames.size()));
    for (const Y3DAObjectData &object : set.objects) {
        for (const std::string &name : object.models) {
            // A name of exactly eight characters fills its field and has no terminating zero.
            if (name.size() > 8) return {};
            for (size_t i = 0; i < 8; ++i) out.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
        }
        for (int32_t depth : object.depths) Put32(out, static_cast<uint32_t>(depth));
    }
    for (const Y3DAFrameData &frame : set.frames) {
        // Frames carry no count of their own, so each must match the object count in the header.
        if (frame.objects.size() != set.objects.size() || frame.inScene.size() != set.objects.size()) return {};
        for (size_t i = 0; i < frame.objects.size(); ++i) {
            PutPose(out, frame.objects[i]);
            out.push_back(frame.inScene[i]);
        }
        PutPose(out, frame.camera);
    }
    return out;
}

}  // namespace tools
