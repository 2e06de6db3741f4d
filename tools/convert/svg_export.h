// A picture as SVG: the black pane and one path per colour, in the order the
// colours were first drawn with, each line from pixel centre to pixel centre.
#pragma once

#include <string>

#include "tools/convert/picture.h"

std::string svgOfPicture(const WireObject* object, const WireObject* axes, const PictureRequest& request);
