#pragma once

// Easing functions of the common form: time t of duration d, starting at b and changing by c.
// The cubic ones shape the frame animation; the map eases its moves with QZEaseInOutCubic.
double QZEaseInQuad(double t, double b, double c, double d);
double QZEaseOutQuad(double t, double b, double c, double d);
double QZEaseInOutQuad(double t, double b, double c, double d);
double QZEaseInCubic(double t, double b, double c, double d);
double QZEaseOutCubic(double t, double b, double c, double d);
double QZEaseInOutCubic(double t, double b, double c, double d);

// The eased progress of linear progress p by an animation curve as the platform numbers them:
// 0 cubic ease-in-out, 1 cubic ease-in, 2 cubic ease-out, anything else linear. Every curve maps
// 0 to 0 and 1 to exactly 1.
double QZCubicProgress(unsigned curve, double p);
