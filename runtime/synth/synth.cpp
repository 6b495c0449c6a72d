// The synthesiser's entry points: find a definition by linkage, parse it,
// render it.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "runtime/synth/def.h"
#include "runtime/synth/synth.h"

namespace synth {
namespace {

constexpr const char* kExt = ".snd";

// A linkage name is a plain word: it must never reach outside the folder.
bool plainName(const std::string& s) {
  // A length of 64 passes and 65 fails. Dots and slashes are not in the accepted set, so "../x" is
  // refused at its first character.
  if (s.empty() || s.size() > 64) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

bool load(const std::string& dir, const std::string& linkage, Def& def, std::string& err) {
  if (!plainName(linkage)) {
    err = "no sound named '" + linkage + "'";
    return false;
  }
  std::string path = dir + "/" + linkage + kExt;
  // A name in the folder that is no file at all, or is not readable, is
  // told by the parser in its own words.
  if (struct stat st; ::lstat(path.c_str(), &st) != 0) {
    err = "no sound named '" + linkage + "' (no " + path + ")";
    return false;
  }
  if (!parseFile(path, dir, def, err)) return false;
  def.info.linkage = linkage;
  def.info.file = path;
  return true;
}

}  // namespace

bool info(const std::string& soundDir, const std::string& linkage, Info& out, std::string& err) {
  Def def;
  if (!load(soundDir, linkage, def, err)) return false;
  // Reached only after a clean parse; on failure the caller's out keeps its old contents.
  out = def.info;
  return true;
}

bool list(const std::string& soundDir, std::vector<Info>& out, std::string& err) {
  out.clear();
  err.clear();
  DIR* d = opendir(soundDir.c_str());
  if (!d) {
    err = "cannot read the sound folder " + soundDir;
    return false;
  }
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    const std::string ext = kExt;
    if (n.size() > ext.size() && n.compare(n.size() - ext.size(), ext.size(), ext) == 0)
      names.push_back(n.substr(0, n.size() - ext.size()));
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  bool ok = true;
  for (auto& n : names) {
    Info i;
    std::string why;
    if (info(soundDir, n, i, why)) {
      out.push_back(i);
    } else {
      err += (ok ? "" : "\n") + why;
      ok = false;
    }
  }
  return ok;
}

bool render(const std::string& soundDir, const std::string& linkage, Pcm& out, std::string& err,
            const std::atomic<bool>* cancel) {
  Def def;
  if (!load(soundDir, linkage, def, err)) return false;
  return renderDef(def, out, err, cancel);
}

bool render(const std::string& soundDir, const std::string& linkage, Pcm& out, std::string& err) {
  return render(soundDir, linkage, out, err, nullptr);
}

bool renderText(const std::string& text, const std::string& name, const std::string& dir, Pcm& out, std::string& err) {
  Def def;
  if (!parse(text, name, dir, def, err)) return false;
  // There is no linkage lookup here, so the caller's name stands in for the path.
  def.info.file = name;
  return renderDef(def, out, err, nullptr);
}

}  // namespace synth
