// Pointer 100, the program icon: a wireframe cube over the three reference
// axes in their preview colours (X pink, Y cyan, Z yellow) on the preview's
// black, with one diagonal in the green of the line under edit and the
// hidden edges pale grey. A drawing in a box of 32 units, so that the
// window, the menu and the file manager show it sharp at any size; the
// packaging's PNG and SVG pictures are made from it too.
#include "editor/editids.h"
#include "editor/resources/resources_parts.h"

IconTemplate programIconTemplate() {
  return {IDP_ICON, 32, 32, {16, 16}, {}, '0', 1.5, {
      // The axes from the origin at the lower left.
      {4.5, 27.5, 4.5, 3.5, 'B'},
      {4.5, 27.5, 28.5, 27.5, 'D'},
      {4.5, 27.5, 8.5, 24.5, 'E'},
      // The back face's hidden edges.
      {13.5, 19.5, 13.5, 5.5, '7'},
      {13.5, 19.5, 26.5, 19.5, '7'},
      {13.5, 19.5, 8.5, 24.5, '7'},
      // The line under edit, across the front face.
      {8.5, 24.5, 21.5, 11.5, 'A'},
      // The visible edges: the front face, the back face's top and right,
      // and the three edges between them.
      {8.5, 11.5, 21.5, 11.5, 'F'},
      {21.5, 11.5, 21.5, 24.5, 'F'},
      {21.5, 24.5, 8.5, 24.5, 'F'},
      {8.5, 24.5, 8.5, 11.5, 'F'},
      {13.5, 5.5, 26.5, 5.5, 'F'},
      {26.5, 5.5, 26.5, 19.5, 'F'},
      {8.5, 11.5, 13.5, 5.5, 'F'},
      {21.5, 11.5, 26.5, 5.5, 'F'},
      {21.5, 24.5, 26.5, 19.5, 'F'},
  }};
}
