/*
 * Turns the bytes of a compiled script into assembly text. Run reads the header and the function
 * entries and stores them by slot in records_; Function then prints the records in slot order,
 * taking the text of the instructions from Instruction and OperandText. The records must be
 * complete before printing starts, because FunctionName searches them for names, also of functions
 * printed further down. A value that breaks the format ends the work by throwing DecodeError from
 * Fail, which DisassembleScript turns into its error text.
 */
#include <charconv>
#include <cstring>
#include <set>
#include <stdexcept>

#include "engine/core/bytereader.h"
#include "lib/scriptassembler.h"
#include "script/module.h"
#include "script/opcodes.h"
#include "script/scriptvalue.h"
#include "script/varblock.h"

namespace tools {

using namespace script;

namespace {

// A type of its own lets DisassembleScript catch decoding failures alone; running out of memory,
// for example, still reaches the caller as an exception.
struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string &what) { throw DecodeError(what); }

// Fields of the file through the engine's checked reader; a read past the end fails at once.
class Cursor {
public:
    Cursor(const uint8_t *p, size_t n) : in_(std::span<const uint8_t>(p, n)) {}
    const uint8_t *Take(size_t n) { return Checked(in_.Bytes(n)); }
    uint8_t U8() { return Checked(in_.U8()); }
    uint16_t U16() { return Checked(in_.U16()); }
    uint32_t U32() { return Checked(in_.U32()); }
    // Reads a fixed-width name that ends at its first zero byte. The full width is consumed even
    // for a short name, so the next read starts at the next field. A 24-byte field holds at most
    // 23 characters.
    std::string Field(size_t n) {
        const uint8_t *p = Take(n);
        const void *end = std::memchr(p, 0, n);
        if (!end) Fail("unterminated name");
        return std::string(reinterpret_cast<const char *>(p), static_cast<const uint8_t *>(end) - p);
    }

private:
    // The read is the argument, so it has happened before the reader is asked whether it failed;
    // the value of a failed read is thrown away.
    template <typename T>
    T Checked(T value) {
        if (in_.Failed()) Fail("the file ends early");
        return value;
    }

