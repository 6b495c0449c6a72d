#include "runtime/records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace rt {

namespace {

constexpr const char* kMagic = "murkvale-record 1";

uint32_t checksum(const std::string& s) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

std::string escape(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == '\\') r += "\\\\";
    else if (c == '\n') r += "\\n";
    else if (c == '\t') r += "\\t";
    else if (c == '\r') r += "\\r";
    else r += c;
  }
  return r;
}

bool unescape(const std::string& s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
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

}  // namespace

bool RecordStore::validName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

std::string RecordStore::fileFor(const std::string& name) const { return dir_ + "/" + name + ".rec"; }

std::string RecordStore::encode(const VarMap& data) {
  std::string body;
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
  char sum[16];
  std::snprintf(sum, sizeof sum, "%08x", checksum(body));
  return std::string(kMagic) + '\n' + body + "end " + sum + '\n';
}

bool RecordStore::decode(const std::string& text, VarMap& out) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kMagic) return false;
  std::string body;
  VarMap data;
  bool ended = false;
  while (std::getline(in, line)) {
    if (line.rfind("end ", 0) == 0) {
      char sum[16];
      std::snprintf(sum, sizeof sum, "%08x", checksum(body));
      if (line.substr(4) != sum) return false;
      ended = true;
      break;
    }
    body += line + '\n';
    auto t1 = line.find('\t');
    if (t1 == std::string::npos || t1 + 2 >= line.size() || line[t1 + 2] != '\t') return false;
    std::string key, val;
    if (!unescape(line.substr(0, t1), key) || !unescape(line.substr(t1 + 3), val)) return false;
    switch (line[t1 + 1]) {
      case 'n': data.set(key, Value(parseNumber(val))); break;
      case 's': data.set(key, Value(val)); break;
      case 'b': data.set(key, Value(val == "true")); break;
      default: return false;
    }
  }
  if (!ended) return false;
  out = std::move(data);
  return true;
}

VarMap RecordStore::read(const std::string& name) const {
  VarMap out;
  if (dir_.empty() || !validName(name)) return out;
  const std::string path = fileFor(name);
  struct stat st;
  // Only a plain file of sane size is read; anything else is no record.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (1 << 20)) return out;
  std::string text;
  try {
    std::ifstream f(path, std::ios::binary);
    if (!f) return out;
    text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return out;
  }
  VarMap parsed;
  if (decode(text, parsed)) out = std::move(parsed);
  return out;
}

bool RecordStore::write(const std::string& name, const VarMap& data) const {
  if (dir_.empty() || !validName(name)) return false;
  const std::string path = fileFor(name);
  const std::string tmp = path + ".tmp";
  const std::string text = encode(data);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace rt
