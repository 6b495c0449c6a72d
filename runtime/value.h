// A loosely typed value as the game's scripts see it: nothing, a number, a
// text, a boolean, a clip or an opaque object (sounds, records).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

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
  Value(const char* s) : kind_(Kind::Text), text_(s) {}
  Value(std::string s) : kind_(Kind::Text), text_(std::move(s)) {}
  Value(std::string_view s) : kind_(Kind::Text), text_(s) {}
  Value(std::shared_ptr<Clip> c);
  Value(std::shared_ptr<Object> o) : kind_(Kind::Object), obj_(std::move(o)) {}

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
  const std::string& text() const { return text_; }
  std::shared_ptr<Clip> clip() const;
  template <class T>
  std::shared_ptr<T> object() const {
    return std::dynamic_pointer_cast<T>(obj_);
  }

 private:
  Kind kind_ = Kind::Undefined;
  double num_ = 0;
  std::string text_;
  std::weak_ptr<Clip> clip_;
  std::shared_ptr<Object> obj_;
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

// Case-folded key for variable and instance names.
std::string foldCase(std::string_view s);

// Variables of a clip; names match without regard to case.
class VarMap {
 public:
  const Value* find(std::string_view name) const;
  Value get(std::string_view name) const;
  void set(std::string_view name, Value v);
  void erase(std::string_view name);
  bool has(std::string_view name) const { return find(name) != nullptr; }
  size_t size() const { return map_.size(); }
  template <class F>
  void forEach(F f) const {
    for (auto& [k, v] : map_) f(v.first, v.second);
  }

 private:
  // folded name -> (name as first written, value)
  std::unordered_map<std::string, std::pair<std::string, Value>> map_;
};

}  // namespace rt
