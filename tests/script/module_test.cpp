/*
 * Builds compiled scripts from assembly text, loads them into a VMachine and checks the modules,
 * or the panic, that result. The files live in a map behind a file loader, so a test can change
 * single bytes before loading; Locate finds the offsets to change. Each malformed case damages a
 * file that would otherwise assemble cleanly, and the table of them runs twice: once with panics
 * turned into exceptions to compare the whole text, once as death tests for the exit code. The
 * last test uses the default loader and a real file.
 */
#include "script/module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "lib/scriptassembler.h"
#include "platform/programfolder.h"
#include "script/opcodes.h"
#include "script/scriptstack.h"
#include "script/vmachine.h"
#include "scripttesting.h"

using namespace script;

namespace {

using Files = std::map<std::string, std::vector<uint8_t>>;

// A failed assembly is recorded without stopping the test, since gtest's fatal ASSERT macros can't
// be used in a function that returns a value.
std::vector<uint8_t> Assemble(const std::string &text) {
    const tools::AssembledScript r = tools::AssembleScript(text, tools::AssemblerOptions{nullptr});
    EXPECT_TRUE(r.ok) << r.error;
    return r.bytes;
}

// Acts as the native function's body: it removes the arguments and pushes no result. With 3 values
// on the stack and an arity of 1, 2 remain.
void PopArgs(ScriptStack &stack, const ApiEntry &entry) { stack.DropTo(stack.count - entry.arity); }

const ApiEntry TEST_API[] = {
    {"Log", PopArgs, 1},
    {"Rand", PopArgs, 0},
    {"Log", PopArgs, 1},  // a second entry of the same name is never bound
    {nullptr, nullptr, 0},
};

// The machine owns its modules, so main is valid only as long as vm is.
struct Loaded {
    std::unique_ptr<VMachine> vm;
    CModule *main;
    int reads = 0;
};

Loaded Load(const Files &files, const std::string &name = "main.nbc") {
    Loaded l;
    l.vm = std::make_unique<VMachine>();
    int *reads = &l.reads;
    // The lambda holds a reference to files, so a test that may read a file after Load returns
    // must keep the map in a named variable.
    l.vm->SetFileLoader([&files, reads](const std::string &file, std::vector<uint8_t> &out) {
        ++*reads;
        auto it = files.find(file);
        if (it == files.end()) return false;
        out = it->second;
        return true;
    });
    // Natives are linked while the module loads, so the API has to be registered first.
    l.vm->RegisterApi(TEST_API);
    l.main = l.vm->LoadModule(name);
    return l;
}

void LoadOne(const std::vector<uint8_t> &bytes) { Load({{"main.nbc", bytes}}); }

// Where the parts of an assembled file are.
struct Layout {
    size_t imports;    // the import count
    size_t ipc;        // the ipc count
    size_t globals;    // the global table
    size_t records;    // the first function record
    size_t firstCode;  // the first script function's code block (after its two skipped bytes)
};

// Follows counts and offsets without checking them, so call it on an intact file, before the bytes
// it depends on are changed.
Layout Locate(const std::vector<uint8_t> &f) {
    Layout l;
    l.imports = 36;
    // An import entry takes 22 bytes after the two-byte count: with no imports the ipc count is at
    // 38, with two it is at 82.
    l.ipc = l.imports + 2 + 22 * ReadU16(f.data() + l.imports);
    // Steps over the ipc and rpc counts, two bytes each.
    l.globals = l.ipc + 4;
    // Entries are three bytes, a type and a count, and the walk looks at type bytes alone, so 0xFF
    // inside a count doesn't end it. With SIMPLE's one global, p goes from 42 to 45 and the
    // records start at 48.
    size_t p = l.globals;
    while (f[p] != 0xFF) p += 3;
    l.records = p + 3;  // the end byte and the function count
    l.firstCode = 0;
    if (ReadU16(f.data() + p + 1) == 0) return l;
    const size_t nameLength = f[l.records + 2];
    // The offset field follows the slot, the name length, the name and one more byte. For "Init"
    // that is records + 3 + 4 + 1.
    l.firstCode = ReadU32(f.data() + l.records + 3 + nameLength + 1) + 2;
    return l;
}

// The jump passes over a whole push.i, which gives the malformed cases an operand to aim a bad
// jump at.
const char *const SIMPLE = R"(
module "Main"
global int g
function int Init(int a)
    local int x
    push.i 1
    jmp over
    push.i 2
over:
    ret
end
)";

std::string Expected(const char *where, const char *what, int line) {
    return std::string("PANIC ") + where + "/" + what + " in file Plugins\\Script\\CLEXEC line#" + std::to_string(line) +
           ".!!!\n";
}

