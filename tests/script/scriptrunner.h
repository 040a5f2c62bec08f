/*
 * Assembles script text, loads it into a new VMachine with its files held in memory, and turns the
 * resulting values into text that tests can compare. A test passes the assembled bytes to Machine
 * as main.nbc, runs functions through vm, and hands a stack value to Describe.
 */
#pragma once
// Runs assembly snippets on a fresh machine for the interpreter tests.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/scriptassembler.h"
#include "script/scriptstack.h"
#include "script/vmachine.h"

namespace scripttest {

using Files = std::map<std::string, std::vector<uint8_t>>;

// Adds the source to the failure message, since many tests generate theirs.
inline std::vector<uint8_t> AssembleOrFail(const std::string &text) {
    const tools::AssembledScript r = tools::AssembleScript(text, tools::AssemblerOptions{nullptr});
    EXPECT_TRUE(r.ok) << r.error << "\n" << text;
    return r.bytes;
}

// A machine with the given compiled files, main.nbc loaded, globals allocated.
struct Machine {
    Files files;
    std::unique_ptr<script::VMachine> vm = std::make_unique<script::VMachine>();

    Machine(Files f, const script::ApiEntry *api) : files(std::move(f)) {
        // The loader captures this, so a Machine must stay where it was constructed.
        vm->SetFileLoader([this](const std::string &name, std::vector<uint8_t> &out) {
            auto it = files.find(name);
            if (it == files.end()) return false;
            out = it->second;
            return true;
        });
        vm->RegisterApi(api);
        vm->LoadModule("main.nbc");
        vm->DropFileCache();
        // Comes after loading because the modules' files say how many globals there are.
        vm->AllocGlobalBlocks();
    }
};

// What a value holds, as text: "int:65", "float:7.5", "string:abc", "char:1", ...
inline std::string Describe(const script::ScriptValue &v) {
    using namespace script;
    switch (v.type) {
    case TYPE_INT: return "int:" + std::to_string(v.i);
    case TYPE_FLOAT: {
        char buf[64];
        // %g keeps six significant digits and drops trailing zeros, so 42.0 becomes "float:42".
        std::snprintf(buf, sizeof buf, "float:%g", v.f);
        return buf;
    }
    case TYPE_STRING: return std::string("string:") + (v.s ? v.s : "(null)");
    case TYPE_DATE: return "date:" + std::to_string(v.date);
    case TYPE_CHAR: return "char:" + std::to_string(v.c);
    case TYPE_BINARY: return "binary:" + std::to_string(v.bin);
    case TYPE_RESOURCE: return "resource:" + std::to_string(v.res);
    case TYPE_VOID: return "void";
    default: return "type" + std::to_string(v.type);
    }
}

}  // namespace scripttest
