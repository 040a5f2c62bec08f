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

VMachine::VMachine() : m_loader(LoadScriptFile) {}

VMachine::~VMachine() {
    // Contexts left by a run that ended in a panic the host survived.
    while (m_current) {
        ScriptContext *context = m_current;
        ScriptContext *next = context->next != context ? context->next : nullptr;
        while (context->frame) PopFrame(*context);
        DeleteContext(context);
        delete context;
        m_current = next;
    }
    if (g_current == this) g_current = nullptr;
}

void VMachine::RegisterApi(const ApiEntry *table) {
    m_api = table;
    m_apiCount = 0;
    while (table && table[m_apiCount].name) ++m_apiCount;
}

CModule *VMachine::LoadModule(const std::string &fileName) {
    for (const auto &module : m_modules)
        if (module->name == fileName) return module.get();
    // A file that imports itself through others, under names that never match a module's.
    if (std::find(m_loading.begin(), m_loading.end(), fileName) != m_loading.end())
        Panic("CModule::LoadPCode", "Import Table Bad", SOURCE_CLEXEC, 94);
    m_modules.push_back(std::make_unique<CModule>(*this, static_cast<int>(m_modules.size()), fileName));
    CModule *module = m_modules.back().get();
    m_loading.push_back(fileName);
    module->LoadPCode(fileName);
    m_loading.pop_back();
    return module;
}

void VMachine::LinkApi(FunctionDef &function) {
    for (int k = 0; k < m_apiCount; ++k) {
        if (function.name != m_api[k].name) continue;
        if (m_api[k].arity != function.paramCount) {
            const std::string what = "Can't link function: " + function.name + " (parameter count differs)";
            Panic("VMachine::LinkApi", what.c_str(), SOURCE_CLEXEC, 286);
        }
        function.api = &m_api[k];
        return;
    }
    const std::string what = "Can't link function: " + function.name;
    Panic("VMachine::LinkApi", what.c_str(), SOURCE_CLEXEC, 286);
}

std::vector<uint8_t> VMachine::ReadPart(const std::string &fileName, uint32_t offset, uint32_t length) {
    const uint64_t end = static_cast<uint64_t>(offset) + length;
    if (!(m_cacheValid && m_cacheName == fileName && end < CACHE_LIMIT)) {
        m_cache.clear();
        m_cacheValid = false;
        if (!m_loader || !m_loader(fileName, m_cache)) {
            m_cache.clear();
            Panic("CModule::LoadPCode", "Bad NubC file format", SOURCE_CLEXEC, 77);
        }
        m_cacheName = fileName;
        m_cacheValid = true;
    }
    if (offset >= m_cache.size()) return {};
    const size_t n = static_cast<size_t>(std::min<uint64_t>(length, m_cache.size() - offset));
    return std::vector<uint8_t>(m_cache.begin() + offset, m_cache.begin() + offset + n);
}

void VMachine::DropFileCache() {
    m_cache.clear();
    m_cache.shrink_to_fit();
    m_cacheName.clear();
    m_cacheValid = false;
}

void VMachine::AllocGlobalBlocks() {
    m_globals.clear();
    for (const auto &module : m_modules) {
        m_globals.push_back(std::make_unique<VarBlock>());
        m_globals.back()->Allocate(module->globals, true);
    }
}

void VMachine::ResetGlobals() {
    for (const auto &block : m_globals) block->ClearValues();
}

}  // namespace script
