// Following the music: the information refresh and the way out when Esc is held.
#include "demo33/show.h"
#include "platform/machine.h"

namespace demo33 {

void Show::musicRefresh() {
    MP = machine.midas.midasMP;
    MP->GetInformation(&info);
    if (machine.quitRequested.load()) abortPath();
}

void Show::abortPath() {
    auto& kit = machine.midas;
    resetkeyint();
    Deallocate_pages(emm_handle);
    kit.midasStopModule(module);
    kit.midasFreeModule(module);
    kit.midasClose();
    for (Seg* p : {&vs, &vs2, &vs3, &vs4, &vs5}) {
        machine.memory.release(*p);
        *p = Seg{};
    }
    txt();
    writeClosingLine();
    Halt(0);
}

void Show::placeholderScene(std::uint16_t endPos) {
    do {
        escTest();
        musicRefresh();
    } while (info->pos < endPos);
}

}  // namespace demo33
