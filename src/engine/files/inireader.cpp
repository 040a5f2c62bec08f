/*
 * Presents a definition document as a table addressed by section, occurrence, key and index. Load
 * fills the document, SelectSection keeps a pointer into it, and the getters look values up
 * through Find, which gives null without a section or key. A section has to be selected before
 * reading.
 */
#include "engine/files/inireader.h"

#include "engine/core/textutil.h"

namespace engine {

IniReader::IniReader() : document_(std::make_unique<DefFile>()) {}

void IniReader::Load(const char *path) { document_->Load(NarrowToWide(path ? path : "")); }

void IniReader::Load(FileManager &manager, const char *path) {
    document_->Load(manager, NarrowToWide(path ? path : ""));
}

void IniReader::Reset() {
    document_ = std::make_unique<DefFile>();
    // The section belonged to the document just destroyed, so its pointer must not outlive it.
    section_ = nullptr;
    occurrences_ = 0;
}

void IniReader::DefineConstant(const char *name, int value) { document_->DefineConstant(name ? name : "", value); }

int IniReader::SelectSection(const char *name) {
    section_ = document_->GetSection(name);
    occurrences_ = section_ ? section_->OccurrenceCount() : 0;
    return section_ ? 1 : 0;
}

const DefValue *IniReader::Find(int occurrence, const char *key, int index) const {
    if (!section_ || !key) return nullptr;
    return section_->GetValue(occurrence, key, index);
}

int IniReader::GetInt(int occurrence, const char *key, int index) const {
    const DefValue *v = Find(occurrence, key, index);
    // A stored -9999 cannot be told from a missing value.
    return v ? v->AsInt(INI_MISSING) : INI_MISSING;
}

const char *IniReader::GetString(int occurrence, const char *key, int index) const {
    const DefValue *v = Find(occurrence, key, index);
    return v ? v->AsString("-9999") : "";
}

std::u16string IniReader::GetWString(int occurrence, const char *key, int index) const {
    const DefValue *v = Find(occurrence, key, index);
    // The type is tested here so that another type gives "" and not the "-9999" that GetString
    // returns.
    if (!v || v->type != DEF_STRING) return std::u16string();
    std::u16string wide = NarrowToWide(v->text.c_str());
    if (wide.size() > 255) wide.resize(255);
    return wide;
}

}  // namespace engine
