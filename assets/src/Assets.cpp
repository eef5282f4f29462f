#include "assets/Assets.h"

#include <mutex>

// Made by glib-compile-resources with --manual-register. Registering by hand, from a function the
// program calls, keeps the linker from dropping the bundle out of the static library.
extern "C" void velmora_pictures_register_resource(void);

namespace velmora::assets {

void ensureRegistered() {
  static std::once_flag once;
  std::call_once(once, [] { velmora_pictures_register_resource(); });
}

}  // namespace velmora::assets
