/*
 * Keeps named sets of variables in one checksummed text file and rewrites that file whole on each
 * commit. stage puts a record in staged_, and commit reads the file under a lock, lays the staged
 * records over what it held, encodes the lot and replaces the file. read looks in staged_ first,
 * then in the shared file, then in the record's old file of its own. The text is a magic line, a
 * head line and field lines per record, and an end line with the checksum of all between.
 */
#include "runtime/records.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/files.h"

namespace rt {

namespace {

constexpr std::string_view kMagic = "murkvale-records 2";
constexpr std::string_view kLegacyMagic = "murkvale-record 1";
constexpr std::string_view kRecordHead = "record ";
// The temporaries of a commit: .murkvale.records.XXXXXX beside the file.
const char* const kTmpPrefix = "murkvale.records";

uint32_t checksum(std::string_view s) {
  uint32_t h = 2166136261u;  // FNV-1a
  // Read as unsigned so that bytes from 0x80 up hash alike whether or not plain char is signed; h
  // wraps modulo 2^32.
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

std::string sumText(std::string_view body) {
  // Eight hex digits and the terminator need 9 bytes. An empty body gives "811c9dc5".
  char sum[16];
  std::snprintf(sum, sizeof sum, "%08x", checksum(body));
  return sum;
}

// Leaves no raw tab or newline, which the format uses as separators. The backslash is doubled so
// that a literal backslash and n in the text do not come back as a newline.
std::string escape(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == '\\')
      r += "\\\\";
    else if (c == '\n')
      r += "\\n";
    else if (c == '\t')
      r += "\\t";
    else if (c == '\r')
      r += "\\r";
    else
      r += c;
  }
  return r;
}

bool unescape(std::string_view s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    // A backslash with nothing after it fails, as does an unknown escape below; out may then hold
    // part of the text.
    if (++i >= s.size()) return false;
    switch (s[i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      default: return false;
    }
  }
  return true;
}

void encodeBody(const VarMap& data, std::string& body) {
  data.forEach([&](const std::string& k, const Value& v) {
    char kind;
    switch (v.kind()) {
      case Value::Kind::Number: kind = 'n'; break;
      case Value::Kind::Text: kind = 's'; break;
      case Value::Kind::Bool: kind = 'b'; break;
      default: return;  // clips, objects and no value are not kept
    }
    body += escape(k) + '\t' + kind + '\t' + escape(v.str()) + '\n';
  });
}

// Walks the text line by line without copying it.
class Lines {
 public:
  // Holds only a view, as do the lines it hands out: the text must outlive both.
  explicit Lines(std::string_view t) : t_(t) {}
  bool next(std::string_view& line) {
    if (pos_ >= t_.size()) return false;
    size_t nl = t_.find('\n', pos_);
    // A last line without a newline still counts. For "ab\ncd" the second call finds no newline,
    // takes nl = 5 and leaves pos_ at 6, one past the size, so pos() may exceed the text's length.
    if (nl == std::string_view::npos) nl = t_.size();
    line = t_.substr(pos_, nl - pos_);
    pos_ = nl + 1;
    return true;
  }
  size_t pos() const { return pos_; }

 private:
  std::string_view t_;
  size_t pos_ = 0;
};

// One "KEY<tab>KIND<tab>VALUE" line.
bool decodeField(std::string_view line, std::vector<std::pair<std::string, Value>>& into) {
  auto t1 = line.find('\t');
  // In "hp<tab>n<tab>5" t1 is 2, the kind is at 3, the second tab at 4 and the value starts at 5.
  // An empty value passes: the line then ends right after the second tab.
  if (t1 == std::string_view::npos || t1 + 2 >= line.size() || line[t1 + 2] != '\t') return false;
  std::string key, val;
  if (!unescape(line.substr(0, t1), key) || !unescape(line.substr(t1 + 3), val)) return false;
  switch (line[t1 + 1]) {
    case 'n': into.emplace_back(std::move(key), Value(parseNumber(val))); break;
    case 's': into.emplace_back(std::move(key), Value(std::move(val))); break;
    case 'b': into.emplace_back(std::move(key), Value(val == "true")); break;
    default: return false;
  }
  return true;
}

// The whole file if it is a plain file no larger than the limit.
bool readSmallFile(const std::string& path, std::string& text) {
  std::string why;
  return readRegularFile(path, size_t(RecordStore::kMaxFileBytes), text, why);
}

}  // namespace

// With no '/' or '.' let through, the path legacyFileFor builds stays directly in dir_, and with
// no tab or newline a head line stays one line. 64 characters pass, 65 do not.
bool RecordStore::validName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

std::string RecordStore::encode(const Records& records) {
  std::string body;
  for (auto& [name, data] : records) {
    if (!validName(name)) continue;
    body += std::string(kRecordHead) + name + '\n';
    encodeBody(data, body);
  }
  return std::string(kMagic) + '\n' + body + "end " + sumText(body) + '\n';
}

