/*
 * Builds a mesh by scanning a file for tagged chunks and handing each one found to the reader for
 * its tag. The readers share one ByteReader per chunk, and its end position is where the scan
 * resumes. The material table must come before the faces, because faces copy their colour and slot
 * from it as they are read. Vertex and normal indices are checked after the scan, so those chunks
 * may come in any order. Materials loaded on the way stay in the material cache even when the
 * model is refused.
 */
#include "render3d/assets/modelfile.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/core/bytereader.h"
#include "engine/core/refusal.h"
#include "engine/files/filemanager.h"
#include "engine/core/textutil.h"

namespace render3d {

namespace {

constexpr int HEAD_VERSION = 7;
constexpr Fixed BOX_START = 30000 * FIXED_ONE;
// The smallest "Y3PF" face record: flags, material index, three vertices, one normal.
constexpr size_t MIN_FACE_BYTES = 1 + 2 + 3 * 2 + 2;

// Puts the first letter in the lowest byte, so "HEAD" gives 0x44414548. The scan compares this
// with a word from U32, so both must use the same byte order.
constexpr uint32_t Tag(const char (&text)[5]) {
    return static_cast<uint32_t>(text[0]) | static_cast<uint32_t>(text[1]) << 8 |
           static_cast<uint32_t>(text[2]) << 16 | static_cast<uint32_t>(text[3]) << 24;
}

using engine::ByteReader;

// The model's material table, as the faces read it.
struct MaterialTable {
    // Entries below count are valid. While it is 0, before a TMAP chunk has been read, any face is
    // refused.
    int count = 0;
    std::array<uint16_t, MAX_MODEL_MATERIALS> color{};
    // Slots in the material cache, or -1 for a material without a name or one that did not load.
    std::array<int, MAX_MODEL_MATERIALS> slot{};
};

bool ReadCoordinates(ByteReader &in, Y3DMesh &mesh) {
    const uint32_t count = in.U32();
    in.U32();  // a stored radius: the computed one replaces it
    // Checked before the resize, so a false count cannot cause a large allocation. A vertex takes
    // three 4-byte values.
    if (count > MAX_MODEL_VERTICES || !in.Has(12 * static_cast<size_t>(count))) return false;
    mesh.vertices.resize(count);
    // The box starts inside out, so the first vertex sets both corners. It is reset here as well
    // as in ParseModel because a second COOR chunk replaces the vertices and must not inherit the
    // old box.
    mesh.boxMin = {BOX_START, BOX_START, BOX_START};
    mesh.boxMax = {-BOX_START, -BOX_START, -BOX_START};
    for (Vec3 &v : mesh.vertices) {
        // Stored ten times larger than the model's units.
        v.x = in.I32() / 10;
        v.y = in.I32() / 10;
        v.z = in.I32() / 10;
        mesh.boxMin = {std::min(mesh.boxMin.x, v.x), std::min(mesh.boxMin.y, v.y), std::min(mesh.boxMin.z, v.z)};
        mesh.boxMax = {std::max(mesh.boxMax.x, v.x), std::max(mesh.boxMax.y, v.y), std::max(mesh.boxMax.z, v.z)};
    }
    return true;
}

bool ReadNormals(ByteReader &in, Y3DMesh &mesh) {
    const uint32_t count = in.U32();
    if (count > MAX_MODEL_NORMALS || !in.Has(12 * static_cast<size_t>(count))) return false;
    mesh.normals.resize(count);
    // Braces evaluate from left to right, which keeps the reads in x, y, z order.
    for (Vec3 &n : mesh.normals) n = {in.I32(), in.I32(), in.I32()};
    return true;
}

bool ReadMaterialTable(ByteReader &in, MaterialTable &table, MaterialCache &materials) {
    const uint32_t count = in.U32();
    // An entry is 24 bytes: a 4-byte colour and a 20-byte name.
    if (count > MAX_MODEL_MATERIALS || !in.Has(24 * static_cast<size_t>(count))) return false;
    table.count = static_cast<int>(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t c = in.U32();  // 0xAARRGGBB
        // Packs the top 5, 6 and 5 bits of red, green and blue and drops alpha: 0x00FF8040 gives
        // 0xF800 | 0x0400 | 0x0008 = 0xFC08.
        table.color[i] = static_cast<uint16_t>((c >> 8 & 0xF800) | (c >> 5 & 0x07E0) | (c >> 3 & 0x001F));
        const char *field = reinterpret_cast<const char *>(in.Bytes(20));
        // The name runs to its first zero byte, or fills the whole field.
        const std::string_view name(field, strnlen(field, 20));
        // A failed load does not refuse the model; the -1 stored here makes ReadFaces draw the
        // textured faces flat.
        table.slot[i] = materials.Load(name);
    }
    return true;
}

bool ReadFaces(ByteReader &in, Y3DMesh &mesh, const MaterialTable &table, const MaterialCache &materials) {
    const uint32_t count = in.U32();
    // Dividing the bytes left avoids overflow in a product and bounds the resize: 110 bytes allow
    // at most 10 faces of 11 bytes. Smooth and textured faces are longer, so the reads below can
    // still run out.
    if (count > in.Remaining() / MIN_FACE_BYTES) return false;
    mesh.faces.resize(count);
    for (Y3DFace &face : mesh.faces) {
        face.flags = static_cast<uint16_t>(in.U8());
        const uint32_t index = in.U16();
        for (uint16_t &v : face.vertex) v = static_cast<uint16_t>(in.U16());
        face.normal[0] = static_cast<uint16_t>(in.U16());
        if (face.flags & FACE_SMOOTH) {
            face.normal[1] = static_cast<uint16_t>(in.U16());
            face.normal[2] = static_cast<uint16_t>(in.U16());
        }
        TexCoord stored[3];
        if (face.flags & FACE_TEXTURED)
            for (TexCoord &t : stored) t = {in.U16(), in.U16()};
        // Must come before the table is indexed, since the index is taken straight from the file.
        if (in.Failed() || index >= static_cast<uint32_t>(table.count)) return false;

        face.color = table.color[index];
        face.material = static_cast<int16_t>(table.slot[index]);
        if (!(face.flags & FACE_TEXTURED)) continue;
        const PalettedTexture *texture = materials.Get(table.slot[index]);
        if (!texture) {
            // No texture to address: the face is drawn flat in its table colour instead.
            face.flags &= static_cast<uint16_t>(~FACE_TEXTURED);
            continue;
        }
        // Stored in 256ths of the texture's width.
        const int shift = 8 - texture->log2Width;
        // Both coordinates use the shift from the width. For a texture 64 wide the shift is 8 - 6
        // = 2, so a stored 128 becomes texel 32 and 255 becomes 63.
        for (int k = 0; k < 3; ++k) face.uv[k] = {stored[k].u >> shift, stored[k].v >> shift};
    }
    return true;
}

// Every index a face uses must name a vertex or normal of the model.
bool IndicesInRange(const Y3DMesh &mesh) {
    for (const Y3DFace &face : mesh.faces) {
        for (uint16_t v : face.vertex)
            if (v >= mesh.vertices.size()) return false;
        // A flat face has read one normal from the file, so the other two are not tested.
        const int used = (face.flags & FACE_SMOOTH) ? 3 : 1;
        for (int k = 0; k < used; ++k)
            if (face.normal[k] >= mesh.normals.size()) return false;
    }
    return true;
}

// Half the box diagonal; the squares are summed in 64 bits (a box 256.0 across would
// overflow 32), and a box too large for a Fixed radius gives the largest one.
Fixed BoxRadius(const Y3DMesh &mesh) {
    auto axis = [](Fixed low, Fixed high) {
        // Widened before subtracting: the inside-out box of a model without vertices gives
        // -60000.0, too much for 32 bits. An axis of 256.0 shifts down to 0x10000, whose square is
        // 0x100000000.
        const int64_t d = (static_cast<int64_t>(high) - low) >> 8;
        return static_cast<uint64_t>(d * d);
    };
    const uint64_t sum = axis(mesh.boxMin.x, mesh.boxMax.x) + axis(mesh.boxMin.y, mesh.boxMax.y) +
                         axis(mesh.boxMin.z, mesh.boxMax.z);
    const uint64_t root = (sum < 0x4000 ? Sqrt64(sum) : Sqrt64Wide(sum)) >> 1;
    return root > INT32_MAX ? INT32_MAX : static_cast<Fixed>(root);
}

}  // namespace

std::unique_ptr<Y3DMesh> ParseModel(std::span<const uint8_t> file, std::string_view name,
                                    MaterialCache &materials, const char **why) {
    if (file.size() < 4 || std::memcmp(file.data(), "Y3DM", 4) != 0) {
        engine::SetReason(why, "no \"Y3DM\" signature");
        return nullptr;
    }
    auto mesh = std::make_unique<Y3DMesh>();
    mesh->name = name.substr(0, MODEL_NAME_LENGTH);
    mesh->boxMin = {BOX_START, BOX_START, BOX_START};
    mesh->boxMax = {-BOX_START, -BOX_START, -BOX_START};
    MaterialTable table;

    size_t position = 4;
    // The position stays within the file, so the subtraction cannot wrap. One to three bytes left
    // at the end are ignored.
    while (file.size() - position >= 4) {
        ByteReader in(file, position);
        const uint32_t tag = in.U32();
        const bool known = tag == Tag("HEAD") || tag == Tag("COOR") || tag == Tag("NORM") ||
                           tag == Tag("TMAP") || tag == Tag("Y3PF");
        // Steps of 4 are counted from the end of the last chunk, not from the start of the file,
        // so a tag 2 bytes further on would be missed. Skipped data that happens to hold a known
        // tag is read as a chunk.
        if (!known) {
            position += 4;  // not a chunk: go on with the next word
            continue;
        }
        in.U32();  // a value nothing reads
        bool ok = !in.Failed();
        if (!ok) {
            engine::SetReason(why, "a chunk cut short after its tag");
            return nullptr;
        }
        if (tag == Tag("HEAD")) {
            ok = in.U32() == HEAD_VERSION && !in.Failed();
            // Here and in the branches below the reason is set before ok is tested, so *why may
            // hold text after a success. It has meaning when null is returned.
            engine::SetReason(why, "a HEAD chunk of another version than 7");
        } else if (tag == Tag("COOR")) {
            ok = ReadCoordinates(in, *mesh);
            engine::SetReason(why, "a COOR chunk with too many vertices or cut short");
        } else if (tag == Tag("NORM")) {
            ok = ReadNormals(in, *mesh);
            engine::SetReason(why, "a NORM chunk with too many normals or cut short");
        } else if (tag == Tag("TMAP")) {
            ok = ReadMaterialTable(in, table, materials);
            engine::SetReason(why, "a TMAP chunk with too many materials or cut short");
        } else {
            ok = ReadFaces(in, *mesh, table, materials);
            engine::SetReason(why, "a Y3PF chunk cut short, or a face naming a material the TMAP chunk lacks");
        }
        // Catches reads past the end that the chunk readers did not report themselves.
        if (!ok || in.Failed()) return nullptr;
        position = in.Position();
    }
    // Waits for the end of the scan because the vertices or normals may follow the faces or be
    // replaced by a later chunk.
    if (!IndicesInRange(*mesh)) {
        engine::SetReason(why, "a face names a vertex or normal the model lacks");
        return nullptr;
    }
    mesh->radius = BoxRadius(*mesh);
    return mesh;
}

int ReadModelFile(std::string_view name, std::unique_ptr<Y3DMesh> &slot, MaterialCache &materials) {
    std::string_view trimmed = name;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    engine::FileData data;
    const std::u16string path = u"models\\" + engine::NarrowToWide(trimmed);
    if (engine::StaticFileManager().LoadFile(path, data) != engine::FILE_OK) return -1;
    const char *why = nullptr;
    std::unique_ptr<Y3DMesh> mesh = ParseModel({data.data(), data.size()}, name, materials, &why);
    if (!mesh) {
        engine::ReportRefusal(path, why);
        return -1;
    }
    slot = std::move(mesh);
    return 0;
}

}  // namespace render3d
