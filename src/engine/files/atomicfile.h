#pragma once
// Writing a whole file so that it is never seen half written and never written through a link:
// for caches and settings the program rewrites in its own folder.

#include <cstddef>
#include <string>

namespace engine {

// Replaces the file at `path` (a file-system path) with `size` bytes of `data`: they go to a new
// temporary file in the same folder, which is flushed and then renamed over `path`, so a reader
// finds the old contents or the new ones. Only a regular file that is not a symbolic link is
// replaced, and a missing one created; anything else at `path` (a link, a folder, a pipe, a
// device) is left untouched and the call fails. False when nothing was replaced; no temporary
// file stays behind. A replaced file keeps its permission bits; a new one gets 0644 less the umask.
bool WriteFileAtomically(const std::string &path, const void *data, size_t size);

}  // namespace engine
