// Placeholder until the cairo renderer lands.
#include "runtime/render/render.h"

namespace render {
bool writeScreenshot(const rt::Library&, rt::Player&, const std::string&, const std::string&, std::string& err) {
  err = "the renderer is not built yet";
  return false;
}
}  // namespace render
