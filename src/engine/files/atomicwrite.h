#pragma once
// Replacing a whole file so that a crash, a full disk or a failed write at any moment leaves
// either the old file or the new one, never a mix: the bytes go to a temporary file in the
// same folder, every write, the flush to disk and the close are checked, then the temporary is
// renamed over the target.

#include <string>
#include <string_view>

namespace engine {

// The step of an atomic replace that failed.
enum class AtomicWriteStep { NONE, CREATE, WRITE, SYNC, CLOSE, RENAME };

struct AtomicWriteResult {
    AtomicWriteStep failed = AtomicWriteStep::NONE;
    int error = 0;  // the errno of the failed step
    bool Ok() const { return failed == AtomicWriteStep::NONE; }
    // "create", "write", ... followed by the system's text for the error; "" when it worked.
    std::string Describe() const;
};

// Makes the file at path hold exactly bytes. On success the old file (if any) is replaced in
// one rename; on failure it is untouched and the temporary file is removed. The new file gets
// the old one's permission bits, or 0644 when there was none. The caller's folder must exist.
AtomicWriteResult WriteFileAtomically(const std::string &path, std::string_view bytes);

}  // namespace engine
