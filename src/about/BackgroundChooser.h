#pragma once

namespace velmora::about {

// The main window's background skins as the About window's options reach them.
class BackgroundChooser {
 public:
  virtual ~BackgroundChooser() = default;
  // Shows background n (1 to 5) and hides the other four.
  virtual void showBackground(int n) = 0;
};

}  // namespace velmora::about
