#pragma once
// The code the interpreter runs: a function's verified p-code with the opcode byte of each of
// its most common instruction sequences replaced by one of the machine's own opcodes, which
// runs the whole sequence in one step. Only that first byte changes: the operands stay where
// they are (the fused step reads them there), and a jump into the middle of a sequence runs
// the rest of it instruction by instruction. The compiled file never holds these opcodes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/opcodes.h"
#include "script/varblock.h"

namespace script {

// In the names: LOCALS two int locals, CONST an int local and a 'push.i' constant,
// FLOAT_CONST a float local and a 'push.f' constant, TOP_* the value on the stack and a
// constant; JF a following 'jf', STORE a following plain 'store' into a local of the result's
// type and 'drop'. Every local named is checked against the function's block when the code is
// made, so the fused steps index it without a check.
enum FusedOpcode : uint8_t {
    // 'load' int, 'load' int or 'push.i', compare, 'jf'
    FUSED_LT_LOCALS_JF = 0x80, FUSED_GT_LOCALS_JF, FUSED_LE_LOCALS_JF, FUSED_GE_LOCALS_JF,
    FUSED_EQ_LOCALS_JF, FUSED_NE_LOCALS_JF,
    FUSED_LT_CONST_JF, FUSED_GT_CONST_JF, FUSED_LE_CONST_JF, FUSED_GE_CONST_JF, FUSED_EQ_CONST_JF,
    FUSED_NE_CONST_JF,
    // 'load' int, 'load' int or 'push.i', arithmetic, 'store' int, 'drop'
    FUSED_ADD_LOCALS_STORE, FUSED_SUB_LOCALS_STORE, FUSED_MUL_LOCALS_STORE,
    FUSED_ADD_CONST_STORE, FUSED_SUB_CONST_STORE, FUSED_MUL_CONST_STORE,
    // the same without the store: the result is pushed
    FUSED_ADD_LOCALS, FUSED_SUB_LOCALS, FUSED_MUL_LOCALS,
    FUSED_ADD_CONST, FUSED_SUB_CONST, FUSED_MUL_CONST,
    // 'load' float, 'push.f', arithmetic: the result is pushed
    FUSED_ADD_FLOAT_CONST, FUSED_SUB_FLOAT_CONST, FUSED_MUL_FLOAT_CONST,
    // 'push.f', arithmetic on the float below it, 'store' float, 'drop'
    FUSED_ADD_TOP_FLOAT_STORE, FUSED_SUB_TOP_FLOAT_STORE, FUSED_MUL_TOP_FLOAT_STORE,
    // 'push.f' or 'push.i', arithmetic on the value below it of the same type
    FUSED_ADD_TOP_FLOAT, FUSED_SUB_TOP_FLOAT, FUSED_MUL_TOP_FLOAT,
    FUSED_ADD_TOP_INT, FUSED_SUB_TOP_INT, FUSED_MUL_TOP_INT,
    // 'inc' int, 'jmp'
    FUSED_INC_JUMP,
    FUSED_END,
};

namespace detail {
constexpr bool FusedOpcodesAreFree() {
    for (int op = FUSED_LT_LOCALS_JF; op < FUSED_END; ++op)
        if (FIRST_FORM[op] != NO_FORM) return false;
    return FUSED_END <= 0x100;
}
}  // namespace detail
static_assert(detail::FusedOpcodesAreFree(), "the fused opcodes must be bytes that are no instruction");

// The lengths of the instructions the sequences are made of.
inline constexpr size_t LEN_LOAD = OperandBytes(OP_VAR) + 1;
inline constexpr size_t LEN_PUSH_INT = OperandBytes(OP_PUSH_INT) + 1;
inline constexpr size_t LEN_PUSH_FLOAT = OperandBytes(OP_PUSH_FLOAT) + 1;
inline constexpr size_t LEN_OPERATOR = OperandBytes(OP_ADD) + 1;
inline constexpr size_t LEN_IF = OperandBytes(OP_IF) + 1;
inline constexpr size_t LEN_STORE = OperandBytes("store") + 1;
inline constexpr size_t LEN_DROP = OperandBytes(OP_DROP) + 1;
inline constexpr size_t LEN_INC = OperandBytes(OP_INC) + 1;

// The code to run for p-code that VerifyPCode accepted (size bytes, then the closing
// illegal-instruction byte) of a function with these locals: a copy of size + 1 bytes with the
// fused opcodes written in, and every byte that is no opcode where an instruction starts made 0
// (so none of them can stand for a fused opcode).
std::vector<uint8_t> FuseSequences(const uint8_t *code, size_t size, const VarCounts &locals);

}  // namespace script