bool RecordStore::decode(const std::string& text, Records& out) {
  Lines in(text);
  std::string_view line;
  if (!in.next(line) || line != kMagic) return false;
  const size_t bodyStart = in.pos();
  Records parsed;
  std::string name;
  std::vector<std::pair<std::string, Value>> fields;
  // Hands the gathered fields to the record being read. Before the first head name is empty and
  // nothing is stored; a head without fields still makes a record. The clear makes the moved-from
  // vector usable again.
  auto close = [&] {
    if (!name.empty()) parsed[name].assign(std::move(fields));
    fields.clear();
  };
  while (true) {
    // Taken before the line is read, so that on the end line it marks where the body stops and the
    // sum leaves that line out.
    size_t at = in.pos();
    if (!in.next(line)) return false;  // no end line
    // Field lines always hold a tab, so a key may begin with "end ".
    if (line.substr(0, 4) == "end " && line.find('\t') == std::string_view::npos) {
      if (line.substr(4) != sumText(std::string_view(text).substr(bodyStart, at - bodyStart))) return false;
      if (in.pos() < text.size()) return false;  // nothing may follow the end
      break;
    }
    if (line.substr(0, kRecordHead.size()) == kRecordHead && line.find('\t') == std::string_view::npos) {
      close();
      name = std::string(line.substr(kRecordHead.size()));
      if (!validName(name)) return false;
      continue;
    }
    // A field before any head belongs to no record, and one bad field rejects the whole text.
    if (name.empty() || !decodeField(line, fields)) return false;
  }
  // No head follows the last record, so it is stored here.
  close();
  // Reached only once everything has been checked: on failure out keeps what it had.
  out = std::move(parsed);
  return true;
}

bool RecordStore::decodeLegacy(const std::string& text, VarMap& out) {
  Lines in(text);
  std::string_view line;
  if (!in.next(line) || line != kLegacyMagic) return false;
  const size_t bodyStart = in.pos();
  std::vector<std::pair<std::string, Value>> fields;
  while (true) {
    size_t at = in.pos();
    if (!in.next(line)) return false;
    // Field lines always hold a tab, so a key may begin with "end ".
    if (line.substr(0, 4) == "end " && line.find('\t') == std::string_view::npos) {
      if (line.substr(4) != sumText(std::string_view(text).substr(bodyStart, at - bodyStart))) return false;
      break;
    }
    if (!decodeField(line, fields)) return false;
  }
  out.assign(std::move(fields));
  return true;
}

VarMap RecordStore::read(const std::string& name) const {
  // A staged record hides the disk even when it is empty.
  if (auto it = staged_.find(name); it != staged_.end()) return it->second;
  if (dir_.empty() || !validName(name)) return {};
  std::string text;
  Records all;
  if (readSmallFile(file(), text) && decode(text, all)) {
    if (auto it = all.find(name); it != all.end()) return std::move(it->second);
  }
  // Also reached when the shared file is missing or does not decode. Once a commit has put the
  // name in the shared file, that copy is found first and the old file no longer counts.
  VarMap old;
  if (readSmallFile(legacyFileFor(name), text) && decodeLegacy(text, old)) return old;
  return {};
}

bool RecordStore::stage(const std::string& name, const VarMap& data) {
  if (dir_.empty() || !validName(name)) return false;
  staged_[name] = data;
  return true;
}

bool RecordStore::write(const std::string& name, const VarMap& data, std::string* why) {
  if (!stage(name, data)) {
    if (why) *why = dir_.empty() ? "no data directory" : "not a record name";
    return false;
  }
  // Commits whatever was staged earlier too, so a failure here loses those records as well.
  return commit(why);
}

bool RecordStore::commit(std::string* why) {
  if (staged_.empty()) return true;
  // Moved out before anything can fail, which is why staged records are gone whatever the result;
  // the clear leaves staged_ surely empty after the move.
  Records staged = std::move(staged_);
  staged_.clear();
  std::string reason;
  auto fail = [&](std::string r) {
    if (why) *why = std::move(r);
    return false;
  };
  // Two games may share the directory: the lock keeps one commit from
  // dropping the records another has just written.
  const std::string lockPath = dir_ + "/murkvale.lock";
  // Without a lock (a read-only directory, say) the write below still
  // replaces the file whole, or fails with its own reason.
  int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  // Waits for the other holder; a signal only restarts the wait, while any other error goes on
  // without the lock.
  while (lock >= 0 && ::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
  }
  Records all;
  std::string text;
  // Must come after the lock, or records committed in between would be missing from the rewrite.
  // With no file yet, the set starts empty.
  if (!readSmallFile(file(), text) || !decode(text, all)) all.clear();
  // A staged record replaces its namesake whole; fields are not merged.
  for (auto& [n, d] : staged) all[n] = std::move(d);
  text = encode(all);

  // Under the lock no other game is writing: a temporary left now is one
  // a game killed mid-write left behind.
  if (lock >= 0) removeTemporaries(dir_, kTmpPrefix);
  const bool ok = replaceFile(file(), text, kTmpPrefix, 0600, reason);
  // Closing releases the lock, so it waits until the new file is in place.
  if (lock >= 0) ::close(lock);
  return ok ? true : fail(reason);
}

}  // namespace rt
