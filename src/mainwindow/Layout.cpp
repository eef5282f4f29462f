#include "mainwindow/Velmora.h"

#include "platform/forms/Handler.h"

namespace velmora::mainwindow {

using forms::Twips;

void Velmora::Form_Resize() { applyLayout(); }

// The right-hand controls keep their distance from the right edge, the address box and the view
// follow the width, the view follows the height. W and H are the outer size, frame included. A
// negative width or height is refused by the control and that step is skipped; a negative left edge
// is applied as it is.
void Velmora::applyLayout() {
  forms::runEveryStep({
      [&] { skins.setLeft(Width() - 1285); },
      [&] { Picture12.setLeft(Width() - 1255); },
      [&] { Picture13.setLeft(Width() - 850); },
      [&] { Picture14.setLeft(Width() - 845); },
      [&] { WebBrowser1->setWidth(Width() - 100); },
      [&] {
        // Tests the view's own height, read before the step, and the window state, on every pass.
        if (WebBrowser1->Height() > 100 && WindowState() != forms::WindowState::Minimized)
          WebBrowser1->setHeight(Height() - 1570);
      },
      [&] { Text1.setWidth(Width() - 1500); },
      [&] { Picture3.setLeft(Width() - 1700); },
  });
}

}  // namespace velmora::mainwindow
