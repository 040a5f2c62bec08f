#include "script/fusedcode.h"

namespace script {

namespace {

// The instructions of the code in order, each with its opcode and operands at hand.
class Sequence {
public:
    Sequence(const uint8_t *code, size_t size, const VarCounts &locals) : code_(code), size_(size), locals_(locals) {
        for (size_t pos = 0; pos < size;) {
            starts_.push_back(pos);
            const size_t n = InstructionLength(code, size, pos);
            pos += n ? n : size;  // verified code never has a 0; stop at once if it did
        }
    }

    size_t Count() const { return starts_.size(); }
    size_t Start(size_t k) const { return starts_[k]; }

    // Whether instruction k exists and is the form of that mnemonic.
    bool Is(size_t k, const char *mnemonic) const {
        return k < starts_.size() && DecodeForm(code_, size_, starts_[k]) == FindForm(mnemonic);
    }
    // 'load' of a local of that type inside the block.
    bool LoadsLocal(size_t k, uint8_t type) const { return Is(k, "load") && LocalInBlock(starts_[k] + 1, type, false); }
    // A plain 'store' into a local of that type inside the block, then 'drop'.
    bool StoresLocalAndDrops(size_t k, uint8_t type) const {
        return Is(k, "store") && LocalInBlock(starts_[k] + 1 + FormBytes("store"), type, false) && Is(k + 1, "drop");
    }
    // 'inc' of an int local inside the block (its index read signed, as the increment does).
    bool IncrementsIntLocal(size_t k) const { return Is(k, "inc") && LocalInBlock(starts_[k] + 1, TYPE_INT, true); }
    // The index of instruction k's opcode in ops, or -1.
    template <size_t N>
    int OneOf(size_t k, const uint8_t (&ops)[N]) const {
        if (k >= starts_.size()) return -1;
        for (size_t j = 0; j < N; ++j)
            if (code_[starts_[k]] == ops[j]) return static_cast<int>(j);
        return -1;
    }

private:
    bool LocalInBlock(size_t var, uint8_t type, bool signedIndex) const {
        if (code_[var] != (VAR_LOCAL | type)) return false;
        const int32_t index = signedIndex ? ReadI16(code_ + var + 1) : ReadU16(code_ + var + 1);
        const VarSlot slot = VarSlotOf(type);
        return index >= 0 && index < locals_[slot];
    }

    const uint8_t *code_;
    size_t size_;
    const VarCounts &locals_;
    std::vector<size_t> starts_;
};

constexpr uint8_t COMPARES[] = {OP_LT, OP_GT, OP_LE, OP_GE, OP_EQ, OP_NE};
constexpr uint8_t ARITHMETIC[] = {OP_ADD, OP_SUB, OP_MUL};

// The fused opcode of the longest sequence that starts at instruction k, or 0 for none.
int FusedAt(const Sequence &s, size_t k) {
    if (s.LoadsLocal(k, TYPE_INT)) {
        const bool local = s.LoadsLocal(k + 1, TYPE_INT);
        const bool constant = s.Is(k + 1, "push.i");
        if (!local && !constant) return 0;
        if (const int c = s.OneOf(k + 2, COMPARES); c >= 0 && s.Is(k + 3, "jf"))
            return (local ? FUSED_LT_LOCALS_JF : FUSED_LT_CONST_JF) + c;
        if (const int a = s.OneOf(k + 2, ARITHMETIC); a >= 0) {
            if (s.StoresLocalAndDrops(k + 3, TYPE_INT)) return (local ? FUSED_ADD_LOCALS_STORE : FUSED_ADD_CONST_STORE) + a;
            return (local ? FUSED_ADD_LOCALS : FUSED_ADD_CONST) + a;
        }
        return 0;
    }
    if (s.LoadsLocal(k, TYPE_FLOAT) && s.Is(k + 1, "push.f")) {
        if (const int a = s.OneOf(k + 2, ARITHMETIC); a >= 0) return FUSED_ADD_FLOAT_CONST + a;
        return 0;
    }
    if (s.Is(k, "push.f")) {
        if (const int a = s.OneOf(k + 1, ARITHMETIC); a >= 0) {
            if (s.StoresLocalAndDrops(k + 2, TYPE_FLOAT)) return FUSED_ADD_TOP_FLOAT_STORE + a;
            return FUSED_ADD_TOP_FLOAT + a;
        }
        return 0;
    }
    if (s.Is(k, "push.i")) {
        if (const int a = s.OneOf(k + 1, ARITHMETIC); a >= 0) return FUSED_ADD_TOP_INT + a;
        return 0;
    }
    if (s.IncrementsIntLocal(k) && s.Is(k + 1, "jmp")) return FUSED_INC_JUMP;
    return 0;
}

}  // namespace

std::vector<uint8_t> FuseSequences(const uint8_t *code, size_t size, const VarCounts &locals) {
    std::vector<uint8_t> out(code, code + size);
    out.push_back(0);
    const Sequence s(code, size, locals);
    for (size_t k = 0; k < s.Count(); ++k) {
        const size_t pos = s.Start(k);
        if (!IsKnownOpcode(code[pos])) {
            out[pos] = 0;
        } else if (const int fused = FusedAt(s, k)) {
            out[pos] = static_cast<uint8_t>(fused);
        }
    }
    return out;
}

}  // namespace script
