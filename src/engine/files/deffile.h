#pragma once
// Definition files: the parser and store of every text data file of the game. A file holds
// sections; a section holds numbered occurrences (records); an occurrence holds keys; a key
// holds typed values. Section and key names are compared ignoring case.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/files/defvalue.h"

namespace engine {

class FileManager;

class DefOccurrence {
public:
    explicit DefOccurrence(int number) : number(number) {}

    // The first key of that name (ignoring case), or null; a record of many keys finds it
    // through an index instead of comparing every key.
    DefKey *GetKey(std::string_view key) const;
    const DefValue *GetValue(std::string_view key, int index) const;
    // Finds or appends the key, then adds value unless its index is taken (null: key only).
    void SetValue(std::string_view key, const DefValue *value);
    DefKey *AddKey(std::string_view key);

    int number;
    std::vector<std::unique_ptr<DefKey>> keys;  // in file order; only AddKey adds to it

private:
    void IndexKey(DefKey *key);

    std::unordered_map<std::string, DefKey *> byName_;  // lower-case names; made once keys grow
};

class DefSection {
public:
    DefSection(std::string_view name, bool named) : name(name), named(named) {}

    // The occurrence with that number, or null; found without looking through the others.
    DefOccurrence *GetOccurrence(int number) const;
    DefKey *GetKey(int occurrence, std::string_view key) const;
    const DefValue *GetValue(int occurrence, std::string_view key, int index) const;
    // Finds or appends the occurrence, then stores as DefOccurrence::SetValue.
    void SetValue(int occurrence, std::string_view key, const DefValue *value);
    int OccurrenceCount() const { return static_cast<int>(occurrences_.size()); }
    // Every occurrence, in creation order; each number appears once.
    const std::vector<std::unique_ptr<DefOccurrence>> &Occurrences() const { return occurrences_; }

    std::string name;
    bool named;  // false for the section before any header (and "[]")

private:
    std::vector<std::unique_ptr<DefOccurrence>> occurrences_;
    std::unordered_map<int, DefOccurrence *> byNumber_;
};

// A reader's table of names for flag expressions, ended by an entry with a null name.
// A hash of DEF_NO_HASH is filled in by DefFile::SetNameTable.
constexpr uint32_t DEF_NO_HASH = 0xFFFFFFFFu;
struct DefNameEntry {
    const char *name;
    int value;
    uint32_t hash = DEF_NO_HASH;
};

class DefFile {
public:
    DefFile() = default;
    DefFile(const DefFile &) = delete;
    DefFile &operator=(const DefFile &) = delete;

    // Loads the file through the engine's file manager and parses it: 1 loaded, 0 missing
    // (the store stays as it was). The path is kept either way.
    int Load(std::u16string_view path);
    int Load(FileManager &manager, std::u16string_view path);
    // Parses text (up to its first zero byte) and adds it to what the store holds; returns 1.
    int Parse(std::string_view text);

    // A name that values of this file may use in flag expressions.
    void DefineConstant(std::string_view name, int value);
    // Attaches a reader's table (not owned, must outlive the file) and fills in its hashes.
    void SetNameTable(DefNameEntry *table);
    // The value of the first table entry, then of the first constant, whose hash equals the
    // name's; 0 when none does. Only hashes are compared.
    int LookupName(std::string_view name) const;
    // h = h * 13 + c over the characters taken as signed bytes, wrapping at 32 bits.
    static uint32_t Hash(std::string_view name);

    // The section of that name ignoring case (found without comparing every section); null or
    // "" finds the unnamed section.
    DefSection *FindSection(const char *section) const;
    DefSection *GetSection(const char *section) const { return FindSection(section); }
    DefKey *FindKey(const char *section, int occurrence, std::string_view key) const;
    DefValue *FindValue(const char *section, int occurrence, std::string_view key, int index) const;
    bool HasKey(std::string_view key, const char *section, int occurrence, int index) const;

    // The value's integer, text or UTF-16 text; def when it is missing or of another type.
    int32_t GetInt(int32_t def, std::string_view key, const char *section, int occurrence, int index) const;
    const char *GetString(const char *def, std::string_view key, const char *section, int occurrence,
                          int index) const;
    // def only when the value is missing (another type also gives def, through AsWString).
    const char16_t *GetWString(const char16_t *def, std::string_view key, const char *section, int occurrence,
                               int index);

    // Finds or appends section, occurrence and key, then adds value unless its index is taken
    // (the first value stays). A null value only creates the key.
    void SetValue(const char *section, int occurrence, std::string_view key, const DefValue *value);

    const std::vector<std::unique_ptr<DefSection>> &Sections() const { return sections_; }
    const std::u16string &Path() const { return path_; }

private:
    struct Constant {
        std::string name;
        int value;
        uint32_t hash;
    };
    class Parser;

    std::vector<std::unique_ptr<DefSection>> sections_;  // in order of first appearance
    std::unordered_map<std::string, DefSection *> namedSections_;  // by lower-case name
    DefSection *unnamedSection_ = nullptr;
    std::vector<Constant> constants_;
    DefNameEntry *nameTable_ = nullptr;
    std::u16string path_;
};

}  // namespace engine
