#include "mainwindow/Velmora.h"

namespace velmora::mainwindow {

// Needs no knowledge of which background was shown before; restores "exactly one visible" from any
// state. Switching only changes visibility: every picture was decoded when the window loaded.
void Velmora::showBackground(int n) {
  forms::PictureBox* backgrounds[] = {&BG1, &BG2, &BG3, &BG4, &BG5};
  for (int i = 0; i < 5; ++i) backgrounds[i]->setVisible(i + 1 == n);
}

}  // namespace velmora::mainwindow
