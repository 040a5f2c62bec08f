/*
 * Loads modules and their imports by name, links native functions to the host's table and keeps
 * one block of globals per module. ReadPart serves pieces of a script file from a cache of the
 * last file loaded. Load the modules before AllocGlobalBlocks, which makes blocks only for those
 * present at the call.
 */
#include "script/vmachine.h"

#include <algorithm>
#include <cstring>

#include "script/panic.h"
#include "script/scriptfile.h"

namespace script {

namespace {
VMachine *g_current = nullptr;
}

VMachine *VMachine::Current() { return g_current; }
void VMachine::SetCurrent(VMachine *machine) { g_current = machine; }

VMachine::VMachine() : loader_(LoadScriptFile) {}

VMachine::~VMachine() {
    // Contexts left by a run that ended in a panic the host survived.
    while (current_) {
        ScriptContext *context = current_;
        // Read before the context is deleted; one that links to itself is the last, and the null
        // ends the loop.
        ScriptContext *next = context->next != context ? context->next : nullptr;
        while (context->frame) PopFrame(*context);
        DeleteContext(context);
        delete context;
        current_ = next;
    }
    if (g_current == this) g_current = nullptr;
}

void VMachine::RegisterApi(const ApiEntry *table) {
    api_ = table;
    // An entry with a null name ends the table. Only the pointer is kept, so the table must
    // outlive its use by the machine.
    apiCount_ = 0;
    while (table && table[apiCount_].name) ++apiCount_;
}

CModule *VMachine::LoadModule(const std::string &fileName) {
    for (const auto &module : modules_)
        if (module->name == fileName) return module.get();
    // A file that imports itself through others, under names that never match a module's.
    if (std::find(loading_.begin(), loading_.end(), fileName) != loading_.end())
        Panic("CModule::LoadPCode", "Import Table Bad", SOURCE_CLEXEC, 94);
    // The module is listed before its code loads, so a nested LoadModule for the same name finds
    // it and other modules get later numbers.
    modules_.push_back(std::make_unique<CModule>(*this, static_cast<int>(modules_.size()), fileName));
    // Nested loads may grow modules_ and move its elements, but the module itself stays at this
    // address.
    CModule *module = modules_.back().get();
    loading_.push_back(fileName);
    module->LoadPCode(fileName);
    loading_.pop_back();
    for (const FunctionDef &f : module->functions)
        if (!f.IsNative()) largestFrame_ = std::max(largestFrame_, sizeof(CallFrame) + VarBlock::StorageBytes(f.locals));
    return module;
}

void VMachine::LinkApi(FunctionDef &function) {
    // The first entry with the name decides: a different parameter count there is a panic, not a
    // reason to search on.
    for (int k = 0; k < apiCount_; ++k) {
        if (function.name != api_[k].name) continue;
        if (api_[k].arity != function.paramCount) {
            const std::string what = "Can't link function: " + function.name + " (parameter count differs)";
            Panic("VMachine::LinkApi", what.c_str(), SOURCE_CLEXEC, 286);
        }
        function.api = &api_[k];
        return;
    }
    const std::string what = "Can't link function: " + function.name;
    Panic("VMachine::LinkApi", what.c_str(), SOURCE_CLEXEC, 286);
}

std::vector<uint8_t> VMachine::ReadPart(const std::string &fileName, uint32_t offset, uint32_t length) {
    // Summed in 64 bits, since a large offset plus length could wrap round in 32 and pass the
    // limit test.
    const uint64_t end = static_cast<uint64_t>(offset) + length;
    // A part that ends at or past CACHE_LIMIT loads the file again even when its name matches.
    if (!(cacheValid_ && cacheName_ == fileName && end < CACHE_LIMIT)) {
        cache_.clear();
        cacheValid_ = false;
        if (!loader_ || !loader_(fileName, cache_)) {
            cache_.clear();
            Panic("CModule::LoadPCode", "Bad NubC file format", SOURCE_CLEXEC, 77);
        }
        cacheName_ = fileName;
        cacheValid_ = true;
    }
    if (offset >= cache_.size()) return {};
    // A part that runs past the end comes back short: offset 8 and length 5 in a 10-byte file give
    // 2 bytes, so callers must check the size.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(length, cache_.size() - offset));
    return std::vector<uint8_t>(cache_.begin() + offset, cache_.begin() + offset + n);
}

void VMachine::DropFileCache() {
    cache_.clear();
    cache_.shrink_to_fit();
    cacheName_.clear();
    cacheValid_ = false;
}

void VMachine::AllocGlobalBlocks() {
    // Destroys the old blocks, so pointers to them become invalid. The new ones follow the order
    // of modules_, which gives a module and its block the same position.
    globals_.clear();
    for (const auto &module : modules_) {
        globals_.push_back(std::make_unique<VarBlock>());
        globals_.back()->Allocate(module->globals, true);
    }
}

void VMachine::ResetGlobals() {
    for (const auto &block : globals_) block->ClearValues();
}

}  // namespace script
