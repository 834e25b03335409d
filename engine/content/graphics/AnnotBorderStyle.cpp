#include "engine/content/graphics/AnnotBorderStyle.h"

#include <cstdlib>

AnnotBorderStyle::~AnnotBorderStyle() {
  free(dash);
  free(quadPoints);
}
