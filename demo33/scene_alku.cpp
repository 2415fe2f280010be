// Scene alku (not built yet: it follows the music to its end position).
#include "demo33/show.h"
#include "platform/machine.h"

namespace demo33 {

void Show::alku() {
    machine.midas.midasPlayModule(module, 0); 
    placeholderScene(5);
}

}  // namespace demo33
