// Files the game reads and writes beside the player's own: the data files
// it ships (which a player may edit or mod), the settings and the records.
// A file the game reads is a regular file of a bounded size, so that a
// FIFO, a device or a directory in its place is a clear error rather than a
// hang, an endless read or a crash. A file it writes is replaced whole.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace rt {

// The largest file of each kind of data the game reads, far above its own.
constexpr size_t kMaxDrawingBytes = 4 << 20;      // an SVG; the game's are under 32 kB
constexpr size_t kMaxMusicBytes = 64 << 20;       // Ogg Vorbis; the longest piece is 7 MB
constexpr size_t kMaxPadMappingsBytes = 2 << 20;  // SDL's controller database is 0.5 MB

// Opens path for reading, only when it is a regular file of at most
// maxBytes; it never waits on a FIFO or a device. -1 otherwise, with the
// reason in why ("Is a directory", "not a regular file", "larger than
// 1 MB", or the system's own); errno is then ENOENT when there is no such
// file at all.
int openRegularFile(const std::string& path, size_t maxBytes, std::string& why);
// The same as a stdio stream, read-only.
FILE* fopenRegularFile(const std::string& path, size_t maxBytes, std::string& why);
// The whole of such a file. A file that grows past the limit while it is
// read is refused all the same.
bool readRegularFile(const std::string& path, size_t maxBytes, std::string& text, std::string& why);

// Replaces path with text: a fresh temporary of our own in the same folder
// (".PREFIX.XXXXXX", never a name someone could plant beforehand), synced,
// renamed over path, and the folder synced. A crash leaves the old file or
// the new one. mode is the new file's permission bits. False with the
// reason; the temporary is gone then.
bool replaceFile(const std::string& path, std::string_view text, const std::string& tmpPrefix, mode_t mode,
                 std::string& why);
// Removes the temporaries replaceFile left in dir under this prefix (a
// process killed mid-write). Only when no other writer can be at work.
void removeTemporaries(const std::string& dir, const std::string& tmpPrefix);

// Writes data to a fresh file in dir under the first of nameFor(1),
// nameFor(2), ... not yet taken: written whole to a temporary of our own
// first, then given its name without replacing anything (a file, or a link
// someone planted there). The name in path; false with the reason, and no
// file left behind.
bool writeFreshFile(const std::string& dir, const std::function<std::string(int)>& nameFor, std::string_view data,
                    std::string& path, std::string& why);

// Makes the folder path and any missing above it with mode (less the
// umask). True when path is a folder now; false with errno set otherwise (a
// file in the way, say).
bool makeDirs(const std::string& path, mode_t mode);

// Writes all of text to fd, retrying short writes; false with errno set.
bool writeAll(int fd, std::string_view text);
// "what: the system's reason", from errno.
std::string sysWhy(const std::string& what);
// "1 MB", "512 kB": a size limit as a message says it.
std::string sizeText(size_t bytes);

}  // namespace rt
