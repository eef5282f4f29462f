#pragma once

#include "Canvas.h"

namespace velmora::assets::generator {

// Every picture of the program is drawn by one of these onto a canvas of its final size.

// Backgrounds.cpp: the five skins and the dark pattern behind the small windows (1024 x 768).
void drawThreads(Canvas& c);       // bg1
void drawGreenClouds(Canvas& c);   // bg2
void drawSpheres(Canvas& c);       // bg3
void drawFireClouds(Canvas& c);    // bg4
void drawSparkles(Canvas& c);      // bg5
void drawDarkPattern(Canvas& c);   // dark-pattern

// Artwork.cpp: the splash picture, the logo and the three window icons.
void drawSplash(Canvas& c);    // 250 x 250
void drawLogo(Canvas& c);      // 100 x 20
void drawAppIcon(Canvas& c);   // 32 x 32
void drawInfoIcon(Canvas& c);  // 32 x 32
void drawMailIcon(Canvas& c);  // 32 x 32

// Buttons.cpp: the picture buttons, released (grey) and pressed (in the button's colour).
enum class Symbol { Back, Forward, Stop, Refresh, Home, Search, Info, Mail, Skins };
void drawBallButton(Canvas& c, Symbol symbol, const Colour* pressedColour);  // 25 x 25
void drawCloseButton(Canvas& c, const Colour* pressedColour);                 // 42 x 26

}  // namespace velmora::assets::generator
