/*
 * Replaces a file in one step: the data goes to a temporary file beside it, is synced, and is then
 * renamed over the path, so a reader finds the old content or the new, not a mixture. A failure
 * before the rename leaves the old file in place.
 */
#include "engine/files/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace engine {

namespace {

bool WriteAll(int fd, const void *data, size_t size) {
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            // A signal arrived before any byte was written, so the same range is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::string &path, const void *data, size_t size) {
    if (path.empty() || path.back() == '/' || (size > 0 && !data)) return false;
    mode_t mode = 0;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return false;  // S_ISREG is false for a link itself
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // A new file gets the usual creation mode: a mask of 027 gives 0640.
        mode = 0644 & ~mask;
    }

    std::vector<char> temp(path.begin(), path.end());
    for (const char c : std::string(".XXXXXX")) temp.push_back(c);
    temp.push_back('\0');
    // mkstemp fills in the X characters in place, hence the writable buffer, and creates the file
    // with owner-only access, hence the fchmod.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, data, size) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even after a failed write.
    ok = ::close(fd) == 0 && ok;
    // The rename replaces whatever name is at path by the new file, never what a link points to.
    if (ok) ok = ::rename(temp.data(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.data());
    return ok;
}

}  // namespace engine
