#include "app/Shortcuts.h"

#include "mainwindow/Velmora.h"

namespace velmora::app {

using forms::Key;
using forms::keyFor;
using mainwindow::Velmora;
namespace shift = forms::shift;

namespace {

struct Shortcut {
  Key key;
  int shiftState;
  // Returns whether it took the key; a key it leaves goes on to the focused control.
  bool (*action)(Velmora&);
};

// A button's shortcut takes its key even when the button is disabled, so that the page never sees
// it in the button's place.
template <forms::PictureBox Velmora::*button>
bool push(Velmora& w) {
  w.pushByKey(w.*button);
  return true;
}

bool focusAddressBox(Velmora& w) {
  w.Text1.SetFocus();
  w.Text1.setSelStart(0);
  w.Text1.setSelLength(w.Text1.length());
  return true;
}

// Esc stops a page that is loading, as the stop button does, while the focus is in the address box.
bool stopFromAddressBox(Velmora& w) {
  if (w.ActiveControl() != &w.Text1 || !w.WebBrowser1->Busy()) return false;
  return push<&Velmora::stopb>(w);
}

bool zoomIn(Velmora& w) {
  w.WebBrowser1->ZoomIn();
  return true;
}

bool zoomOut(Velmora& w) {
  w.WebBrowser1->ZoomOut();
  return true;
}

bool resetZoom(Velmora& w) {
  w.WebBrowser1->ResetZoom();
  return true;
}

const Shortcut kShortcuts[] = {
    {keyFor('L'), shift::kCtrl, focusAddressBox},
    {keyFor('D'), shift::kAlt, focusAddressBox},
    {Key::F6, shift::kNone, focusAddressBox},
    {Key::Left, shift::kAlt, push<&Velmora::zurueck>},
    {Key::Right, shift::kAlt, push<&Velmora::vor>},
    {Key::F5, shift::kNone, push<&Velmora::aktual>},
    {keyFor('R'), shift::kCtrl, push<&Velmora::aktual>},
    {Key::Home, shift::kAlt, push<&Velmora::startseite>},
    {Key::Escape, shift::kNone, stopFromAddressBox},
    // Plus is often a shifted key: Ctrl+Shift+"+" is Ctrl+Plus as well.
    {Key::Plus, shift::kCtrl, zoomIn},
    {Key::Plus, shift::kCtrl | shift::kShift, zoomIn},
    {Key::Add, shift::kCtrl, zoomIn},
    {Key::Minus, shift::kCtrl, zoomOut},
    {Key::Subtract, shift::kCtrl, zoomOut},
    {keyFor('0'), shift::kCtrl, resetZoom},
    {Key::NumPad0, shift::kCtrl, resetZoom},
    {keyFor('Q'), shift::kCtrl, push<&Velmora::Picture13>},
};

}  // namespace

void Shortcuts::attach(Velmora& window) {
  window.onKeyDown = [&window](Key key, int shiftState) { return run(window, key, shiftState); };
}

bool Shortcuts::run(Velmora& window, Key key, int shiftState) {
  for (const Shortcut& s : kShortcuts)
    if (s.key == key && s.shiftState == shiftState) return s.action(window);
  return false;
}

}  // namespace velmora::app
