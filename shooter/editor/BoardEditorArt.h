#pragma once

// The editor's own pictures, drawn in the colours of the game's art: the paper plates its
// palette and notes lie on, the empty cells of the honeycomb, the rings that mark the
// chosen colour and the cursor, and the edit fields stretched to the width they need.

#include <cstdint>
#include <functional>

class OBitmap;
class OEdit;

namespace EditorArt {

// Colours as 0xRRGGBB.
constexpr std::uint32_t paper = 0xF3EEE1;
constexpr std::uint32_t paperEdge = 0x5BA8B8;
constexpr std::uint32_t ring = 0xE27424;
// Windows colour values (red + green * 256 + blue * 65536) for texts.
constexpr int ink = 0x404040;
constexpr int softInk = 0x506070;

// A picture of width x height whose pixels colourAt gives (0xRRGGBB; 0 leaves one clear).
OBitmap* DrawnBitmap(int width, int height, const std::function<std::uint32_t(int x, int y)>& colourAt);
// A sheet of paper with rounded corners and a coloured edge.
OBitmap* Plate(int width, int height);
// The paper of the panel under the board, plain, to lay the fields on.
OBitmap* PanelPaper(int width, int height);
// The faint dashed circles of every empty cell of the honeycomb, drawn as one picture whose
// top left is the board's.
OBitmap* EmptyCells();
// A ring of the given outer size around a cell or a swatch.
OBitmap* Ring(int size);
// The eraser's swatch: an empty cell with a stroke through it.
OBitmap* EraserSwatch();
// Makes an edit field the given width, its look stretched from the middle.
void StretchField(OEdit* field, int width);

} // namespace EditorArt
