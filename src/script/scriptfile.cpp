/*
 * Reads a whole file through the static file manager and copies its bytes out; a failed load
 * leaves the caller's vector untouched.
 */
#include "script/scriptfile.h"

#include "engine/files/filemanager.h"
#include "engine/core/textutil.h"

namespace script {

bool LoadScriptFile(const std::string &name, std::vector<uint8_t> &bytes) {
    engine::FileData data;
    if (engine::StaticFileManager().LoadFile(engine::NarrowToWide(name), data) != engine::FILE_OK) return false;
    bytes.assign(data.data(), data.data() + data.size());
    return true;
}

}  // namespace script
