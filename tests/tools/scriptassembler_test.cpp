/*
 * Drives the script assembler and disassembler from text to bytes and back, then loads the result
 * into a real VMachine. Successful sources go through Assemble, whose bytes are disassembled,
 * handed to the loader or read at fixed offsets. Failing sources go straight to
 * tools::AssembleScript and are compared with the exact error text, line number included, so
 * rewording a message means changing the tables here too. The anonymous namespace holds the file
 * reader, the wrappers and a two-entry native table that the loading test compares by address.
 */
#include "lib/scriptassembler.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "script/opcodes.h"
#include "script/scriptstack.h"
#include "script/vmachine.h"

using namespace script;

namespace {

// Reads a whole file from the script fixtures folder. A file that can't be opened gives an empty
// string, not an error.
std::string Fixture(const std::string &name) {
    std::ifstream in(std::string(MORVANE_FIXTURES_DIR) + "/script/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fails the test on an assembly error but still returns whatever bytes there are: the fatal ASSERT
// macros need a void function, so this uses EXPECT and the caller carries on.
std::vector<uint8_t> Assemble(const std::string &text, bool apiCheck = false) {
    tools::AssemblerOptions options;
    // Default options compare native declarations with the game's API. Null natives leave that
    // out, so a fixture can declare the natives of TEST_API.
    if (!apiCheck) options.natives = nullptr;
    const tools::AssembledScript r = tools::AssembleScript(text, options);
    EXPECT_TRUE(r.ok) << r.error;
    return r.bytes;
}

std::string Disassemble(const std::vector<uint8_t> &bytes) {
    std::string text, error;
    EXPECT_TRUE(tools::DisassembleScript(bytes, text, error)) << error;
    return text;
}

// Removes a native's arguments and does nothing else. With 5 entries on the stack and an arity of
// 2, the stack drops to 3.
void PopArgs(ScriptStack &stack, const ApiEntry &entry) { stack.DropTo(stack.count - entry.arity); }

// The row with the null name ends the table and has to stay last. The order of the rows matters as
// well, since the loading test expects function 0 at row 0 and function 1 at row 1.
const ApiEntry TEST_API[] = {
    {"Log", PopArgs, 1},
    {"Peek", PopArgs, 2},
    {nullptr, nullptr, 0},
};

}  // namespace

TEST(ScriptAssembler, RoundTripOfEveryInstruction) {
    const std::vector<uint8_t> bytes = Assemble(Fixture("every_instruction.nasm"));
    const std::string text = Disassemble(bytes);
    // The disassembly assembles to the very same file, and prints back the same text.
    const std::vector<uint8_t> again = Assemble(text);
    // Equal bytes show that the listing loses nothing the file holds, and equal text shows that
    // the listing is stable.
    EXPECT_EQ(again, bytes);
    EXPECT_EQ(Disassemble(again), text);
    // Every opcode the machine knows appears in the listing.
    for (const char *mnemonic : {"push.i", "push.b", "push.c", "push.f", "const.i", "const.d", "const.f", "const.c",
                                 "const.raw", "str", "drop", "load", "loadx", "getkey", "getkeyx", "store",
                                 "storex", "setkey", "setkeyx", "inc", "dec", "add", "sub", "mul", "div", "mod",
                                 "and", "or", "xor", "shl", "shr", "not", "lnot", "land", "lor", "lt", "gt", "le",
                                 "ge", "eq", "ne", "cast", "jf", "jmp", "case", "range", "call", "spawn", "tnop",
                                 "funcref", "illegal", "ret"})
        EXPECT_NE(text.find(std::string("    ") + mnemonic), std::string::npos) << mnemonic;
}

TEST(ScriptAssembler, LoadsThroughTheGameLoader) {
    // The keys are the names the loader is asked for: every.nbc is loaded by name and brings in
    // helper.nbc as its import. The map is declared before the machine, so it outlives the
    // callback that refers to it.
    std::map<std::string, std::vector<uint8_t>> files = {
        {"every.nbc", Assemble(Fixture("every_instruction.nasm"))},
        {"helper.nbc", Assemble(Fixture("helper.nasm"))},
    };
    VMachine vm;
    vm.SetFileLoader([&](const std::string &name, std::vector<uint8_t> &out) {
        auto it = files.find(name);
        if (it == files.end()) return false;
        out = it->second;
        return true;
    });
    // Registered before the load, because the loaded functions are expected to point at these very
    // table rows.
    vm.RegisterApi(TEST_API);
    CModule *main = vm.LoadModule("every.nbc");
    // Loading one module gives two, the import being loaded along with it. The importer takes
    // index 0 and the helper index 1.
    ASSERT_EQ(vm.Modules().size(), 2u);
    EXPECT_EQ(main->index, 0);
    EXPECT_EQ(main->name, "EveryInstr");
    ASSERT_EQ(main->imports.size(), 1u);
    EXPECT_EQ(main->imports[0]->name, "helper.nbc");
    EXPECT_EQ(main->imports[0]->index, 1);
    // Globals are counted per type slot, so each number is how many variables of that type the
    // module has.
    EXPECT_EQ(main->globals[SLOT_INT], 1);
    EXPECT_EQ(main->globals[SLOT_FLOAT], 2);
    EXPECT_EQ(main->globals[SLOT_STRING], 3);
    EXPECT_EQ(main->globals[SLOT_DATE], 1);
    EXPECT_EQ(main->globals[SLOT_CHAR], 1);
    EXPECT_EQ(main->globals[SLOT_BINARY], 1);
    EXPECT_EQ(main->globals[SLOT_RESOURCE], 1);
    ASSERT_EQ(main->functions.size(), 4u);
    EXPECT_EQ(main->FindFunction("Log"), 0);
    EXPECT_EQ(main->functions[0].api, &TEST_API[0]);
    EXPECT_EQ(main->functions[1].api, &TEST_API[1]);
    EXPECT_EQ(main->functions[1].returnType, TYPE_ANY);
    const FunctionDef &helper = main->functions[main->FindFunction("Helper")];
    EXPECT_EQ(helper.paramCount, 3);
    EXPECT_EQ(helper.paramTypes, (std::vector<uint8_t>{TYPE_INT, TYPE_STRING, TYPE_INT}));
    // The two ints and one string match the parameter types int, string, int, so these slots
    // already account for the parameters.
    EXPECT_EQ(helper.locals[SLOT_INT], 2);
    EXPECT_EQ(helper.locals[SLOT_STRING], 1);
    EXPECT_EQ(helper.locals[SLOT_FLOAT], 2);
    EXPECT_EQ(helper.returnType, TYPE_VOID);
    // The p-code is kept as written, with one closing illegal byte.
    EXPECT_EQ(helper.CodeSize(), 4u * 4 + 1);
    EXPECT_EQ(helper.code.back(), 0);
    EXPECT_EQ(helper.code[0], OP_VAR);
    // The operand byte joins the variable's scope and its type with a bitwise or.
    EXPECT_EQ(helper.code[1], VAR_LOCAL | TYPE_INT);
    vm.DropFileCache();
}

TEST(ScriptAssembler, ChecksNativesAgainstTheGameApi) {
    tools::AssemblerOptions game;
    // Two declarations that agree with the API. They show that the refusals below come from the
    // mismatch and not from the check itself.
    EXPECT_TRUE(tools::AssembleScript("native int Rand()\nnative void SetProperty(resource, string, any)\n", game).ok);
    struct Case {
        const char *text;
        const char *error;
    } cases[] = {
        {"native int Rand(int)", "line 1: native Rand does not match its API signature"},
        {"native float Rand()", "line 1: native Rand does not match its API signature"},
        {"\nnative void Nope()", "line 2: no native named Nope in the API"},
    };
    for (const Case &c : cases) {
        const tools::AssembledScript r = tools::AssembleScript(c.text, game);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
    }
    // Pins the size of the API table, so adding or removing a signature means changing this
    // number.
    EXPECT_EQ(world::ApiSignatures().size(), 64u);
}

TEST(ScriptAssembler, ReportsErrorsWithTheirLine) {
    struct Case {
        const char *text;
        const char *error;
    } cases[] = {
        {"function int F()\n  push.i 1\n", "line 3: function F has no 'end'"},
        {"function int F()\n  frob\nend", "line 2: unknown instruction 'frob'"},
        {"function int F()\n  jmp nowhere\nend", "line 2: unknown label 'nowhere'"},
        {"function int F()\nback:\n  push.i 1\n  jf back\nend", "line 4: jf jumps forward only"},
        {"function int F()\n  load x\nend", "line 2: unknown variable 'x'"},
        {"function int F()\n  call G\nend", "line 2: unknown function 'G'"},
        {"module \"123456789012345678901234\"", "line 1: module name longer than 23 characters"},
        {"function int F()\n  str \"a\\0b\"\nend", "line 2: a string constant holds no zero byte"},
        {"function int F()\n  illegal 0x2B\nend", "line 2: illegal takes a byte that is no instruction"},
        {"function int F(void v)\nend", "line 1: a parameter of type void has no variable"},
    };
    for (const Case &c : cases) {
        const tools::AssembledScript r = tools::AssembleScript(c.text, tools::AssemblerOptions{nullptr});
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.error, c.error);
    }
}

// Checks fixed byte offsets in a file with one import, one global array and one function. The
// offsets after the import hold for this source only, since they depend on how many entries come
// before them.
TEST(ScriptAssembler, WritesTheFileLayout) {
    const std::vector<uint8_t> bytes = Assemble("module \"M\"\nimport \"a.nbc\"\nglobal int g[2]\n"
                                                "function void F()\n  ret\nend\n");
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "NuBC");
    EXPECT_EQ(bytes[6], 0x04);
    EXPECT_EQ(bytes[7], 0x02);
    // The name field runs from byte 12 to 35. Its 24 bytes hold the longest allowed name, 23
    // characters, and a closing zero.
    EXPECT_EQ(bytes[12], 'M');
    EXPECT_EQ(ReadU16(bytes.data() + 36), 1);  // import count
    EXPECT_EQ(ReadU16(bytes.data() + 38), 1);  // its ordinal
    // Read as a C string, so it stops at the zero byte. The import's name field takes bytes 40 to
    // 59.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes.data() + 40)), "a.nbc");
    EXPECT_EQ(ReadU16(bytes.data() + 60), 0);  // ipc
    EXPECT_EQ(ReadU16(bytes.data() + 62), 0);  // rpc
    // A global entry is a type byte and a 16-bit count, so g[2] is stored as int and 2. The 0xFF
    // after it closes the list.
    EXPECT_EQ(bytes[64], TYPE_INT);
    EXPECT_EQ(ReadU16(bytes.data() + 65), 2);
    EXPECT_EQ(bytes[67], 0xFF);
    EXPECT_EQ(ReadU16(bytes.data() + 68), 1);  // functions
    const uint32_t headerEnd = ReadU32(bytes.data() + 8);
    // The function's entry starts at 70 and its code offset lies five bytes in, at 75.
    const uint32_t codeOffset = ReadU32(bytes.data() + 70 + 2 + 1 + 1 + 1);
    EXPECT_EQ(codeOffset, headerEnd);
    // Two skipped bytes, an empty local table, the size and the one 'r'.
    EXPECT_EQ(bytes.size(), codeOffset + 2 + 1 + 4 + 1u);
    EXPECT_EQ(bytes.back(), OP_RETURN);
}

// Some mnemonics share an opcode and differ only in the operand. If such an operand were accepted,
// the disassembler would print the other mnemonic and the text would no longer survive a round
// trip.
TEST(ScriptAssembler, RefusesOperandsThatMakeAnotherInstruction) {
    struct Case {
        const char *text;
        const char *error;
    } cases[] = {
        {"function int F()\n  tnop 98\nend", "line 2: tnop: that operand makes it spawn"},
        {"function int F()\n  const.raw int\nend", "line 2: const.raw: that operand makes it const.i"},
        {"function int F()\n  const.raw char\nend", "line 2: const.raw: that operand makes it const.c"},
    };
    for (const Case &c : cases) {
        const tools::AssembledScript r = tools::AssembleScript(c.text, tools::AssemblerOptions{nullptr});
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.error, c.error);
    }
    // The neighbours of the refused operands still assemble: 97 where 98 is refused, and string
    // where int and char are.
    EXPECT_TRUE(tools::AssembleScript("function int F()\n  tnop 97\n  const.raw string\nend", tools::AssemblerOptions{nullptr}).ok);
}
