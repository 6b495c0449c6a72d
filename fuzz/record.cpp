// The record reader on any bytes: a record it accepts writes back to a
// text that reads the same.
#include <cstdlib>
#include <string>

#include "fuzz/fuzz.h"
#include "runtime/records.h"

namespace {

bool same(const rt::RecordStore::Records& a, const rt::RecordStore::Records& b) {
  return rt::RecordStore::encode(a) == rt::RecordStore::encode(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  rt::RecordStore::Records all;
  if (rt::RecordStore::decode(text, all)) {
    rt::RecordStore::Records again;
    if (!rt::RecordStore::decode(rt::RecordStore::encode(all), again) || !same(all, again)) std::abort();
  }
  rt::VarMap old;
  if (rt::RecordStore::decodeLegacy(text, old)) {
    rt::RecordStore::Records one{{"r", old}}, again;
    if (!rt::RecordStore::decode(rt::RecordStore::encode(one), again) || !same(one, again)) std::abort();
  }
  return 0;
}
