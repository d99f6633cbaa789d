#pragma once

// The zoom rule every map object shares. A fractional zoom z = n + f shows tiles of level n drawn
// 1 to 1.5 times their size in the lower half of a level, and tiles of level n + 1 drawn 0.75 to 1
// times their size from the middle of the level on, so that the world grows linearly between
// quarter levels and never jumps when the tile level switches.

// The on-screen scale of a tile at a zoom: 1 + f below the middle of a level, else 0.5 + 0.5 f.
double QZMapZoomScaleFactor(double zoom);
// The tile level shown at a zoom with its scale factor; 0 for a zoom that is not finite.
int QZMapEffectiveZoomLevel(double zoom, double factor);
int QZMapEffectiveZoomForZoom(double zoom);
// The world's size in pixels at a zoom for tiles of `tileSize` pixels.
double QZMapScaleForZoom(double zoom, double tileSize);
// The nearest integer when the value lies within 0.01 of it, else the value itself.
double QZMapSnapToInteger(double value);
