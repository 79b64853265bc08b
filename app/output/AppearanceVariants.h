#ifndef VANTOREL_APPEARANCE_VARIANTS_H
#define VANTOREL_APPEARANCE_VARIANTS_H

// Part of the vantorel_output library: the dark and tinted variants of an
// app icon, made from the engine's foreground and monochrome layers.

#include <QImage>

// The darkest a ground under a dark variant is taken to be at its lightest;
// the variant's symbol keeps DarkVariantLeastContrast against it and
// anything darker.
inline constexpr QRgb DarkVariantGround = 0xFF2A2A2A;
inline constexpr double DarkVariantLeastContrast = 3.0;

// The symbol for a dark ground: the foreground's colours where the monochrome
// layer has ink (so no shadow and no disc), on transparency; a colour that
// keeps under DarkVariantLeastContrast against DarkVariantGround is lightened
// towards white, in linear light, just as far as it needs, its hue kept. Both
// layers are the same size.
QImage DarkVariant(const QImage& foreground, const QImage& monochrome);

// The dark variant in grey scale (its relative luminance, stretched so that
// its lightest ink is white) over black, opaque.
QImage TintedVariant(const QImage& dark);

#endif
