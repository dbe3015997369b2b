#pragma once
// The web view's own right-click menu, where the page shows none of its
// own: only what edits or copies stays. Going back, reloading or opening a
// link, picture or frame elsewhere would leave the editor and lose the
// document on screen.
#include <webkit2/webkit2.h>

namespace corvalindo_shell {

// Removes from `menu` every item that is not editing, copying, spelling or
// the page's own, and the separators left at the ends or doubled. True when
// something is left to show.
bool podar_menu_contexto(WebKitContextMenu* menu);

}  // namespace corvalindo_shell
