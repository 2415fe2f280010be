// Scene sorkki (not built yet: it follows the music to its end position).
#include "demo33/show.h"
#include "platform/machine.h"

namespace demo33 {

void Show::sorkki() { 
    placeholderScene(28);
}

void Show::joule() {}

void Show::aurinko() {}
}  // namespace demo33
