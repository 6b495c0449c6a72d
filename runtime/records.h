// Small local records kept as one text file each in a data directory.
#pragma once

#include <string>

#include "runtime/value.h"

namespace rt {

class RecordStore {
 public:
  // An empty dir keeps everything in memory for the run only.
  explicit RecordStore(std::string dir) : dir_(std::move(dir)) {}
  // A missing, unreadable or corrupt record reads as empty.
  VarMap read(const std::string& name) const;
  // Written to a temporary file, flushed to disk and renamed over the old
  // record, so a crash or a full disk leaves the old record or the new one,
  // never half of either. False when it could not be written.
  bool write(const std::string& name, const VarMap& data) const;
  // Only plain names reach the disk: letters, digits, '_' and '-'.
  static bool validName(const std::string& name);
  std::string fileFor(const std::string& name) const;
  const std::string& dir() const { return dir_; }

  // The text form, exposed for tests.
  static std::string encode(const VarMap& data);
  static bool decode(const std::string& text, VarMap& out);

 private:
  std::string dir_;
};

}  // namespace rt
