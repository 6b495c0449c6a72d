#include "runtime/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace rt {

std::string sizeText(size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " kB";
  return std::to_string(bytes) + " bytes";
}

std::string sysWhy(const std::string& what) { return what + ": " + std::strerror(errno); }

int openRegularFile(const std::string& path, size_t maxBytes, std::string& why) {
  auto refuse = [&](const struct stat& st) {
    why = S_ISDIR(st.st_mode)    ? std::strerror(EISDIR)
          : !S_ISREG(st.st_mode) ? "not a regular file"
                                 : "larger than " + sizeText(maxBytes);
    errno = S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? EFBIG : EINVAL;
    return -1;
  };
  struct stat st;
  // Told apart before it is opened: opening a device or a FIFO may itself
  // wait or act.
  if (::stat(path.c_str(), &st) != 0) {
    why = std::strerror(errno);
    return -1;
  }
  if (!S_ISREG(st.st_mode) || size_t(st.st_size) > maxBytes) return refuse(st);
  // Non-blocking, in case it was swapped for a FIFO meanwhile.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    why = std::strerror(errno);
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > maxBytes) {
    int saved = errno;
    ::close(fd);
    if (!S_ISREG(st.st_mode) || size_t(st.st_size) > maxBytes) return refuse(st);
    errno = saved;
    why = std::strerror(saved);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

FILE* fopenRegularFile(const std::string& path, size_t maxBytes, std::string& why) {
  int fd = openRegularFile(path, maxBytes, why);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    why = std::strerror(errno);
    ::close(fd);
  }
  return f;
}

bool readRegularFile(const std::string& path, size_t maxBytes, std::string& text, std::string& why) {
  text.clear();
  int fd = openRegularFile(path, maxBytes, why);
  if (fd < 0) return false;
  bool ok = true;
  char buf[16384];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      ok = false;
    }
    if (n <= 0) break;
    text.append(buf, size_t(n));
    if (text.size() > maxBytes) {
      why = "is larger than " + sizeText(maxBytes);
      ok = false;
      break;
    }
  }
  ::close(fd);
  if (!ok) text.clear();
  return ok;
}

bool writeAll(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

namespace {

std::string folderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Gives the file at from the name to, unless something already has it
// (EEXIST then), a dangling link among them.
bool takeName(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // Without that rename (a file system or a libc that lacks it), a hard
  // link takes no name that is taken either.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

// What both ways of writing a file start with: text written whole to a
// fresh temporary of our own in dir (".PREFIX.XXXXXX", never a name someone
// could plant beforehand) with the permission bits mode, synced and closed.
// Its name in tmp; false with the reason, and the temporary gone.
bool writeTemporary(const std::string& dir, const std::string& tmpPrefix, std::string_view text, mode_t mode,
                    std::string& tmp, std::string& why) {
  tmp = dir + "/." + tmpPrefix + ".XXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    why = sysWhy("cannot write in " + dir);
    return false;
  }
  bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, text) && ::fsync(fd) == 0;
  if (!ok) why = sysWhy("cannot write in " + dir);
  if (::close(fd) != 0 && ok) ok = false, why = sysWhy("cannot write in " + dir);
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

// So that a crash after a rename keeps the new name.
void syncFolder(const std::string& dir) {
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace

bool replaceFile(const std::string& path, std::string_view text, const std::string& tmpPrefix, mode_t mode,
                 std::string& why) {
  const std::string dir = folderOf(path);
  std::string tmp;
  if (!writeTemporary(dir, tmpPrefix, text, mode, tmp, why)) return false;
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    why = sysWhy("cannot replace " + path);
    ::unlink(tmp.c_str());
    return false;
  }
  syncFolder(dir);
  return true;
}

bool writeFreshFile(const std::string& dir, const std::function<std::string(int)>& nameFor, std::string_view data,
                    std::string& path, std::string& why) {
  std::string tmp;
  if (!writeTemporary(dir, "murkvale-new", data, 0644, tmp, why)) return false;
  for (int n = 1;; ++n) {
    path = dir + "/" + nameFor(n);
    if (takeName(tmp, path)) break;
    if (errno != EEXIST || n >= 1000) {
      why = sysWhy("cannot write " + path);
      ::unlink(tmp.c_str());
      return false;
    }
  }
  syncFolder(dir);
  return true;
}

bool makeDirs(const std::string& path, mode_t mode) {
  auto isDir = [](const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  };
  if (path.empty() || isDir(path)) return true;
  auto slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !makeDirs(path.substr(0, slash), mode)) return false;
  if (::mkdir(path.c_str(), mode) == 0) return true;
  // Made by another process meanwhile; else mkdir's reason stands, not the
  // check's.
  const int saved = errno;
  if (isDir(path)) return true;
  errno = saved;
  return false;
}

void removeTemporaries(const std::string& dir, const std::string& tmpPrefix) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const std::string head = "." + tmpPrefix + ".";
  // mkostemp's six characters, nothing more: other names are not ours.
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n.size() != head.size() + 6 || n.compare(0, head.size(), head) != 0) continue;
    struct stat st;
    if (::fstatat(::dirfd(d), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(::dirfd(d), n.c_str(), 0);
  }
  ::closedir(d);
}

}  // namespace rt
