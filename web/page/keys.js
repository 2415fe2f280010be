// Keys: every key event the module knows (by KeyboardEvent.code, from the shared table the module
// exports) is queued for the module, which at the next refresh turns it into what the show sees
// and what the host does, with the program's own code (host/keys.h). Only full screen is done
// here, inside the event, where the browser allows it.
//
// Esc in full screen: browsers leave full screen on Esc and keep the key from the page. Where
// the Keyboard Lock API exists, the page locks Esc while in full screen, so the first Esc reaches
// the show (holding it leaves full screen); elsewhere the page says that Esc leaves full screen
// first.
export const keyboardLock = !!(navigator.keyboard && navigator.keyboard.lock);

export function makeKeys(stage, facts, isRunning) {
  const queue = [];
  const fullScreenKeys = facts.hostKeys.filter((k) => k.key === 'full-screen');

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().then(() => {
        if (keyboardLock) navigator.keyboard.lock(['Escape']).catch(() => {});
      }).catch(() => {});
    }
  }
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement && keyboardLock && navigator.keyboard.unlock) navigator.keyboard.unlock();
  });

  function onKey(event, down) {
    if (!isRunning()) return;
    const usage = facts.keys[event.code];
    if (usage === undefined) return;
    event.preventDefault();
    if (down && !event.repeat && fullScreenKeys.some((k) => k.usage === usage && (!k.alt || event.altKey)))
      toggleFullscreen();
    queue.push(usage | (down ? 1 << 16 : 0) | (event.repeat ? 1 << 17 : 0) | (event.altKey ? 1 << 18 : 0));
  }
  window.addEventListener('keydown', (e) => onKey(e, true));
  window.addEventListener('keyup', (e) => onKey(e, false));

  return {
    toggleFullscreen,
    takeKeyEvent: () => (queue.length > 0 ? queue.shift() : -1),
    clear: () => { queue.length = 0; },
  };
}
