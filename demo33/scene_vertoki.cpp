// Scene vertoki (not built yet: it follows the music to its end position).
#include "demo33/show.h"
#include "platform/machine.h"

namespace demo33 {

void Show::vertoki() { 
    placeholderScene(8);
}

void Show::drotate() {}
}  // namespace demo33
