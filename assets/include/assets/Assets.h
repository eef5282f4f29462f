#pragma once

namespace velmora::assets {

// Makes the pictures compiled into the program available under "/org/velmora/pictures/<name>".
// Safe to call any number of times; the bundle is registered on the first call only.
void ensureRegistered();

}  // namespace velmora::assets
