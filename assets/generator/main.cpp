// Draws every picture of the program into one folder, from which the build compiles them into the
// program as resources. Usage: velmora_picture_generator OUTPUT_FOLDER
//
// With --app-icon it draws the window icon at another size, for the desktop's icon theme:
// velmora_picture_generator --app-icon SIZE OUTPUT_FILE

#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Pictures.h"

using namespace velmora::assets::generator;

namespace {

struct Picture {
  std::string name;
  int width, height;
  bool alpha;
  std::function<void(Canvas&)> draw;
  // Stored as JPEG (the large opaque pictures), else as PNG. The build's list of photos says the same.
  bool photo = false;
};

std::vector<Picture> allPictures() {
  std::vector<Picture> list = {
      {"bg1", 1024, 768, false, drawThreads, true},
      {"bg2", 1024, 768, false, drawGreenClouds, true},
      {"bg3", 1024, 768, false, drawSpheres, true},
      {"bg4", 1024, 768, false, drawFireClouds, true},
      {"bg5", 1024, 768, false, drawSparkles, true},
      {"dark-pattern", 1024, 768, false, drawDarkPattern, true},
      {"splash", 250, 250, false, drawSplash, true},
      {"logo", 100, 20, false, drawLogo},
      {"app-icon", 32, 32, true, drawAppIcon},
      {"info-icon", 32, 32, true, drawInfoIcon},
      {"mail-icon", 32, 32, true, drawMailIcon},
  };
  struct Button {
    const char* name;
    Symbol symbol;
    Colour pressed;
  };
  static const Button buttons[] = {
      {"button-back", Symbol::Back, Colour::rgb(40, 110, 255)},
      {"button-forward", Symbol::Forward, Colour::rgb(40, 110, 255)},
      {"button-stop", Symbol::Stop, Colour::rgb(235, 40, 30)},
      {"button-refresh", Symbol::Refresh, Colour::rgb(40, 200, 60)},
      {"button-home", Symbol::Home, Colour::rgb(40, 200, 60)},
      {"button-search", Symbol::Search, Colour::rgb(40, 200, 60)},
      {"button-info", Symbol::Info, Colour::rgb(20, 210, 230)},
      {"button-mail", Symbol::Mail, Colour::rgb(40, 200, 60)},
      {"button-skins", Symbol::Skins, Colour::rgb(245, 215, 30)},
  };
  for (const Button& b : buttons) {
    const Symbol s = b.symbol;
    const Colour* pressed = &b.pressed;
    list.push_back({b.name, 25, 25, false, [s](Canvas& c) { drawBallButton(c, s, nullptr); }});
    list.push_back({std::string(b.name) + "-pressed", 25, 25, false,
                    [s, pressed](Canvas& c) { drawBallButton(c, s, pressed); }});
  }
  static const Colour violet = Colour::rgb(150, 70, 235);
  list.push_back({"button-close", 42, 26, false, [](Canvas& c) { drawCloseButton(c, nullptr); }});
  list.push_back({"button-close-pressed", 42, 26, false, [](Canvas& c) { drawCloseButton(c, &violet); }});
  return list;
}

// The window icon is drawn on a 32-pixel grid; larger and smaller icons scale that grid, so every
// size shows the same artwork.
void drawAppIconAt(int size, const std::string& file) {
  constexpr int kGrid = 32;
  if (size < 8 || size > 1024) throw std::invalid_argument("icon size out of range: " + std::to_string(size));
  Canvas canvas(size, size, true);
  cairo_scale(canvas.cr(), double(size) / kGrid, double(size) / kGrid);
  drawAppIcon(canvas);
  canvas.writePng(file);
}

}  // namespace

int main(int argc, char** argv) {
  const bool icon = argc == 4 && std::string(argv[1]) == "--app-icon";
  if (argc != 2 && !icon) {
    std::cerr << "usage: " << argv[0] << " OUTPUT_FOLDER\n"
              << "       " << argv[0] << " --app-icon SIZE OUTPUT_FILE\n";
    return 2;
  }
  try {
    if (icon) {
      drawAppIconAt(std::stoi(argv[2]), argv[3]);
      return 0;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    for (const Picture& p : allPictures()) {
      Canvas canvas(p.width, p.height, p.alpha);
      p.draw(canvas);
      if (p.photo)
        canvas.writeJpeg((out / (p.name + ".jpg")).string(), 92);
      else
        canvas.writePng((out / (p.name + ".png")).string());
    }
  } catch (const std::exception& e) {
    std::cerr << argv[0] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
