/*
 * Decodes p-code against the table of instruction forms and checks a whole block of it. DecodeForm
 * picks the form, InstructionLength adds the operand bounds and the string text, and JumpTarget
 * resolves a jump's offset. VerifyPCode joins them, lengths first and jumps second, because
 * JumpTarget reads its operand without a bounds check.
 */
#include "script/opcodes.h"

#include <cstring>
#include <vector>

namespace script {

namespace {

bool FormMatches(const InstructionForm &f, const uint8_t *code, size_t size, size_t pos) {
    for (size_t b = 0; b < f.formBytes; ++b) {
        // ANY_BYTE passes even when its byte lies past the end, so a match does not prove that the
        // instruction fits; InstructionLength checks that.
        if (f.form[b] == ANY_BYTE) continue;
        if (pos + 1 + b >= size || code[pos + 1 + b] != f.form[b]) return false;
    }
    return true;
}

}  // namespace

const InstructionForm *DecodeForm(const uint8_t *code, size_t size, size_t pos) {
    if (pos >= size) return nullptr;
    const uint8_t op = code[pos];
    const int8_t first = FIRST_FORM[op];
    if (first == NO_FORM) return nullptr;
    for (size_t k = static_cast<size_t>(first); INSTRUCTION_FORMS[k].opcode == op; ++k)
        if (FormMatches(INSTRUCTION_FORMS[k], code, size, pos)) return &INSTRUCTION_FORMS[k];
    return nullptr;  // not reached: the last form of an opcode matches every byte
}

size_t InstructionLength(const uint8_t *code, size_t size, size_t pos) {
    if (pos >= size) return 0;
    const size_t left = size - pos;
    const InstructionForm *f = DecodeForm(code, size, pos);
    if (!f) return 1;  // an illegal opcode: a run error when executed
    size_t n = f->length;
    if (f->operands == Operands::STRING) {
        const size_t text = pos + 1 + f->formBytes;
        const void *end = std::memchr(code + text, 0, size - text);
        if (!end) return 0;
        const size_t length = static_cast<size_t>(static_cast<const uint8_t *>(end) - (code + text));
        if (length > MAX_STRING_CONSTANT) return 0;
        // The form's length already counts the terminator: 'S' 'A' 'B' 0 gives 2 + 2 = 4.
        n += length;
    }
    return n <= left ? n : 0;
}

bool JumpTarget(const uint8_t *code, size_t size, size_t pos, long &target) {
    const InstructionForm *f = DecodeForm(code, size, pos);
    if (!f || (f->operands != Operands::JUMP && f->operands != Operands::JUMP_FORWARD)) return false;
    const size_t field = pos + 1 + f->formBytes;
    // For a jmp at 10 the field is at 11, so an offset of -11 gives target 0.
    target = static_cast<long>(field) + (f->operands == Operands::JUMP ? ReadI16(code + field) : ReadU16(code + field));
    return true;
}

bool VerifyPCode(const uint8_t *code, size_t size) {
    std::vector<bool> starts(size, false);
    for (size_t pos = 0; pos < size;) {
        const size_t n = InstructionLength(code, size, pos);
        if (n == 0) return false;
        starts[pos] = true;
        pos += n;
    }
    // A forward jump can be judged only once the later starts are marked, hence a second pass. The
    // first pass ruled out length 0, so this loop always advances.
    for (size_t pos = 0; pos < size; pos += InstructionLength(code, size, pos)) {
        long target;
        if (JumpTarget(code, size, pos, target) && (target < 0 || target >= static_cast<long>(size) || !starts[target]))
            return false;
    }
    return true;
}

}  // namespace script
