#include "engine/files/atomicwrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine {

namespace {

const char *StepName(AtomicWriteStep step) {
    switch (step) {
    case AtomicWriteStep::NONE: return "";
    case AtomicWriteStep::CREATE: return "create";
    case AtomicWriteStep::WRITE: return "write";
    case AtomicWriteStep::SYNC: return "sync";
    case AtomicWriteStep::CLOSE: return "close";
    case AtomicWriteStep::RENAME: return "rename";
    }
    return "";
}

// Writes all of bytes, going on after short writes and interruptions.
bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The folder part of path ("." when it has none).
std::string FolderOf(const std::string &path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string AtomicWriteResult::Describe() const {
    if (Ok()) return std::string();
    return std::string(StepName(failed)) + ": " + std::strerror(error);
}

AtomicWriteResult WriteFileAtomically(const std::string &path, std::string_view bytes) {
    AtomicWriteResult result;
    auto fail = [&result](AtomicWriteStep step) {
        result.failed = step;
        result.error = errno ? errno : EIO;
        return result;
    };

    mode_t mode = 0644;
    struct stat old;
    if (::stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;

    // A unique name beside the target, so the rename never crosses file systems and two
    // writers never share a temporary.
    std::string temp = path + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return fail(AtomicWriteStep::CREATE);
    temp = name.data();

    auto abandon = [&](AtomicWriteStep step, bool open) {
        const int saved = errno;
        if (open) ::close(fd);
        ::unlink(temp.c_str());
        errno = saved;
        return fail(step);
    };
    if (::fchmod(fd, mode) != 0) return abandon(AtomicWriteStep::CREATE, true);
    if (!WriteAll(fd, bytes)) return abandon(AtomicWriteStep::WRITE, true);
    if (::fsync(fd) != 0) return abandon(AtomicWriteStep::SYNC, true);
    if (::close(fd) != 0) return abandon(AtomicWriteStep::CLOSE, false);
    if (::rename(temp.c_str(), path.c_str()) != 0) return abandon(AtomicWriteStep::RENAME, false);

    // The rename itself reaches the disk with the folder; a folder that cannot be synced
    // still holds the new file, so this is not a failure.
    const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return result;
}

}  // namespace engine
