// Scene killi (not built yet: it follows the music to its end position).
#include "demo33/show.h"
#include "platform/machine.h"

namespace demo33 {

void Show::killi() { 
    placeholderScene(10);
}

}  // namespace demo33
