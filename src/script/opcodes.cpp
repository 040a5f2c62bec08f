#include "script/opcodes.h"

#include <cstring>
#include <vector>

#include "script/scriptvalue.h"

namespace script {

bool IsKnownOpcode(uint8_t op) {
    static const char known[] = "CSVIUs}{z+-*/%&|^bj~!AO<>knexigBdKcrTF";
    if (op == OP_PUSH_INT || op == OP_PUSH_FLOAT || op == OP_PUSH_CHAR || op == OP_PUSH_BYTE) return true;
    return op != 0 && std::memchr(known, op, sizeof known - 1) != nullptr;
}

size_t InstructionLength(const uint8_t *code, size_t size, size_t pos) {
    if (pos >= size) return 0;
    const size_t left = size - pos;
    size_t n = 1;
    switch (code[pos]) {
    case OP_CONST:
        if (left < 2) return 0;
        switch (code[pos + 1]) {
        case TYPE_INT:
        case TYPE_DATE: n = 6; break;
        case TYPE_FLOAT: n = 10; break;
        case TYPE_CHAR: n = 3; break;
        default: n = 2; break;  // a run error when executed
        }
        break;
    case OP_STRING: {
        const void *end = std::memchr(code + pos + 1, 0, left - 1);
        if (!end) return 0;
        const size_t length = static_cast<size_t>(static_cast<const uint8_t *>(end) - (code + pos + 1));
        if (length > MAX_STRING_CONSTANT) return 0;
        n = length + 2;
        break;
    }
    case OP_PUSH_INT: n = 5; break;
    case OP_PUSH_FLOAT: n = 9; break;
    case OP_PUSH_CHAR:
    case OP_PUSH_BYTE:
    case OP_CAST: n = 2; break;
    case OP_VAR:
    case OP_VAR_INDEXED:
    case OP_INC:
    case OP_DEC:
    case OP_IF: n = 4; break;
    case OP_READ_KEY: n = 5; break;
    case OP_STORE:
        if (left < 2) return 0;
        n = code[pos + 1] == STORE_KEYED ? 6 : 5;
        break;
    case OP_JUMP:
    case OP_CASE:
    case OP_CASE_RANGE:
    case OP_CALL: n = 3; break;
    case OP_SPAWN:
        if (left < 2) return 0;
        n = code[pos + 1] == SPAWN_SUBOP ? 5 : 2;
        break;
    case OP_FUNCREF: n = 5; break;
    default: n = 1; break;  // operators, return, and illegal opcodes (a run error when executed)
    }
    return n <= left ? n : 0;
}

bool JumpTarget(const uint8_t *code, size_t pos, long &target) {
    switch (code[pos]) {
    case OP_IF: target = static_cast<long>(pos + 2) + ReadU16(code + pos + 2); return true;
    case OP_JUMP:
    case OP_CASE:
    case OP_CASE_RANGE: target = static_cast<long>(pos + 1) + ReadI16(code + pos + 1); return true;
    default: return false;
    }
}

bool VerifyPCode(const uint8_t *code, size_t size) {
    std::vector<bool> starts(size, false);
    for (size_t pos = 0; pos < size;) {
        const size_t n = InstructionLength(code, size, pos);
        if (n == 0) return false;
        starts[pos] = true;
        pos += n;
    }
    for (size_t pos = 0; pos < size; pos += InstructionLength(code, size, pos)) {
        long target;
        if (JumpTarget(code, pos, target) && (target < 0 || target >= static_cast<long>(size) || !starts[target]))
            return false;
    }
    return true;
}

}  // namespace script
