#pragma once

#include "platform/graphics/BezierPath.h"

#include <QPainterPath>
#include <optional>

// Shapes drawn by chart drawers, markers, map controls and tile badges (y-up space).

platform::BezierPath bezierPathWithLineFrom(QPointF from, QPointF to);
// Left, top and right sides of the rectangle: no bottom.
platform::BezierPath bezierPathWithOpenBottomRect(const QRectF& rect);
// Sides from y + startOffset and to y + endOffset with a rounded edge at the top (or, flipped,
// from the top down with the rounded edge at y).
void appendOpenRoundRectCurve(platform::BezierPath& path, const QRectF& rect, double radius, double yStartOffset,
                              double yEndOffset, bool flipped);
platform::BezierPath bezierPathWithOpenRoundRectCurve(const QRectF& rect, double radius, double yStartOffset,
                                                      double yEndOffset, bool flipped);
// The open shape with its rounded edge at the bottom.
platform::BezierPath bezierPathWithOpenRoundRectReversedCurve(const QRectF& rect, double radius, double yStartOffset,
                                                              double yEndOffset);
// The open rounded shape closed by a curve from its end back to its start: a gloss shape.
platform::BezierPath bezierPathWithPlasticEffectRoundRect(const QRectF& rect, double radius, double yStartOffset,
                                                          double yEndOffset, bool flipped);
// A five-pointed star; a ratio outside 0 ≤ ratio < 1 gives a pentagon. alignY puts the
// two upper side points on half-pixel heights.
platform::BezierPath bezierPathWithFivePointStarCenteredAt(QPointF center, double radius, double innerRadiusRatio,
                                                           bool alignY);
platform::BezierPath bezierPathWithFivePointStarCenteredAt(QPointF center, double radius);
platform::BezierPath bezierPathWithPentagonCenteredAt(QPointF center, double radius);
// A closed arrow head pointing at `endPoint`, as wide as half its length.
platform::BezierPath bezierPathWithArrowStartPoint(QPointF startPoint, QPointF endPoint);
// A wrench icon drawn on a 223 × 223 design grid and scaled into the rectangle.
platform::BezierPath bezierPathWithWrenchInRect(const QRectF& rect);
// A second wrench built from arcs and lines.
platform::BezierPath bezierPathWithWrenchInRect__(const QRectF& rect);
// A rectangle whose corners have their own radii (top is the maximum y); neighbouring
// radii are limited so that they never sum to more than the shorter side.
platform::BezierPath bezierPathWithRoundedRect(const QRectF& rect, double topLeftRadius, double topRightRadius,
                                               double bottomLeftRadius, double bottomRightRadius);
// The path as a QPainterPath whose last subpath is closed; none for an empty path.
std::optional<QPainterPath> CGPath_QZFramework(const platform::BezierPath& path);

// Maps a point of a design grid of `designSize` into the rectangle.
QPointF QZPointInRectFromDesignSize(QPointF point, const QRectF& rect, QSizeF designSize);
