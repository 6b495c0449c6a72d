#include "runtime/value.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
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

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool equalsFolded(std::string_view s, std::string_view lower) {
  if (s.size() != lower.size()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (char(std::tolower(static_cast<unsigned char>(s[i]))) != lower[i]) return false;
  return true;
}

// Whether a whole text is a number in the decimal, "inf" or "nan" forms,
// without hex or surrounding space. Sets `nonzero` when a mantissa digit is
// not 0, to tell an underflow from a written zero.
bool wellFormed(std::string_view s, bool& nonzero) {
  nonzero = false;
  if (!s.empty() && s[0] == '-') s.remove_prefix(1);
  if (equalsFolded(s, "inf") || equalsFolded(s, "infinity") || equalsFolded(s, "nan")) return true;
  if (s.size() > 4 && equalsFolded(s.substr(0, 4), "nan(") && s.back() == ')') {
    for (char c : s.substr(4, s.size() - 5))
      if (!isDigit(c) && !std::isalpha(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
  }
  size_t i = 0, digits = 0;
  for (; i < s.size() && isDigit(s[i]); ++i, ++digits) nonzero |= s[i] != '0';
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && isDigit(s[i]); ++i, ++digits) nonzero |= s[i] != '0';
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t first = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    if (i == first) return false;
  }
  return i == s.size();
}

// The decimal digits and exponent of a number written with `digits`
// significant digits, correctly rounded: 275.9 with 4 is "2759", 2.
struct Decimal {
  std::string digits;
  int exponent = 0;
};
Decimal decimal(double n, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, n);
  Decimal d;
  const char* p = buf;
  for (; *p != 'e'; ++p)
    if (isDigit(*p)) d.digits += *p;
  d.exponent = std::atoi(p + 1);
  return d;
}
// The same digits one unit higher in the last place (99 becomes 10 with the
// exponent one more).
Decimal nextUp(Decimal d) {
  size_t i = d.digits.size();
  while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
  if (i == 0) {
    d.digits.insert(d.digits.begin(), '1');
    d.digits.pop_back();
    ++d.exponent;
  } else {
    ++d.digits[i - 1];
  }
  return d;
}
bool readsBackAs(const Decimal& d, double n) {
  std::string text = d.digits.substr(0, 1) + "." + d.digits.substr(1) + "e" + std::to_string(d.exponent);
  return std::strtod(text.c_str(), nullptr) == n;
}

// The fewest significant digits that read back as n; of several such, the
// one nearest to n.
Decimal shortest(double n) {
  // Whole numbers of up to 15 digits, the usual case, are their own digits.
  if (n < 1e15 && n == std::trunc(n)) {
    Decimal d{std::to_string(static_cast<long long>(n)), 0};
    d.exponent = int(d.digits.size()) - 1;
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
  }
  int exp2 = 0;
  // Just above a power of two the gap below is half the gap above, so the
  // nearest digits may fall outside while the next ones up still read back.
  const bool lopsided = std::frexp(n, &exp2) == 0.5 && exp2 > std::numeric_limits<double>::min_exponent;
  for (int digits = 1;; ++digits) {
    Decimal d = decimal(n, digits);
    if (digits >= 17 || readsBackAs(d, n)) return d;
    if (lopsided) {
      Decimal up = nextUp(d);
      if (readsBackAs(up, n)) return up;
    }
  }
}

}  // namespace

double parseNumber(std::string_view s) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  s = s.substr(b, e - b);
  if (s.empty()) return nan;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    unsigned long long v = 0;
    auto r = std::from_chars(s.data() + 2, s.data() + s.size(), v, 16);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return nan;
    return static_cast<double>(v);
  }
  std::string_view t = s;
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t == "Infinity") return std::numeric_limits<double>::infinity();
  if (t == "-Infinity") return -std::numeric_limits<double>::infinity();
  bool nonzero = false;
  if (!wellFormed(t, nonzero)) return nan;
  // strtod reads the C locale's point, which the game never changes; the
  // text was checked above, so it reads all of it.
  const std::string text(t);
  const double v = std::strtod(text.c_str(), nullptr);
  // Out of range either way reads as no number: beyond the largest double,
  // or so small that nothing but zero is left of written digits.
  const bool written = !std::isalpha(static_cast<unsigned char>(t[t[0] == '-' ? 1 : 0]));
  if (written && (std::isinf(v) || (v == 0 && nonzero))) return nan;
  return v;
}

std::string formatNumber(double n) {
  if (std::isnan(n)) return "NaN";
  if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
  if (n == 0) return "0";
  const std::string sign = n < 0 ? "-" : "";
  const Decimal d = shortest(std::fabs(n));
  const int count = int(d.digits.size()), exp = d.exponent;
  // Scientific ("2.5e-07", at least two exponent digits) or plain,
  // whichever is shorter; plain on a tie.
  std::string expText = std::to_string(exp < 0 ? -exp : exp);
  if (expText.size() < 2) expText.insert(0, "0");
  std::string sci =
      d.digits.substr(0, 1) + (count > 1 ? "." + d.digits.substr(1) : "") + (exp < 0 ? "e-" : "e+") + expText;
  size_t plainSize = exp >= count - 1 ? size_t(exp + 1) : exp >= 0 ? size_t(count + 1) : size_t(count + 1 - exp);
  if (sci.size() < plainSize) return sign + sci;
  if (exp >= count - 1) {
    // A whole number: all its digits, exactly, not the shortest ones padded.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", std::fabs(n));
    return sign + buf;
  }
  if (exp >= 0) return sign + d.digits.substr(0, size_t(exp + 1)) + "." + d.digits.substr(size_t(exp + 1));
  return sign + "0." + std::string(size_t(-exp - 1), '0') + d.digits;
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
