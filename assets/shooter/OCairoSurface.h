#pragma once

#include "ClipWriter.h"

#include <cairo.h>
#include <cstdint>

// A cairo drawing surface with its context, owned for the lifetime of the object. The
// art is drawn with full alpha and flattened to the game's 24-bit colour-keyed images
// only at the end, so antialiased edges can be blended towards the colour a sprite will
// be drawn over.
class OCairoSurface
{
public:
    // A transparent ARGB surface of that size.
    OCairoSurface(int width, int height);
    ~OCairoSurface();
    OCairoSurface(const OCairoSurface&) = delete;
    OCairoSurface& operator=(const OCairoSurface&) = delete;

    cairo_t* Context() const { return context; }

    // The picture as a sprite: a pixel at least half covered becomes opaque, blended over
    // matte (the colour it will usually be drawn on); the rest becomes key. Opaque pixels
    // that would fall inside the game's key tolerance are pushed out of it.
    TImage Keyed(std::uint32_t matte, std::uint32_t key) const;
    // The picture composed over matte, every pixel opaque; key is only stored as the
    // image's colour key and nudged out of the picture.
    TImage Opaque(std::uint32_t matte, std::uint32_t key) const;

private:
    TImage Flatten(std::uint32_t matte, std::uint32_t key, bool keepTransparent) const;

    int width;
    int height;
    cairo_surface_t* surface;
    cairo_t* context;
};
