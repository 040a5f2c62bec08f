#pragma once
// A section-and-key view over a definition file for settings tables. Missing values come
// back as markers: -9999 for integers, "" (or "-9999" for a value of another type) for texts.

#include <memory>
#include <string>

#include "engine/files/deffile.h"

namespace engine {

constexpr int INI_MISSING = -9999;

class IniReader {
public:
    IniReader();

    // Loads and adds the file through the engine's file manager; a missing file adds nothing.
    void Load(const char *path);
    void Load(FileManager &manager, const char *path);
    // Starts again with an empty document and no section selected.
    void Reset();
    // A name that values of the file may use (define before Load).
    void DefineConstant(const char *name, int value);

    // Selects the section (ignoring case): 1 found, 0 missing (then nothing is selected).
    int SelectSection(const char *name);
    // Occurrences of the selected section (0 without one).
    int Occurrences() const { return occurrences_; }

    // The integer, or INI_MISSING when there is no section, value or integer.
    int GetInt(int occurrence, const char *key, int index) const;
    // The value's text (valid while the document lives); "" when missing, "-9999" when the
    // value is not a string.
    const char *GetString(int occurrence, const char *key, int index) const;
    // A UTF-16 copy of at most 255 characters; "" when missing or not a string.
    std::u16string GetWString(int occurrence, const char *key, int index) const;

    DefFile &Document() { return *document_; }

private:
    const DefValue *Find(int occurrence, const char *key, int index) const;

    std::unique_ptr<DefFile> document_;
    DefSection *section_ = nullptr;
    int occurrences_ = 0;
};

}  // namespace engine
