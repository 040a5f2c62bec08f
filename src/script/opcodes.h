#pragma once
// The p-code instruction set: one-byte opcodes, most of them printable, each followed by its
// operands (little-endian, unaligned). Shared by the machine's verifier and interpreter and by
// the assembler and disassembler.

#include <cstddef>
#include <cstdint>

namespace script {

enum Opcode : uint8_t {
    OP_CONST = 'C',         // type byte, then 4 (int, date), 8 (float) or 1 (char) bytes
    OP_STRING = 'S',        // zero-terminated string
    OP_PUSH_INT = 0xC0,     // i32
    OP_PUSH_FLOAT = 0xC1,   // double
    OP_PUSH_CHAR = 0xC4,    // 1 byte
    OP_PUSH_BYTE = 0xC8,    // i8, pushed as an int
    OP_VAR = 'V',           // var
    OP_VAR_INDEXED = 'I',   // var; pops an element index
    OP_READ_KEY = 'U',      // flag byte, var; pops a key (and an element index with flag 'I')
    OP_STORE = 's',         // optional 'U', flag byte, var
    OP_INC = '}',           // var
    OP_DEC = '{',           // var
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
    OP_IF = 'i',            // one byte not read, u16 forward offset
    OP_JUMP = 'g',          // i16 offset
    OP_CASE = 'B',          // i16 offset
    OP_CASE_RANGE = 'd',    // i16 offset
    OP_CAST = 'K',          // type byte
    OP_CALL = 'c',          // i16 function index
    OP_RETURN = 'r',
    OP_SPAWN = 'T',         // sub-opcode; 'b': one byte not read, u16 function index
    OP_FUNCREF = 'F',       // u16 function index, i16 module selector
};

constexpr uint8_t SPAWN_SUBOP = 'b';
constexpr uint8_t STORE_KEYED = 'U';
constexpr uint8_t FLAG_ELEMENT = 'I';
constexpr size_t MAX_STRING_CONSTANT = 65535;

// A var operand: block in bits 7..6 (0 globals, 1 locals), value type in bits 5..0.
constexpr uint8_t VAR_LOCAL = 0x40;
inline int VarBlockBits(uint8_t var) { return var >> 6; }
inline int VarType(uint8_t var) { return var & 0x3F; }

// Whether opcode is one of the instructions the machine executes.
bool IsKnownOpcode(uint8_t opcode);

// The length of the instruction at code[pos] with its operands, or 0 when its operands do not
// fit in size bytes (an unterminated or overlong string constant included).
size_t InstructionLength(const uint8_t *code, size_t size, size_t pos);

// For a jump instruction at pos (lengths already checked): true and the target offset.
bool JumpTarget(const uint8_t *code, size_t pos, long &target);

// Whether code decodes as a sequence of whole instructions from offset 0 to its end, with every
// jump landing on the start of one of them.
bool VerifyPCode(const uint8_t *code, size_t size);

inline uint16_t ReadU16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int16_t ReadI16(const uint8_t *p) { return static_cast<int16_t>(ReadU16(p)); }
inline uint32_t ReadU32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace script
