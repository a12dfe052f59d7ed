/*
 * Moves a window from Loaded to Unloading, and back when the handler cancels.
 */
#include "platform/unload.hpp"

namespace glider {

bool FormUnload::Begin(FormEvents& form, UnloadMode mode) {
  if (stage_ != Stage::Loaded) {
    return false;
  }
  // Set before the handler runs, so that a request made inside it is refused above.
  stage_ = Stage::Unloading;
  std::int16_t cancel = 0;
  form.Form_QueryUnload(cancel, static_cast<std::int16_t>(mode));
  if (cancel != 0) {
    stage_ = Stage::Loaded;
    return false;
  }
  return true;
}

}  // namespace glider
