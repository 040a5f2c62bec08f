#include "script/module.h"

#include <cstring>

#include "engine/core/bytereader.h"
#include "script/fusedcode.h"
#include "script/opcodes.h"
#include "script/panic.h"
#include "script/tracestream.h"
#include "script/vmachine.h"

namespace script {

namespace {

constexpr uint16_t VERSION = 0x0204;
constexpr size_t MODULE_NAME_FIELD = 24;
constexpr size_t IMPORT_NAME_FIELD = 20;
constexpr uint8_t TABLE_END = 0xFF;

// A malformed or short file: the same end as a file that is no compiled script at all.
[[noreturn]] void BadFormat() { Panic("CModule::LoadPCode", "Bad NubC file format", SOURCE_CLEXEC, 77); }

// Reads fields from a part of the file through the engine's checked reader; a read past its
// end is a format error at once, before anything is done with what it read.
class FieldReader {
public:
    explicit FieldReader(const std::vector<uint8_t> &bytes) : in_(bytes) {}

    const uint8_t *Take(size_t n) { return Checked(in_.Bytes(n)); }
    uint8_t U8() { return Checked(in_.U8()); }
    uint16_t U16() { return Checked(in_.U16()); }
    uint32_t U32() { return Checked(in_.U32()); }
    // A zero-terminated text in a field of fixed size.
    std::string Text(size_t field) {
        const uint8_t *p = Take(field);
        const void *end = std::memchr(p, 0, field);
        if (!end) BadFormat();
        return std::string(reinterpret_cast<const char *>(p), static_cast<const uint8_t *>(end) - p);
    }

private:
    template <typename T>
    T Checked(T value) {
        if (in_.Failed()) BadFormat();
        return value;
    }

    engine::ByteReader in_;
};

// A table of {type, count} entries ended by the type byte 0xFF; each entry sets the count of
// its type, and entries of types without variables are skipped with a trace warning.
VarCounts ReadVarTable(FieldReader &in) {
    VarCounts counts;
    for (;;) {
        const uint8_t type = in.U8();
        if (type == TABLE_END) return counts;
        const uint16_t count = in.U16();
        const VarSlot slot = VarSlotOf(type);
        if (slot == SLOT_NONE) {
            TraceStream::Instance().Append("LoadPCode: bad variable definition(skipped)\n");
            continue;
        }
        counts[slot] = count;
    }
}

}  // namespace

CModule::CModule(VMachine &machine, int moduleIndex, std::string moduleName)
    : index(moduleIndex), name(std::move(moduleName)), owner(&machine) {}

int CModule::FindFunction(const char *wanted) const {
    for (size_t k = 0; k < functions.size(); ++k)
        if (functions[k].name == wanted) return static_cast<int>(k);
    return -1;
}

void CModule::LoadPCode(const std::string &fileName) {
    const std::vector<uint8_t> start = owner->ReadPart(fileName, 0, 12);
    if (start.size() < 12 || std::memcmp(start.data(), "NuBC", 4) != 0) BadFormat();
    if (engine::LoadLE16(start.data() + 6) != VERSION)
        Panic("CModule::LoadPCode", "Bad Nubc Version major != 2.4", SOURCE_CLEXEC, 81);
    const uint32_t headerEnd = engine::LoadLE32(start.data() + 8);
    if (headerEnd < 12) BadFormat();
    const std::vector<uint8_t> header = owner->ReadPart(fileName, 12, headerEnd - 12);
    if (header.size() != headerEnd - 12) BadFormat();
    FieldReader in(header);

    name = in.Text(MODULE_NAME_FIELD);

    const uint16_t importCount = in.U16();
    imports.assign(importCount, nullptr);
    for (uint16_t i = 0; i < importCount; ++i) {
        const uint16_t ordinal = in.U16();
        const std::string importName = in.Text(IMPORT_NAME_FIELD);
        if (ordinal != i + 1) Panic("CModule::LoadPCode", "Import Table Bad", SOURCE_CLEXEC, 94);
        imports[i] = owner->LoadModule(importName);
    }

    if (in.U16() != 0) Panic("LoadPCode", "ipc not supp", SOURCE_CLEXEC, 100);
    if (in.U16() != 0) Panic("LoadPCode", "rpc not supp", SOURCE_CLEXEC, 104);

    globals = ReadVarTable(in);

    const uint16_t functionCount = in.U16();
    functions.assign(functionCount, FunctionDef());
    std::vector<bool> filled(functionCount, false);
    for (uint16_t r = 0; r < functionCount; ++r) {
        const uint16_t slot = in.U16();
        if (slot >= functionCount || filled[slot]) BadFormat();
        filled[slot] = true;
        FunctionDef &f = functions[slot];
        f.index = slot;
        const uint8_t nameLength = in.U8();
        if (nameLength > FunctionDef::MAX_NAME) BadFormat();
        f.name.assign(reinterpret_cast<const char *>(in.Take(nameLength)), nameLength);
        f.kind = static_cast<int8_t>(in.U8());
        const uint32_t codeOffset = in.U32();
        const uint32_t codeLength = in.U32();
        f.returnType = in.U8();
        f.paramCount = in.U16();
        const uint8_t *types = in.Take(static_cast<size_t>(f.paramCount));
        f.paramTypes.assign(types, types + f.paramCount);

        if (f.IsNative()) {
            owner->LinkApi(f);
            continue;
        }
        if (codeOffset > UINT32_MAX - 2 || codeLength > UINT32_MAX - 100) BadFormat();
        const std::vector<uint8_t> block = owner->ReadPart(fileName, codeOffset + 2, codeLength + 100);
        FieldReader code(block);
        f.locals = ReadVarTable(code);
        const uint32_t codeSize = code.U32();
        const uint8_t *pcode = code.Take(codeSize);
        if (!VerifyPCode(pcode, codeSize)) BadFormat();
        f.code.reserve(codeSize + 1);
        f.code.assign(pcode, pcode + codeSize);
        f.code.push_back(0);  // running off the end meets an illegal instruction
        f.exec = FuseSequences(pcode, codeSize, f.locals);

        // Every parameter of a variable type lands in a local of its type.
        VarCounts used;
        for (uint8_t t : f.paramTypes) {
            const VarSlot s = VarSlotOf(t);
            if (s != SLOT_NONE && ++used[s] > f.locals[s]) BadFormat();
        }
        f.numericParams = used[SLOT_INT] + used[SLOT_FLOAT] == f.paramCount;
    }
}

}  // namespace script
