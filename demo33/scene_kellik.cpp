// Scene kellik (not built yet: it follows the music to its end position).
#include "demo33/show.h"
#include "platform/machine.h"

namespace demo33 {

void Show::kellik() { 
    placeholderScene(19);
}

}  // namespace demo33
