#include "script/opcodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace script;

namespace {

// The shortest bytes of a form: its opcode, its form bytes (a byte the machine never reads as
// fill), operand bytes of a value that chooses no form (a string: the terminator alone).
std::vector<uint8_t> Bytes(const InstructionForm &f, uint8_t fill) {
    std::vector<uint8_t> code = {f.opcode};
    for (size_t b = 0; b < f.formBytes; ++b) code.push_back(f.form[b] == ANY_BYTE ? fill : static_cast<uint8_t>(f.form[b]));
    code.resize(f.length, f.operands == Operands::STRING ? 0 : 0x20);
    return code;
}

}  // namespace

// The bytes a form never reads may hold anything that does not choose an earlier form ('U' after
// 's' makes a keyed store).
TEST(Opcodes, EveryFormDecodesFromItsOwnBytes) {
    for (const InstructionForm &f : INSTRUCTION_FORMS) {
        for (uint8_t fill : {uint8_t{0}, uint8_t{0x20}, uint8_t{0xFF}}) {
            const std::vector<uint8_t> code = Bytes(f, fill);
            EXPECT_EQ(DecodeForm(code.data(), code.size(), 0), &f) << f.mnemonic << " fill " << int(fill);
            EXPECT_EQ(InstructionLength(code.data(), code.size(), 0), f.length) << f.mnemonic;
            // One byte short: the operands do not fit.
            EXPECT_EQ(InstructionLength(code.data(), code.size() - 1, 0), 0u) << f.mnemonic;
            EXPECT_TRUE(VerifyPCode(code.data(), code.size()) || f.operands == Operands::JUMP ||
                        f.operands == Operands::JUMP_FORWARD)
                << f.mnemonic;
        }
    }
}

TEST(Opcodes, TheKnownOpcodesAndTheIllegalBytes) {
    const std::string known = "CSVIUs}{z+-*/%&|^bj~!AO<>knexigBdKcrTF\xC0\xC1\xC4\xC8";
    int count = 0;
    for (int b = 0; b < 256; ++b) {
        const uint8_t byte = static_cast<uint8_t>(b);
        const bool listed = b != 0 && known.find(static_cast<char>(b)) != std::string::npos;
        EXPECT_EQ(IsKnownOpcode(byte), listed) << b;
        count += listed;
        if (!listed) {
            // An illegal byte is one byte long (a run error when it runs) and no form.
            EXPECT_EQ(DecodeForm(&byte, 1, 0), nullptr) << b;
            EXPECT_EQ(InstructionLength(&byte, 1, 0), 1u) << b;
        }
    }
    EXPECT_EQ(count, 42);
}

TEST(Opcodes, FormBytesChooseTheForm) {
    struct Case {
        std::vector<uint8_t> code;
        const char *mnemonic;
    } cases[] = {
        {{OP_CONST, TYPE_INT, 1, 2, 3, 4}, "const.i"},
        {{OP_CONST, TYPE_DATE, 1, 2, 3, 4}, "const.d"},
        {{OP_CONST, TYPE_FLOAT, 0, 0, 0, 0, 0, 0, 0, 0}, "const.f"},
        {{OP_CONST, TYPE_CHAR, 7}, "const.c"},
        {{OP_CONST, TYPE_STRING}, "const.raw"},
        {{OP_READ_KEY, 'I', 0x40, 0, 0}, "getkeyx"},
        {{OP_READ_KEY, 'U', 0x40, 0, 0}, "getkey"},
        {{OP_STORE, 'U', 'I', 0x40, 0, 0}, "setkeyx"},
        {{OP_STORE, 'U', 'U', 0x40, 0, 0}, "setkey"},
        {{OP_STORE, 'I', 0x40, 0, 0}, "storex"},
        {{OP_STORE, 'x', 0x40, 0, 0}, "store"},
        {{OP_SPAWN, 'b', 'b', 0, 0}, "spawn"},
        {{OP_SPAWN, 'a'}, "tnop"},
        {{OP_IF, 'I', 0, 0}, "jf"},
    };
    for (const Case &c : cases) {
        const InstructionForm *f = DecodeForm(c.code.data(), c.code.size(), 0);
        ASSERT_NE(f, nullptr) << c.mnemonic;
        EXPECT_STREQ(f->mnemonic, c.mnemonic);
        EXPECT_EQ(InstructionLength(c.code.data(), c.code.size(), 0), c.code.size()) << c.mnemonic;
    }
    // A form byte beyond the code: the opcode's catch-all form, whose length then does not fit.
    const uint8_t store = OP_STORE;
    EXPECT_STREQ(DecodeForm(&store, 1, 0)->mnemonic, "store");
    EXPECT_EQ(InstructionLength(&store, 1, 0), 0u);
}

TEST(Opcodes, StringConstantsEndAtTheirTerminatorWithinTheLimit) {
    const uint8_t text[] = {OP_STRING, 'a', 'b', 0, OP_RETURN};
    EXPECT_EQ(InstructionLength(text, sizeof text, 0), 4u);
    EXPECT_EQ(InstructionLength(text, 3, 0), 0u);  // unterminated
    std::vector<uint8_t> longest(1 + MAX_STRING_CONSTANT + 1, 'x');
    longest[0] = OP_STRING;
    longest.back() = 0;
    EXPECT_EQ(InstructionLength(longest.data(), longest.size(), 0), longest.size());
    longest.insert(longest.begin() + 1, 'x');
    EXPECT_EQ(InstructionLength(longest.data(), longest.size(), 0), 0u);  // one character too many
}

TEST(Opcodes, JumpsCountFromTheirOffsetField) {
    // 0: jf +4 (from 2) -> 6; 4: jmp -4 (from 5) -> 1 is inside the jf; 7: ret.
    const uint8_t code[] = {OP_IF, 0, 4, 0, OP_JUMP, 0xFC, 0xFF, OP_RETURN};
    long target = -1;
    EXPECT_TRUE(JumpTarget(code, sizeof code, 0, target));
    EXPECT_EQ(target, 6);
    EXPECT_TRUE(JumpTarget(code, sizeof code, 4, target));
    EXPECT_EQ(target, 1);
    EXPECT_FALSE(JumpTarget(code, sizeof code, 7, target));
    EXPECT_FALSE(VerifyPCode(code, sizeof code));  // 6 and 1 start no instruction
    // jf +5 -> 7 (ret), jmp -5 -> 0 (jf).
    const uint8_t good[] = {OP_IF, 0, 5, 0, OP_JUMP, 0xFB, 0xFF, OP_RETURN};
    EXPECT_TRUE(VerifyPCode(good, sizeof good));
}
