// Feeds arbitrary text to the definition-file parser, then walks and queries the store.

#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/files/deffile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // A copy of exactly the input's size, without a terminator, so any read past it is caught.
    std::unique_ptr<char[]> text(new char[size ? size : 1]);
    if (size) std::memcpy(text.get(), data, size);
    static engine::DefNameEntry table[] = {{"ALPHA", 1}, {"BETA", 2}, {nullptr, 0}};
    engine::DefFile file;
    file.DefineConstant("GAMMA", 4);
    file.SetNameTable(table);
    file.Parse(std::string_view(text.get(), size));
    for (const auto &section : file.Sections()) {
        for (const auto &occurrence : section->Occurrences()) {
            for (const auto &key : occurrence->keys) {
                for (engine::DefValue &value : key->values) {
                    value.AsWString(u"");
                    value.AsString("");
                    value.AsInt(0);
                }
                file.GetInt(0, key->name, section->named ? section->name.c_str() : nullptr, occurrence->number, 0);
            }
        }
    }
    file.GetWString(u"", "Key", "Section", 0, 1);
    return 0;
}
