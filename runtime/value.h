// A loosely typed value as the game's scripts see it: nothing, a number, a
// text, a boolean, a clip or an opaque object (sounds, records).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace rt {

class Clip;
struct Object {
  virtual ~Object() = default;
};

class Value {
 public:
  enum class Kind : uint8_t { Undefined, Number, Text, Bool, Clip, Object };

  Value() = default;
  Value(double n) : kind_(Kind::Number), num_(n) {}
  Value(int n) : kind_(Kind::Number), num_(n) {}
  Value(bool b) : kind_(Kind::Bool), num_(b ? 1 : 0) {}
  Value(const char* s) : Value(std::string(s)) {}
  Value(std::string_view s) : Value(std::string(s)) {}
  Value(std::string s) : kind_(Kind::Text), ref_(std::make_shared<const std::string>(std::move(s))) {}
  Value(std::shared_ptr<Clip> c);
  Value(std::shared_ptr<Object> o) : kind_(Kind::Object), ref_(std::move(o)) {}

  Kind kind() const { return kind_; }
  bool isUndefined() const { return kind_ == Kind::Undefined; }
  bool isNumber() const { return kind_ == Kind::Number; }
  bool isText() const { return kind_ == Kind::Text; }

  // Arithmetic view: no value counts as 0, texts are parsed ("5" is 5, "" and
  // "abc" are NaN), booleans are 0 or 1.
  double num() const;
  // Display view: numbers in their shortest round-trip form, booleans as
  // "true"/"false", no value as "".
  std::string str() const;
  bool truthy() const;
  const std::string& text() const;
  std::shared_ptr<Clip> clip() const;
  template <class T>
  std::shared_ptr<T> object() const {
    if (kind_ != Kind::Object) return nullptr;
    return std::dynamic_pointer_cast<T>(std::get<std::shared_ptr<Object>>(ref_));
  }

 private:
  Kind kind_ = Kind::Undefined;
  double num_ = 0;
  // Numbers, the common case, copy without touching this.
  std::variant<std::monostate, std::shared_ptr<const std::string>, std::weak_ptr<Clip>, std::shared_ptr<Object>> ref_;
};

// Equality as the game's scripts compare: no value equals only no value; a
// text and a number compare as numbers; two texts compare as texts; clips
// and objects by identity.
bool equals(const Value& a, const Value& b);
// Ordered comparison through the arithmetic view.
inline bool less(const Value& a, const Value& b) { return a.num() < b.num(); }

// Shortest text that reads back as the same double ("3", "-54", "275.9").
std::string formatNumber(double n);
// Parses a whole text as a number; NaN when it does not read as one.
double parseNumber(std::string_view s);
// A number as an int, towards zero; beyond the int range the nearest end,
// NaN 0. A plain int() of such numbers is undefined.
inline int toInt(double n) {
  if (std::isnan(n)) return 0;
  if (n >= 2147483647.0) return 2147483647;
  if (n <= -2147483648.0) return -2147483647 - 1;
  return int(n);
}

// Case-folded key for variable and instance names.
std::string foldCase(std::string_view s);
inline bool hasUpper(std::string_view s) {
  for (char c : s)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}

// Hash of a name with its case folded, computed without building a string.
inline uint32_t foldedHash(std::string_view s) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (char c : s) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    h = (h ^ uint8_t(c)) * 16777619u;
  }
  return h;
}
inline bool foldedEqual(std::string_view folded, std::string_view name) {
  if (folded.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != folded[i]) return false;
  }
  return true;
}

// A map keyed by names without regard to case. Scripts look names up every
// frame: a flat vector sorted by stored hashes never allocates to look up
// and stays small in memory.
template <class T>
class NameIndex {
 public:
  struct Entry {
    uint32_t hash;
    std::string key;  // folded
    T value;
  };
  T* find(std::string_view name) {
    uint32_t h = foldedHash(name);
    for (size_t i = lower(h); i < items_.size() && items_[i].hash == h; ++i)
      if (foldedEqual(items_[i].key, name)) return &items_[i].value;
    return nullptr;
  }
  const T* find(std::string_view name) const { return const_cast<NameIndex*>(this)->find(name); }
  T& slot(std::string_view name) {
    if (T* v = find(name)) return *v;
    uint32_t h = foldedHash(name);
    auto at = items_.insert(items_.begin() + long(lower(h)), Entry{h, foldCase(name), T{}});
    return at->value;
  }
  void erase(std::string_view name) {
    uint32_t h = foldedHash(name);
    for (size_t i = lower(h); i < items_.size() && items_[i].hash == h; ++i)
      if (foldedEqual(items_[i].key, name)) {
        items_.erase(items_.begin() + long(i));
        return;
      }
  }
  void clear() { items_.clear(); }
  // Replaces everything with these pairs in one sort, so loading n names
  // costs n log n rather than n inserts into a sorted vector. A name given
  // twice keeps its last value.
  void assign(std::vector<std::pair<std::string, T>> pairs) {
    std::vector<Entry> all;
    all.reserve(pairs.size());
    for (auto& [k, v] : pairs) all.push_back(Entry{foldedHash(k), foldCase(k), std::move(v)});
    std::stable_sort(all.begin(), all.end(),
                     [](const Entry& a, const Entry& b) { return a.hash != b.hash ? a.hash < b.hash : a.key < b.key; });
    items_.clear();
    for (auto& e : all) {
      if (!items_.empty() && items_.back().hash == e.hash && items_.back().key == e.key)
        items_.back() = std::move(e);
      else
        items_.push_back(std::move(e));
    }
  }
  size_t size() const { return items_.size(); }
  const std::vector<Entry>& items() const { return items_; }

 private:
  // Kept sorted by hash: lookups are a binary search, however many
  // variables the main timeline gathers.
  size_t lower(uint32_t h) const {
    size_t lo = 0, hi = items_.size();
    while (lo < hi) {
      size_t mid = (lo + hi) / 2;
      if (items_[mid].hash < h)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }
  std::vector<Entry> items_;
};

// Variables of a clip; names match without regard to case.
class VarMap {
 public:
  const Value* find(std::string_view name) const;
  Value get(std::string_view name) const;
  void set(std::string_view name, Value v);
  void erase(std::string_view name);
  // Replaces every variable; a name given twice keeps its last value.
  void assign(std::vector<std::pair<std::string, Value>> pairs);
  bool has(std::string_view name) const { return find(name) != nullptr; }
  size_t size() const { return map_.size(); }
  template <class F>
  void forEach(F f) const {
    for (auto& e : map_.items()) f(e.value.first, e.value.second);
  }

 private:
  // folded name -> (name as first written, value)
  NameIndex<std::pair<std::string, Value>> map_;
};

}  // namespace rt