// Must stay above MALFORMED, whose entries copy this string during static initialisation, which
// runs in order of definition.
const std::string BAD_FORMAT = Expected("CModule::LoadPCode", "Bad NubC file format", 77);

}  // namespace

TEST(LoadPCode, ReadsASimpleModule) {
    const std::vector<uint8_t> bytes = Assemble(SIMPLE);
    Loaded l = Load({{"main.nbc", bytes}});
    EXPECT_EQ(l.main->name, "Main");
    EXPECT_EQ(l.main->index, 0);
    EXPECT_EQ(l.main->owner, l.vm.get());
    EXPECT_EQ(l.main->globals[SLOT_INT], 1);
    ASSERT_EQ(l.main->functions.size(), 1u);
    const FunctionDef &f = l.main->functions[0];
    EXPECT_EQ(f.name, "Init");
    EXPECT_EQ(f.index, 0);
    EXPECT_EQ(f.returnType, TYPE_INT);
    // The parameter a counts as a local too, next to x.
    EXPECT_EQ(f.locals[SLOT_INT], 2);
    // The whole file was read once, through the cache.
    EXPECT_EQ(l.reads, 1);
}

TEST(LoadPCode, EdgeCasesThatLoad) {
    std::vector<uint8_t> bytes = Assemble("module \"M\"\nfunction int A()\n push.i 1\n ret\nend\n"
                                          "function int A()\n push.i 2\n ret\nend\n");
    // No globals: the table is its end byte alone.
    EXPECT_EQ(bytes[Locate(bytes).globals], 0xFF);
    Loaded l = Load({{"main.nbc", bytes}});
    EXPECT_EQ(l.main->FindFunction("A"), 0);  // the lower slot of two equal names
    EXPECT_EQ(l.main->FindFunction("B"), -1);

    // A global entry of a type without variables is skipped.
    std::vector<uint8_t> skipped = Assemble("module \"M\"\nglobal int a[3]\nglobal char c[2]\n");
    const size_t g = Locate(skipped).globals;
    ASSERT_EQ(skipped[g], TYPE_INT);
    // Only the type byte changes, so the entry keeps its length and the char entry after it must
    // still be read.
    skipped[g] = TYPE_VOID;
    Loaded s = Load({{"main.nbc", skipped}});
    EXPECT_EQ(s.main->globals[SLOT_INT], 0);
    EXPECT_EQ(s.main->globals[SLOT_CHAR], 2);

    // A later entry of the same type replaces the count.
    std::vector<uint8_t> twice = Assemble("module \"M\"\nglobal int a[3]\nglobal char c[2]\n");
    // Three bytes on is the second entry's type. The table now reads int 3, int 2, which leaves 2
    // ints and no chars.
    twice[Locate(twice).globals + 3] = TYPE_INT;
    Loaded t = Load({{"main.nbc", twice}});
    EXPECT_EQ(t.main->globals[SLOT_INT], 2);
    EXPECT_EQ(t.main->globals[SLOT_CHAR], 0);
}

TEST(LoadModule, ImportsLoadDepthFirstAndByName) {
    // Header names equal the file names here because loaded modules are found by header name; that
    // is what lets b.nbc's import of main.nbc end the recursion.
    Files files = {
        {"main.nbc", Assemble("module \"main.nbc\"\nimport \"a.nbc\"\nimport \"c.nbc\"\n")},
        {"a.nbc", Assemble("module \"a.nbc\"\nimport \"b.nbc\"\n")},
        {"b.nbc", Assemble("module \"b.nbc\"\nimport \"main.nbc\"\n")},  // names a module being loaded
        {"c.nbc", Assemble("module \"c.nbc\"\nimport \"b.nbc\"\n")},
    };
    Loaded l = Load(files);
    const auto &modules = l.vm->Modules();
    ASSERT_EQ(modules.size(), 4u);
    EXPECT_EQ(modules[0]->name, "main.nbc");
    EXPECT_EQ(modules[1]->name, "a.nbc");
    EXPECT_EQ(modules[2]->name, "b.nbc");
    EXPECT_EQ(modules[3]->name, "c.nbc");
    EXPECT_EQ(modules[2]->imports[0], modules[0].get());
    EXPECT_EQ(modules[3]->imports[0], modules[2].get());
    // Asking again by a loaded module's name reads nothing.
    const int reads = l.reads;
    EXPECT_EQ(l.vm->LoadModule("b.nbc"), modules[2].get());
    EXPECT_EQ(l.reads, reads);
}

