/*
 * Converts and compares script values and stores them by name. A value's kind decides how its
 * number, text and truth are derived, and equals() builds on the same views once it has dealt with
 * the kinds that must not be compared as numbers. Clips are held weakly, so a clip value can go
 * dead while its kind stays Clip. VarMap adds the spelling of each name on top of the case-blind
 * index.
 */
#include "runtime/value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "runtime/clip.h"

namespace rt {

// A null clip becomes no value at all, so kind Clip implies that ref_ holds a weak pointer, which
// clip() relies on.
Value::Value(std::shared_ptr<Clip> c) : kind_(c ? Kind::Clip : Kind::Undefined) {
  if (c) ref_ = std::weak_ptr<Clip>(c);
}

std::shared_ptr<Clip> Value::clip() const {
  if (kind_ != Kind::Clip) return nullptr;
  // Null both when the clip has been destroyed and when it is still alive but marked removed.
  auto c = std::get<std::weak_ptr<Clip>>(ref_).lock();
  return (c && !c->removed()) ? c : nullptr;
}

const std::string& Value::text() const {
  // Static so that a reference can be returned for the other kinds.
  static const std::string none;
  return kind_ == Kind::Text ? *std::get<std::shared_ptr<const std::string>>(ref_) : none;
}

double parseNumber(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  s = s.substr(b, e - b);
  if (s.empty()) return std::numeric_limits<double>::quiet_NaN();
  // A bare "0x" is too short for this branch and ends as NaN below, since the decimal parse stops
  // at the x. "0x1F" gives 31.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    unsigned long long v = 0;
    auto r = std::from_chars(s.data() + 2, s.data() + s.size(), v, 16);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(v);
  }
  std::string_view t = s;
  // from_chars accepts a minus sign but no plus.
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t == "Infinity") return std::numeric_limits<double>::infinity();
  if (t == "-Infinity") return -std::numeric_limits<double>::infinity();
  double v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // Both checks matter: "12px" parses as 12 but stops early, and "1e999" is out of range; each
  // gives NaN.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::numeric_limits<double>::quiet_NaN();
  return v;
}

std::string formatNumber(double n) {
  if (std::isnan(n)) return "NaN";
  if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
  // Also catches negative zero, which to_chars would write as "-0".
  if (n == 0) return "0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  std::string s(buf, r.ptr);
  // to_chars may pick exponent form for large or tiny numbers; keep it, it
  // reads back exactly.
  return s;
}

double Value::num() const {
  switch (kind_) {
    case Kind::Undefined: return 0;
    case Kind::Number:
    case Kind::Bool: return num_;
    case Kind::Text: return parseNumber(text());
    case Kind::Clip:
    case Kind::Object: return std::numeric_limits<double>::quiet_NaN();
  }
  return 0;
}

std::string Value::str() const {
  switch (kind_) {
    case Kind::Undefined: return "";
    case Kind::Number: return formatNumber(num_);
    case Kind::Bool: return num_ != 0 ? "true" : "false";
    case Kind::Text: return text();
    case Kind::Clip: {
      auto c = clip();
      return c ? c->path() : "";
    }
    case Kind::Object: return "[object]";
  }
  return "";
}

bool Value::truthy() const {
  switch (kind_) {
    case Kind::Undefined: return false;
    case Kind::Number:
    // NaN != 0 is true, so NaN needs its own test to count as false.
    case Kind::Bool: return num_ != 0 && !std::isnan(num_);
    case Kind::Text: return !text().empty();
    case Kind::Clip: return clip() != nullptr;
    case Kind::Object: return object<Object>() != nullptr;
  }
  return false;
}

bool equals(const Value& a, const Value& b) {
  using K = Value::Kind;
  // Must come first: num() of no value is 0, which would otherwise equal the number 0.
  if (a.isUndefined() || b.isUndefined()) return a.isUndefined() && b.isUndefined();
  if (a.kind() == K::Text && b.kind() == K::Text) return a.text() == b.text();
  if (a.kind() == K::Clip || b.kind() == K::Clip) return a.kind() == b.kind() && a.clip() == b.clip();
  if (a.kind() == K::Object || b.kind() == K::Object)
    return a.kind() == b.kind() && a.object<Object>() == b.object<Object>();
  // Mixed kinds land here: true equals 1 and "5" equals 5, while "abc" is NaN and equals no
  // number.
  return a.num() == b.num();
}

std::string foldCase(std::string_view s) {
  std::string r(s);
  // Folds ASCII letters only, exactly as foldedHash and foldedEqual do; if they differed, stored
  // keys would not be found.
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// The pointer goes into the index's vector, so adding or erasing a name can invalidate it.
const Value* VarMap::find(std::string_view name) const {
  auto* e = map_.find(name);
  return e ? &e->second : nullptr;
}

Value VarMap::get(std::string_view name) const {
  auto* v = find(name);
  return v ? *v : Value();
}

void VarMap::set(std::string_view name, Value v) {
  auto& e = map_.slot(name);
  // An empty spelling marks a fresh slot. Setting "Score" and then "SCORE" changes the value but
  // keeps "Score".
  if (e.first.empty()) e.first = std::string(name);
  e.second = std::move(v);
}

void VarMap::erase(std::string_view name) { map_.erase(name); }

void VarMap::assign(std::vector<std::pair<std::string, Value>> pairs) {
  std::vector<std::pair<std::string, std::pair<std::string, Value>>> named;
  named.reserve(pairs.size());
  // k is copied twice, as lookup key and as spelling. With duplicates the last pair wins whole,
  // spelling included, unlike in set().
  for (auto& [k, v] : pairs) named.emplace_back(k, std::pair<std::string, Value>(k, std::move(v)));
  map_.assign(std::move(named));
}

}  // namespace rt