    engine::ByteReader in_;
};

// Reads pairs of a type byte and a 16-bit count up to a type byte of 0xFF. The count is read
// before the slot is tested, which keeps the cursor in step for a type that has no slot. A type
// listed twice keeps its last count.
VarCounts ReadTable(Cursor &in) {
    VarCounts counts;
    for (uint8_t type; (type = in.U8()) != 0xFF;) {
        const uint16_t n = in.U16();
        if (VarSlotOf(type) != SLOT_NONE) counts[VarSlotOf(type)] = n;
    }
    return counts;
}

// Zero counts are left out, so a table of zeros gives an empty string and the callers write no
// directive. Two ints and one resource give "int 2, resource 1".
std::string CountsText(const VarCounts &counts) {
    static const int order[] = {TYPE_INT, TYPE_FLOAT, TYPE_STRING, TYPE_DATE, TYPE_CHAR, TYPE_BINARY, TYPE_RESOURCE};
    std::string out;
    for (int type : order) {
        const int32_t n = counts[VarSlotOf(type)];
        if (n == 0) continue;
        out += (out.empty() ? "" : ", ") + TypeName(type) + " " + std::to_string(n);
    }
    return out;
}

std::string Quote(const std::string &s) {
    std::string out = "\"";
    // The byte must be unsigned: as a negative char, 0xE9 would make c >> 4 index before the hex
    // table. It comes out as \xe9.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c >= 0x7F) {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Without a precision, to_chars writes the shortest text that reads back as the same finite
// double, so 0.1 stays "0.1" and no bits are lost.
std::string DoubleText(double d) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

double ReadDouble(const uint8_t *p) {
    // The low half is stored first.
    const uint64_t bits = static_cast<uint64_t>(ReadU32(p)) | (static_cast<uint64_t>(ReadU32(p + 4)) << 32);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// The operand is a block byte and a 16-bit index. Block bits of 0 and 1 give the readable forms
// "@g.int.3" and "@l.int.3"; higher ones keep the raw block byte as a number.
std::string VarText(const uint8_t *p) {
    const uint8_t var = p[0];
    const uint16_t index = ReadU16(p + 1);
    if (VarBlockBits(var) > 1) return "@" + std::to_string(var) + "." + std::to_string(index);
    return std::string("@") + (VarBlockBits(var) ? "l." : "g.") + TypeName(VarType(var)) + "." + std::to_string(index);
}

struct Record {
    std::string name;
    int8_t kind;
    uint8_t returnType;
    std::vector<uint8_t> params;
    VarCounts locals;
    std::vector<uint8_t> code;
};

// Holds the file by reference, so the vector must outlive this object.
class Disassembler {
public:
    explicit Disassembler(const std::vector<uint8_t> &file) : file_(file) {}

    std::string Run() {
        Cursor start(file_.data(), file_.size());
        if (std::memcmp(start.Take(4), "NuBC", 4) != 0) Fail("not a compiled script");
        start.Take(2);
        if (start.U16() != 0x0204) Fail("not version 2.4");
        const uint32_t headerEnd = start.U32();
        // The lower limit also keeps the subtraction in the next line from wrapping. That cursor
        // stops at headerEnd, so header fields cannot run on into the code.
        if (headerEnd < 12 || headerEnd > file_.size()) Fail("bad header size");
        Cursor in(file_.data() + 12, headerEnd - 12);
        std::string out = "module " + Quote(in.Field(24)) + "\n";
        const uint16_t imports = in.U16();
        for (uint16_t k = 0; k < imports; ++k) {
            if (in.U16() != k + 1) Fail("bad import ordinal");
            out += "import " + Quote(in.Field(20)) + "\n";
        }
        if (in.U16() != 0 || in.U16() != 0) Fail("ipc or rpc entries");
        const std::string globals = CountsText(ReadTable(in));
        if (!globals.empty()) out += ".globals " + globals + "\n";

        const uint16_t count = in.U16();
        records_.assign(count, Record());
        std::vector<bool> filled(count, false);
        for (uint16_t r = 0; r < count; ++r) {
            const uint16_t slot = in.U16();
            // With count entries, no slot out of range and none repeated, the loop ends with each
            // record filled exactly once.
            if (slot >= count || filled[slot]) Fail("bad function slot");
            filled[slot] = true;
            Record &f = records_[slot];
            const uint8_t n = in.U8();
            f.name.assign(reinterpret_cast<const char *>(in.Take(n)), n);
            f.kind = static_cast<int8_t>(in.U8());
            const uint32_t offset = in.U32();
            in.U32();
            f.returnType = in.U8();
            const uint16_t params = in.U16();
            const uint8_t *types = in.Take(params);
            f.params.assign(types, types + params);
            // A native has no body here, so its offset goes unchecked and its locals and code stay
            // empty.
            if (f.kind == FunctionDef::KIND_NATIVE) continue;
            // The offset counts from the start of the file. It is compared with the size first, as
            // the subtraction would otherwise wrap.
            if (offset > file_.size() || file_.size() - offset < 2) Fail("code outside the file");
            Cursor code(file_.data() + offset + 2, file_.size() - offset - 2);
            f.locals = ReadTable(code);
            const uint32_t size = code.U32();
            const uint8_t *p = code.Take(size);
            // Function later steps through this code by instruction length without checks of its
            // own, so undecodable code has to be refused here.
            if (!VerifyPCode(p, size)) Fail("p-code of " + f.name + " does not decode");
            f.code.assign(p, p + size);
        }
        for (const Record &f : records_) out += "\n" + Function(f);
        return out;
    }

private:
    // Gives a name only where it leads back to this index: it must be a plain identifier and the
    // first record so named. If slots 1 and 4 are both "init", index 4 is written as "4". Negative
    // or too large indexes also stay numbers.
    std::string FunctionName(int index) const {
        if (index >= 0 && index < static_cast<int>(records_.size())) {
            const std::string &name = records_[index].name;
            bool plain = !name.empty();
            for (char c : name)
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') plain = false;
            if (plain && !std::isdigit(static_cast<unsigned char>(name[0]))) {
                for (int k = 0; k < static_cast<int>(records_.size()); ++k)
                    if (records_[k].name == name) return k == index ? name : std::to_string(index);
            }
        }
        return std::to_string(index);
    }

    std::string Function(const Record &f) const {
        std::string out = f.kind == FunctionDef::KIND_NATIVE ? "native " : "function ";
        if (f.kind != FunctionDef::KIND_NATIVE && f.kind != 0) Fail("function kind other than 0 or 1");
        out += TypeName(f.returnType) + " " + f.name + "(";
        for (size_t k = 0; k < f.params.size(); ++k) out += (k ? ", " : "") + TypeName(f.params[k]);
        out += ")\n";
        if (f.kind == FunctionDef::KIND_NATIVE) return out;
        const std::string locals = CountsText(f.locals);
        if (!locals.empty()) out += ".locals " + locals + "\n";

        const uint8_t *code = f.code.data();
        const size_t size = f.code.size();
        // Jump targets are collected in a pass of their own, because a backward jump comes after
        // the place where its label must be printed.
        std::set<long> targets;
        for (size_t pos = 0; pos < size; pos += InstructionLength(code, size, pos)) {
            long target;
            if (JumpTarget(code, size, pos, target)) targets.insert(target);
        }
        for (size_t pos = 0; pos < size;) {
            if (targets.count(static_cast<long>(pos))) out += "L" + std::to_string(pos) + ":\n";
            const size_t n = InstructionLength(code, size, pos);
            out += "    " + Instruction(code, size, pos) + "\n";
            pos += n;
        }
        return out + "end\n";
    }

    // The operands of form f at p, as the assembly text writes them.
    std::string OperandText(const InstructionForm &f, const uint8_t *code, size_t size, size_t pos) const {
        // Operands start after the opcode byte and the form bytes.
        const uint8_t *p = code + pos + 1 + f.formBytes;
        switch (f.operands) {
        case Operands::NONE: return "";
        case Operands::I8: return std::to_string(static_cast<int8_t>(p[0]));
        case Operands::U8: return std::to_string(p[0]);
        case Operands::I32: return std::to_string(static_cast<int32_t>(ReadU32(p)));
        case Operands::U32: return std::to_string(ReadU32(p));
        case Operands::F64: return DoubleText(ReadDouble(p));
        case Operands::TYPE: return TypeName(p[0]);
        case Operands::STRING: return Quote(reinterpret_cast<const char *>(p));
        case Operands::VAR: return VarText(p);
        case Operands::JUMP:
        case Operands::JUMP_FORWARD: {
            long target = 0;
            // The label is made from the target's byte position, just as Function names it, so the
            // two match.
            JumpTarget(code, size, pos, target);
            return "L" + std::to_string(target);
        }
        case Operands::FUNCTION_I16: return FunctionName(ReadI16(p));
        case Operands::FUNCTION_U16: return FunctionName(ReadU16(p));
        case Operands::FUNCREF: {
            const int16_t selector = ReadI16(p + 2);
            const int index = ReadU16(p);
            // With a selector other than 0 the index is not looked up among this file's functions.
            return (selector == 0 ? FunctionName(index) : std::to_string(index)) + ", " + std::to_string(selector);
        }
        }
        return "";
    }

    std::string Instruction(const uint8_t *code, size_t size, size_t pos) const {
        const InstructionForm *f = DecodeForm(code, size, pos);
        if (!f) return "illegal " + std::to_string(code[pos]);
        const std::string operands = OperandText(*f, code, size, pos);
        // An empty string operand still prints, since Quote returns its two quote marks.
        return operands.empty() ? f->mnemonic : f->mnemonic + (" " + operands);
    }

    const std::vector<uint8_t> &file_;
    std::vector<Record> records_;
};

}  // namespace

bool DisassembleScript(const std::vector<uint8_t> &bytes, std::string &text, std::string &error) {
    try {
        // The assignment happens after Run has finished, so a failure leaves the caller's text
        // untouched.
        text = Disassembler(bytes).Run();
        return true;
    } catch (const DecodeError &e) {
        error = e.what();
        return false;
    }
}

}  // namespace tools