TEST(ReadPart, CopiesFromTheCacheAndCutsAtTheEnd) {
    Files files = {{"f", std::vector<uint8_t>(100, 7)}, {"g", std::vector<uint8_t>(10, 1)}};
    VMachine vm;
    int reads = 0;
    vm.SetFileLoader([&](const std::string &name, std::vector<uint8_t> &out) {
        ++reads;
        out = files.at(name);
        return true;
    });
    EXPECT_EQ(vm.ReadPart("f", 10, 20).size(), 20u);
    EXPECT_EQ(vm.ReadPart("f", 90, 20).size(), 10u);  // no further than the end of the file
    EXPECT_EQ(vm.ReadPart("f", 200, 20).size(), 0u);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(vm.ReadPart("g", 0, 4), std::vector<uint8_t>(4, 1));
    EXPECT_EQ(reads, 2);
    // Parts reaching 512 KB always reload the file.
    vm.ReadPart("g", 0x7FFF0, 0x10);
    // 0x7FFF0 + 0x10 is exactly 0x80000, so a part that just touches 512 KB already counts.
    EXPECT_EQ(reads, 3);
    vm.DropFileCache();
    vm.ReadPart("g", 0, 1);
    EXPECT_EQ(reads, 4);
}

namespace {

// make is a plain function pointer, so its lambdas can't capture. It runs inside a test, which
// lets the expectations in Assemble and in the cases report properly.
struct Malformed {
    const char *what;
    std::vector<uint8_t> (*make)();
    std::string panic;
};

std::vector<uint8_t> Simple() { return Assemble(SIMPLE); }

const Malformed MALFORMED[] = {
    {"bad magic", [] { auto f = Simple(); f[1] = 'X'; return f; }, BAD_FORMAT},
    {"version 2.5", [] { auto f = Simple(); f[6] = 0x05; return f; },
     Expected("CModule::LoadPCode", "Bad Nubc Version major != 2.4", 81)},
    {"shorter than the first fields", [] { auto f = Simple(); f.resize(11); return f; }, BAD_FORMAT},
    {"header end before its start", [] { auto f = Simple(); f[8] = 4; f[9] = f[10] = f[11] = 0; return f; }, BAD_FORMAT},
    {"header end past the file", [] { auto f = Simple(); f[10] = 0x10; return f; }, BAD_FORMAT},
    {"unterminated module name", [] { auto f = Simple(); for (int k = 12; k < 36; ++k) f[k] = 'A'; return f; }, BAD_FORMAT},
    {"import ordinal 2 at position 1",
     [] {
         // Neither import is supplied, so the expected text also shows that the ordinal is checked
         // before the file is loaded; a missing file would give BAD_FORMAT.
         auto f = Assemble("module \"M\"\nimport \"a.nbc\"\nimport \"b.nbc\"\n");
         f[38] = 2;  // the first entry must have ordinal 1
         return f;
     },
     Expected("CModule::LoadPCode", "Import Table Bad", 94)},
    {"ipc entries", [] { auto f = Simple(); f[Locate(f).ipc] = 1; return f; }, Expected("LoadPCode", "ipc not supp", 100)},
    {"rpc entries", [] { auto f = Simple(); f[Locate(f).ipc + 2] = 1; return f; }, Expected("LoadPCode", "rpc not supp", 104)},
    {"slot past the function count", [] { auto f = Simple(); f[Locate(f).records] = 1; return f; }, BAD_FORMAT},
    {"two records for one slot",
     [] {
         auto f = Assemble("function void A()\n ret\nend\nfunction void B()\n ret\nend\n");
         // The sum is the length of the first record, 16 bytes with its one-letter name, so this
         // is the low byte of B's slot. Zero makes it claim A's slot.
         const size_t second = Locate(f).records + 2 + 1 + 1 + 1 + 4 + 4 + 1 + 2;
         f[second] = 0;
         return f;
     },
     BAD_FORMAT},
    {"code block past the end", [] { auto f = Simple(); f[Locate(f).records + 2 + 1 + 4 + 1 + 3] = 0x7F; return f; }, BAD_FORMAT},
    {"code size past the end", [] { auto f = Simple(); f[Locate(f).firstCode + 4 + 2] = 0x10; return f; }, BAD_FORMAT},
    {"parameter without its local",
     [] {
         auto f = Simple();
         const size_t table = Locate(f).firstCode;
         EXPECT_EQ(f[table], TYPE_INT);
         f[table + 1] = 0;  // int locals: 0, but Init takes an int
         return f;
     },
     BAD_FORMAT},
    {"jump into an operand",
     [] {
         auto f = Simple();
         const size_t code = Locate(f).firstCode + 4 + 4;  // past the local table and the size
         // push.i 1 fills bytes 0 to 4, so the jump's opcode is at 5 and its offset field at 6.
         // Jumps count from that field: 6 + 3 = 9, while push.i 2 spans 8 to 12.
         EXPECT_EQ(f[code + 5], OP_JUMP);
         f[code + 6] = 3;  // lands inside the push.i 2 operand
         return f;
     },
     BAD_FORMAT},
    {"jump before the function",
     [] {
         auto f = Simple();
         const size_t code = Locate(f).firstCode + 8;
         // The bytes F0 FF are -16 in little-endian order, so the target is 6 - 16 = -10.
         f[code + 6] = 0xF0;
         f[code + 7] = 0xFF;
         return f;
     },
     BAD_FORMAT},
    {"instruction cut by the code end",
     [] {
         auto f = Assemble("function void F()\n push.i 7\nend\n");
         // F has no locals, so its local table is the end byte alone and the size follows
         // directly.
         const size_t size = Locate(f).firstCode + 1;
         f[size] = 3;  // the push.i operand is 4 bytes
         return f;
     },
     BAD_FORMAT},
    {"unterminated string constant",
     [] {
         auto f = Assemble("function void F()\n str \"abc\"\nend\n");
         // The string is the last instruction, so the file's last byte is its terminator.
         f.back() = 'd';
         return f;
     },
     BAD_FORMAT},
    {"native missing from the API", [] { return Assemble("native void Nowhere(int)\n"); },
     Expected("VMachine::LinkApi", "Can't link function: Nowhere", 286)},
    {"native with another arity", [] { return Assemble("native void Log(string, int)\n"); },
     Expected("VMachine::LinkApi", "Can't link function: Log (parameter count differs)", 286)},
};

}  // namespace

