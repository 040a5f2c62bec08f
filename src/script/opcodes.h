#pragma once
// The p-code instruction set: one-byte opcodes, most of them printable, each followed by its
// operands (little-endian, unaligned). INSTRUCTION_FORMS below is the one description of every
// instruction's mnemonic, operand layout and length: the verifier, the interpreter, the
// assembler and the disassembler all read it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/bytereader.h"
#include "script/scriptvalue.h"

namespace script {

// The opcode bytes, by name.
enum Opcode : uint8_t {
    OP_CONST = 'C',
    OP_STRING = 'S',
    OP_PUSH_INT = 0xC0,
    OP_PUSH_FLOAT = 0xC1,
    OP_PUSH_CHAR = 0xC4,
    OP_PUSH_BYTE = 0xC8,
    OP_VAR = 'V',
    OP_VAR_INDEXED = 'I',
    OP_READ_KEY = 'U',
    OP_STORE = 's',
    OP_INC = '}',
    OP_DEC = '{',
    OP_DROP = 'z',
    OP_ADD = '+',
    OP_SUB = '-',
    OP_MUL = '*',
    OP_DIV = '/',
    OP_MOD = '%',
    OP_AND = '&',
    OP_OR = '|',
    OP_XOR = '^',
    OP_SHL = 'b',
    OP_SHR = 'j',
    OP_NOT = '~',
    OP_LNOT = '!',
    OP_LAND = 'A',
    OP_LOR = 'O',
    OP_LT = '<',
    OP_GT = '>',
    OP_LE = 'k',
    OP_GE = 'n',
    OP_EQ = 'e',
    OP_NE = 'x',
    OP_IF = 'i',
    OP_JUMP = 'g',
    OP_CASE = 'B',
    OP_CASE_RANGE = 'd',
    OP_CAST = 'K',
    OP_CALL = 'c',
    OP_RETURN = 'r',
    OP_SPAWN = 'T',
    OP_FUNCREF = 'F',
};

// The bytes after an opcode that choose one of its forms.
constexpr uint8_t SPAWN_SUBOP = 'b';   // 'T' 'b' spawns; 'T' with any other byte does nothing
constexpr uint8_t STORE_KEYED = 'U';   // 's' 'U': a keyed store
constexpr uint8_t FLAG_ELEMENT = 'I';  // the flag byte of 'U' and 's': an element index is popped
constexpr size_t MAX_STRING_CONSTANT = 65535;

// A var operand: block in bits 7..6 (0 globals, 1 locals), value type in bits 5..0.
constexpr uint8_t VAR_LOCAL = 0x40;
inline int VarBlockBits(uint8_t var) { return var >> 6; }
inline int VarType(uint8_t var) { return var & 0x3F; }

// What follows an instruction's opcode and form bytes.
enum class Operands : uint8_t {
    NONE,
    I8,            // 1 byte, signed
    U8,            // 1 byte, unsigned
    I32,           // 4 bytes, signed
    U32,           // 4 bytes, unsigned
    F64,           // an 8-byte double, low word first
    TYPE,          // a value-type byte
    STRING,        // zero-terminated text of at most MAX_STRING_CONSTANT characters
    VAR,           // var byte, u16 index
    JUMP,          // i16 offset, counted from the offset field itself
    JUMP_FORWARD,  // u16 offset, counted from the offset field itself
    FUNCTION_I16,  // i16 index into the module's function table
    FUNCTION_U16,  // u16 index into the module's function table
    FUNCREF,       // u16 function index, i16 module selector (0 this module, k import k - 1)
};

// The operand bytes of a layout (a string: its shortest, the terminator alone).
constexpr size_t OperandSize(Operands o) {
    switch (o) {
    case Operands::NONE: return 0;
    case Operands::I8:
    case Operands::U8:
    case Operands::TYPE:
    case Operands::STRING: return 1;
    case Operands::JUMP:
    case Operands::JUMP_FORWARD:
    case Operands::FUNCTION_I16:
    case Operands::FUNCTION_U16: return 2;
    case Operands::VAR: return 3;
    case Operands::I32:
    case Operands::U32:
    case Operands::FUNCREF: return 4;
    case Operands::F64: return 8;
    }
    return 0;
}

// A byte between the opcode and the operands that the machine never reads (written as 0).
constexpr int16_t ANY_BYTE = -1;

// One form of an instruction. The forms of an opcode stand together, most specific first: an
// instruction is the first form of its opcode whose form bytes match (ANY_BYTE matches every
// byte), and the last form of each opcode matches every byte.
struct InstructionForm {
    uint8_t opcode;
    const char *mnemonic;  // its name in the assembly text
    uint8_t formBytes;     // bytes after the opcode that choose this form
    std::array<int16_t, 2> form;
    Operands operands;
    uint8_t length;  // the whole instruction; a string adds its characters
};

// clang-format off
inline constexpr InstructionForm INSTRUCTION_FORMS[] = {
    // opcode         mnemonic    form bytes                     operands                len
    {OP_PUSH_INT,     "push.i",   0, {},                         Operands::I32,          5},   // push the int
    {OP_PUSH_FLOAT,   "push.f",   0, {},                         Operands::F64,          9},   // push the float
    {OP_PUSH_CHAR,    "push.c",   0, {},                         Operands::I8,           2},   // push the char
    {OP_PUSH_BYTE,    "push.b",   0, {},                         Operands::I8,           2},   // push the byte as an int, sign-extended
    {OP_CONST,        "const.i",  1, {TYPE_INT},                 Operands::I32,          6},   // push the int constant
    {OP_CONST,        "const.d",  1, {TYPE_DATE},                Operands::U32,          6},   // push the packed date
    {OP_CONST,        "const.f",  1, {TYPE_FLOAT},               Operands::F64,          10},  // push the float constant
    {OP_CONST,        "const.c",  1, {TYPE_CHAR},                Operands::I8,           3},   // push the char constant
    {OP_CONST,        "const.raw", 0, {},                        Operands::TYPE,         2},   // a constant of any other type: a run error
    {OP_STRING,       "str",      0, {},                         Operands::STRING,       2},   // push a heap copy of the text
    {OP_VAR,          "load",     0, {},                         Operands::VAR,          4},   // push the variable (a string copied)
    {OP_VAR_INDEXED,  "loadx",    0, {},                         Operands::VAR,          4},   // pop an element index; push the variable at index + element
    {OP_READ_KEY,     "getkeyx",  1, {FLAG_ELEMENT},             Operands::VAR,          5},   // pop a key, then an element index; push the keyed read
    {OP_READ_KEY,     "getkey",   1, {ANY_BYTE},                 Operands::VAR,          5},   // pop a key; push the string's character or the resource's property
    {OP_STORE,        "setkeyx",  2, {STORE_KEYED, FLAG_ELEMENT}, Operands::VAR,         6},   // pop a key, then an element index; keyed store of the top value
    {OP_STORE,        "setkey",   2, {STORE_KEYED, ANY_BYTE},    Operands::VAR,          6},   // pop a key; store the top value into the string's character or the resource's property
    {OP_STORE,        "storex",   1, {FLAG_ELEMENT},             Operands::VAR,          5},   // pop an element index; store the top value (it stays) at index + element
    {OP_STORE,        "store",    1, {ANY_BYTE},                 Operands::VAR,          5},   // store the top value (it stays) converted to the variable's type
    {OP_INC,          "inc",      0, {},                         Operands::VAR,          4},   // add 1 to an int, float or char variable
    {OP_DEC,          "dec",      0, {},                         Operands::VAR,          4},   // subtract 1 likewise
    {OP_DROP,         "drop",     0, {},                         Operands::NONE,         1},   // drop every value above the frame's stack base
    {OP_ADD,          "add",      0, {},                         Operands::NONE,         1},   // left + right after promotion; strings concatenate
    {OP_SUB,          "sub",      0, {},                         Operands::NONE,         1},   // left - right after promotion
    {OP_MUL,          "mul",      0, {},                         Operands::NONE,         1},   // left * right after the multiply promotion
    {OP_DIV,          "div",      0, {},                         Operands::NONE,         1},   // left / right after the multiply promotion, ints toward zero
    {OP_MOD,          "mod",      0, {},                         Operands::NONE,         1},   // int remainder of left by right, the sign of the left
    {OP_AND,          "and",      0, {},                         Operands::NONE,         1},   // int bitwise and
    {OP_OR,           "or",       0, {},                         Operands::NONE,         1},   // int bitwise or
    {OP_XOR,          "xor",      0, {},                         Operands::NONE,         1},   // int bitwise exclusive or
    {OP_SHL,          "shl",      0, {},                         Operands::NONE,         1},   // int or char left shifted by right (32 or more: 0)
    {OP_SHR,          "shr",      0, {},                         Operands::NONE,         1},   // arithmetic right shift (32 or more: the sign)
    {OP_NOT,          "not",      0, {},                         Operands::NONE,         1},   // bitwise not of the top int or char
    {OP_LNOT,         "lnot",     0, {},                         Operands::NONE,         1},   // the top value becomes 1 when 0, else 0
    {OP_LAND,         "land",     0, {},                         Operands::NONE,         1},   // char: both operands non-zero
    {OP_LOR,          "lor",      0, {},                         Operands::NONE,         1},   // char: either operand non-zero
    {OP_LT,           "lt",       0, {},                         Operands::NONE,         1},   // char: left < right after promotion
    {OP_GT,           "gt",       0, {},                         Operands::NONE,         1},   // char: left > right
    {OP_LE,           "le",       0, {},                         Operands::NONE,         1},   // char: left <= right
    {OP_GE,           "ge",       0, {},                         Operands::NONE,         1},   // char: left >= right
    {OP_EQ,           "eq",       0, {},                         Operands::NONE,         1},   // char: left == right
    {OP_NE,           "ne",       0, {},                         Operands::NONE,         1},   // char: left != right
    {OP_IF,           "jf",       1, {ANY_BYTE},                 Operands::JUMP_FORWARD, 4},   // pop the condition; jump when it is false
    {OP_JUMP,         "jmp",      0, {},                         Operands::JUMP,         3},   // jump
    {OP_CASE,         "case",     0, {},                         Operands::JUMP,         3},   // pop a case value; jump unless it equals the selector below
    {OP_CASE_RANGE,   "range",    0, {},                         Operands::JUMP,         3},   // pop high, then low; jump unless low <= selector <= high
    {OP_CAST,         "cast",     0, {},                         Operands::TYPE,         2},   // convert the top value to the type
    {OP_CALL,         "call",     0, {},                         Operands::FUNCTION_I16, 3},   // call the function of this module
    {OP_RETURN,       "ret",      0, {},                         Operands::NONE,         1},   // return the top value (none for void) converted to the return type
    {OP_SPAWN,        "spawn",    2, {SPAWN_SUBOP, ANY_BYTE},    Operands::FUNCTION_U16, 5},   // run the function in a new context to its end; push the context's id
    {OP_SPAWN,        "tnop",     0, {},                         Operands::U8,           2},   // any other sub-opcode: nothing
    {OP_FUNCREF,      "funcref",  0, {},                         Operands::FUNCREF,      5},   // push the int (module index << 16) + function index
};
// clang-format on

inline constexpr size_t INSTRUCTION_FORM_COUNT = std::size(INSTRUCTION_FORMS);
constexpr int8_t NO_FORM = -1;

// For each byte, the index of its opcode's first form, or NO_FORM for a byte that is no opcode
// (an illegal instruction: a run error when executed).
inline constexpr std::array<int8_t, 256> FIRST_FORM = [] {
    std::array<int8_t, 256> first{};
    first.fill(NO_FORM);
    for (size_t k = INSTRUCTION_FORM_COUNT; k-- > 0;) first[INSTRUCTION_FORMS[k].opcode] = static_cast<int8_t>(k);
    return first;
}();

namespace detail {
constexpr bool FormsAreConsistent() {
    if (INSTRUCTION_FORM_COUNT > 127) return false;
    for (size_t k = 0; k < INSTRUCTION_FORM_COUNT; ++k) {
        const InstructionForm &f = INSTRUCTION_FORMS[k];
        if (f.length != 1 + f.formBytes + OperandSize(f.operands)) return false;
        const bool last = k + 1 == INSTRUCTION_FORM_COUNT || INSTRUCTION_FORMS[k + 1].opcode != f.opcode;
        bool catchAll = true;
        for (int b = 0; b < f.formBytes; ++b) catchAll = catchAll && f.form[b] == ANY_BYTE;
        if (last != catchAll) return false;  // exactly the last form of an opcode takes every byte
        for (size_t j = 0; j < k; ++j) {
            if (std::string_view(INSTRUCTION_FORMS[j].mnemonic) == f.mnemonic) return false;
            // the forms of one opcode stand together
            if (INSTRUCTION_FORMS[j].opcode == f.opcode && INSTRUCTION_FORMS[j + 1].opcode != f.opcode) return false;
        }
    }
    return true;
}
}  // namespace detail
static_assert(detail::FormsAreConsistent(), "INSTRUCTION_FORMS: lengths, form order or mnemonics");

// The index of the form with this mnemonic, or -1.
constexpr int FindFormIndex(std::string_view mnemonic) {
    for (size_t k = 0; k < INSTRUCTION_FORM_COUNT; ++k)
        if (mnemonic == INSTRUCTION_FORMS[k].mnemonic) return static_cast<int>(k);
    return -1;
}

// The form with this mnemonic, or null.
constexpr const InstructionForm *FindForm(std::string_view mnemonic) {
    const int k = FindFormIndex(mnemonic);
    return k < 0 ? nullptr : &INSTRUCTION_FORMS[k];
}

// The bytes after the opcode of the named form, at compile time (for the interpreter's pc).
consteval size_t OperandBytes(std::string_view mnemonic) {
    const int k = FindFormIndex(mnemonic);
    if (k < 0) throw "no instruction of that mnemonic";
    return INSTRUCTION_FORMS[k].length - 1u;
}

// The form bytes of the named form: where its operands start after the opcode.
consteval size_t FormBytes(std::string_view mnemonic) {
    const int k = FindFormIndex(mnemonic);
    if (k < 0) throw "no instruction of that mnemonic";
    return INSTRUCTION_FORMS[k].formBytes;
}

// The bytes after the opcode of an opcode whose every form has one length, at compile time.
consteval size_t OperandBytes(uint8_t opcode) {
    const int8_t first = FIRST_FORM[opcode];
    if (first == NO_FORM) throw "no such opcode";
    for (size_t k = static_cast<size_t>(first); k < INSTRUCTION_FORM_COUNT && INSTRUCTION_FORMS[k].opcode == opcode; ++k)
        if (INSTRUCTION_FORMS[k].length != INSTRUCTION_FORMS[first].length) throw "the forms of that opcode differ in length";
    return INSTRUCTION_FORMS[first].length - 1u;
}

// Whether opcode is one of the instructions the machine executes.
inline bool IsKnownOpcode(uint8_t opcode) { return FIRST_FORM[opcode] != NO_FORM; }

// The form of the instruction at code[pos]: the first form of its opcode whose form bytes
// match those present in size bytes; null for a byte that is no opcode (or pos >= size).
const InstructionForm *DecodeForm(const uint8_t *code, size_t size, size_t pos);

// The length of the instruction at code[pos] with its operands (1 for a byte that is no
// opcode), or 0 when its operands do not fit in size bytes (an unterminated or overlong string
// constant included).
size_t InstructionLength(const uint8_t *code, size_t size, size_t pos);

// For a jump instruction at pos whose length InstructionLength has checked: true and the
// target offset; false for every other instruction.
bool JumpTarget(const uint8_t *code, size_t size, size_t pos, long &target);

// Whether code decodes as a sequence of whole instructions from offset 0 to its end, with every
// jump landing on the start of one of them.
bool VerifyPCode(const uint8_t *code, size_t size);

// Operand loads, on bytes the verifier has checked: the engine's little-endian loads.
inline uint16_t ReadU16(const uint8_t *p) { return engine::LoadLE16(p); }
inline int16_t ReadI16(const uint8_t *p) { return static_cast<int16_t>(engine::LoadLE16(p)); }
inline uint32_t ReadU32(const uint8_t *p) { return engine::LoadLE32(p); }

}  // namespace script
