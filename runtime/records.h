// Small local records, all kept in one text file in a data directory.
#pragma once

#include <map>
#include <string>

#include "runtime/value.h"

namespace rt {

class RecordStore {
 public:
  // An empty dir keeps everything in memory for the run only.
  explicit RecordStore(std::string dir) : dir_(std::move(dir)) {}
  // A missing, unreadable or corrupt record reads as empty. A record staged
  // and not yet committed reads as staged.
  VarMap read(const std::string& name) const;
  // Stages the record and commits at once. False (with the reason in why,
  // when given) when it could not be written.
  bool write(const std::string& name, const VarMap& data, std::string* why = nullptr);
  // Keeps the record for the next commit. False for a name that never
  // reaches the disk, or when there is no directory.
  bool stage(const std::string& name, const VarMap& data);
  bool hasStaged() const { return !staged_.empty(); }
  // Writes every staged record in one replacement of the file, under a lock
  // so that two games sharing the directory keep each other's records. A
  // crash or a full disk leaves the old file or the new one, never half of
  // either. Staged records are dropped either way. False with the reason.
  bool commit(std::string* why = nullptr);

  // Only plain names reach the disk: letters, digits, '_' and '-'.
  static bool validName(const std::string& name);
  // The file holding every record.
  std::string file() const { return dir_ + "/murkvale.records"; }
  // Where a record lived when each had a file of its own; still read when
  // the shared file does not hold it.
  std::string legacyFileFor(const std::string& name) const { return dir_ + "/" + name + ".rec"; }
  const std::string& dir() const { return dir_; }

  // The text forms, exposed for tests and fuzzing. decode accepts the shared
  // file's form; decodeLegacy the old one-record form.
  using Records = std::map<std::string, VarMap>;
  static std::string encode(const Records& records);
  static bool decode(const std::string& text, Records& out);
  static bool decodeLegacy(const std::string& text, VarMap& out);
  // The largest file that is read at all.
  static constexpr long kMaxFileBytes = 1 << 20;

 private:
  std::string dir_;
  Records staged_;
};

}  // namespace rt