TEST(LoadPCode, MalformedFilesPanic) {
    scripttest::ThrowOnPanic hook;
    for (const Malformed &m : MALFORMED) {
        SCOPED_TRACE(m.what);
        // Built outside the macro, so a panic counts only when it comes from loading.
        const std::vector<uint8_t> bytes = m.make();
        EXPECT_PANIC_TEXT(LoadOne(bytes), m.panic);
    }
}

TEST(LoadPCode, TruncatedAnywherePanics) {
    scripttest::ThrowOnPanic hook;
    const std::vector<uint8_t> whole =
        Assemble("module \"M\"\nimport \"h.nbc\"\nglobal string s[2]\nnative void Log(string)\n"
                 "function int F(string t)\n str \"hello\"\n ret\nend\n");
    // Supplied so that cuts behind the import table get past the import and reach the later
    // checks.
    const std::vector<uint8_t> helper = Assemble("module \"h.nbc\"\n");
    for (size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + n);
        EXPECT_PANIC_TEXT(Load({{"main.nbc", cut}, {"h.nbc", helper}}), BAD_FORMAT);
    }
    // The uncut file must load, which shows that the panics above came from the cuts.
    Load({{"main.nbc", whole}, {"h.nbc", helper}});
}

TEST(LoadPCode, MissingFileAndImportCyclePanic) {
    scripttest::ThrowOnPanic hook;
    EXPECT_PANIC_TEXT(Load({}), BAD_FORMAT);
    // Header names that never match the file names: loading would recurse for ever.
    const Files cycle = {
        {"main.nbc", Assemble("module \"A\"\nimport \"b.nbc\"\n")},
        {"b.nbc", Assemble("module \"B\"\nimport \"main.nbc\"\n")},
    };
    EXPECT_PANIC_TEXT(Load(cycle), Expected("CModule::LoadPCode", "Import Table Bad", 94));
}

// No hook is installed here, so the real panic path ends the child process that EXPECT_EXIT
// starts. The exact texts are left to MalformedFilesPanic.
TEST(LoadPCodeDeathTest, MalformedFilesExitWithCodeOne) {
    for (const Malformed &m : MALFORMED) {
        SCOPED_TRACE(m.what);
        const std::vector<uint8_t> bytes = m.make();
        EXPECT_EXIT(LoadOne(bytes), testing::ExitedWithCode(1), "PANIC ");
    }
    const Files cycle = {
        {"main.nbc", Assemble("module \"A\"\nimport \"b.nbc\"\n")},
        {"b.nbc", Assemble("module \"B\"\nimport \"main.nbc\"\n")},
    };
    EXPECT_EXIT(Load(cycle), testing::ExitedWithCode(1), "Import Table Bad");
}

TEST(LoadModule, ReadsLooseFilesThroughTheStaticFileManager) {
    // The default loader: a compiled file in the program folder, named with '\' and any case.
    const std::string folder = platform::ProgramFolder() + "scripts_test";
    std::filesystem::create_directories(folder);
    const std::vector<uint8_t> bytes = Assemble("module \"Disk\"\nfunction int Init()\n push.i 1\n ret\nend\n");
    {
        // The inner scope closes the stream, so the bytes are on disk before the machine reads
        // them.
        std::ofstream out(folder + "/disk.nbc", std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    VMachine vm;
    CModule *m = vm.LoadModule("scripts_test\\DISK.nbc");
    EXPECT_EQ(m->name, "Disk");
    std::filesystem::remove_all(folder);
}
