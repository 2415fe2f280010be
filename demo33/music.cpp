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
    resetkeyint();
    Deallocate_pages(emm_handle);
    stopMusicAndReleaseBuffers();
    txt();
    writeClosingLine();
    Halt(0);
}

}  // namespace demo33
