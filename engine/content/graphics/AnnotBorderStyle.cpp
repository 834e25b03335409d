#include "engine/document/AnnotBorderStyle.h"

#include <cstdlib>

AnnotBorderStyle::~AnnotBorderStyle() {
  free(dash);
  free(quadPoints);
}
