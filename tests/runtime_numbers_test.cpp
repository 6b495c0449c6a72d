// Numbers as texts and back: scripts, traces and records keep these texts, so
// every build must write and read them byte for byte alike.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "runtime/value.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(Numbers, WriteTheShortestTextThatReadsBack) {
  struct Case {
    double n;
    const char* text;
  } cases[] = {
      // whole numbers, plain while that is no longer than the exponent form
      {3, "3"},
      {-54, "-54"},
      {100, "100"},
      {2147483647.0, "2147483647"},
      {-2147483648.0, "-2147483648"},
      {123456789012345.0, "123456789012345"},
      {2052000000, "2.052e+09"},
      {1e15, "1e+15"},
      {9007199254740993.0, "9007199254740992"},
      // a long whole number in plain form has all its exact digits
      {1.2345678901234568e20, "123456789012345683968"},
      {0x1p60, "1152921504606846976"},
      {4.35e17, "4.35e+17"},
      {1e21, "1e+21"},
      {1e23, "1e+23"},
      {1e100, "1e+100"},
      // fractions: shortest round trip
      {275.9, "275.9"},
      {0.03, "0.03"},
      {0.5, "0.5"},
      {-0.25, "-0.25"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3, "0.3333333333333333"},
      {-2.0 / 3, "-0.6666666666666666"},
      {33.333333333333336, "33.333333333333336"},
      {0.00012, "0.00012"},
      {0.0001, "1e-04"},
      {9.5e-5, "9.5e-05"},
      {1.5e-5, "1.5e-05"},
      {1e-7, "1e-07"},
      {0x1p-60, "8.673617379884035e-19"},
      {123.456e-200, "1.23456e-198"},
      // extremes
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {-std::numeric_limits<double>::max(), "-1.7976931348623157e+308"},
      {0x1p-1022, "2.2250738585072014e-308"},
      {5e-324, "5e-324"},
      // just above a power of two the nearest digits of that length do not
      // read back; the next ones up do
      {0x1p-1017, "7.120236347223045e-307"},
      {0x1p-957, "8.209073602596753e-289"},
      {0x1p-791, "7.678447687145631e-239"},
      // what the scripts see for no numbers
      {0.0, "0"},
      {-0.0, "0"},
      {kNaN, "NaN"},
      {-kNaN, "NaN"},
      {kInf, "Infinity"},
      {-kInf, "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::formatNumber(c.n), c.text) << c.text;
}

TEST(Numbers, ReadWholeTextsOnly) {
  struct Case {
    const char* text;
    double n;  // kNaN: reads as no number
  } cases[] = {
      {"5", 5},
      {" 12 ", 12},
      {"\t3\n", 3},
      {"00012", 12},
      {"+7", 7},
      {"+-5", -5},
      {".5", 0.5},
      {"5.", 5},
      {"1.e5", 1e5},
      {"1e5", 1e5},
      {"1E+05", 1e5},
      {"1e0000000000000000000000005", 1e5},
      {"0e999", 0},
      {"1e-310", 1e-310},
      {"2.5e-324", 5e-324},
      {"1.7976931348623158e308", std::numeric_limits<double>::max()},
      {"0x10", 16},
      {"0X1f", 31},
      {"Infinity", kInf},
      {"-Infinity", -kInf},
      {"+Infinity", kInf},
      {"inf", kInf},
      {"-INF", -kInf},
      {"infinity", kInf},
      // not numbers
      {"", kNaN},
      {"  ", kNaN},
      {"abc", kNaN},
      {"--1", kNaN},
      {"1 2", kNaN},
      {"1_0", kNaN},
      {".e5", kNaN},
      {"1e", kNaN},
      {"1e+", kNaN},
      {"0x", kNaN},
      {"0xg", kNaN},
      {"0x-1", kNaN},
      {"-0x10", kNaN},
      {"0x1ffffffffffffffff", kNaN},
      {"infinit", kNaN},
      {"nan", kNaN},
      {"nan(12)", kNaN},
      {"nan(", kNaN},
      // out of range either way
      {"1e400", kNaN},
      {"-1e400", kNaN},
      {"1.7976931348623159e308", kNaN},
      {"1e-400", kNaN},
      {"2e-324", kNaN},
      {"1e-2147483649", kNaN},
  };
  for (const auto& c : cases) {
    const double n = rt::parseNumber(c.text);
    if (std::isnan(c.n))
      EXPECT_TRUE(std::isnan(n)) << '"' << c.text << "\" read as " << n;
    else
      EXPECT_EQ(n, c.n) << '"' << c.text << '"';
  }
  EXPECT_TRUE(std::signbit(rt::parseNumber("-0")));
}

#if defined(__cpp_lib_to_chars)
// Where the library has floating-point to_chars, the text is exactly its
// shortest form, over numbers of every magnitude, and reads back.
TEST(Numbers, WriteAsTheStandardLibraryDoes) {
  std::mt19937_64 random(23);
  for (int i = 0; i < 200000; ++i) {
    const uint64_t u = random();
    double n = 0;
    switch (i % 4) {
      case 0: std::memcpy(&n, &u, sizeof n); break;
      case 1: n = double(int64_t(u) >> (u % 64)); break;
      case 2: n = double(int64_t(u % 200001) - 100000) / 100.0 * std::pow(10.0, int(u >> 50) % 40 - 20); break;
      default: n = std::ldexp(1.0, int(u % 2098) - 1074); break;
    }
    if (std::isnan(n) || std::isinf(n) || n == 0) continue;
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
    const std::string text = rt::formatNumber(n);
    ASSERT_EQ(text, std::string(buf, end)) << std::hexfloat << n;
    ASSERT_EQ(rt::parseNumber(text), n) << text;
  }
}
#endif

}  // namespace
