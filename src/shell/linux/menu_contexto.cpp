/*
 * Cuts a context menu down to an allow list. One walk over the items asks permitida about each
 * plain item by its stock action and tracks separators, collecting whatever has to go; the
 * removals follow once the walk is over. An action that permitida does not name is dropped, so an
 * entry added by a newer WebKit stays out until it is listed.
 */
#include "shell/linux/menu_contexto.hpp"

#include <vector>

namespace corvalindo_shell {

namespace {

bool permitida(WebKitContextMenuAction acao) {
    switch (acao) {
        case WEBKIT_CONTEXT_MENU_ACTION_COPY:
        case WEBKIT_CONTEXT_MENU_ACTION_CUT:
        case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
        case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
        case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
        case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
        case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
        case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
        case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
        case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
        case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
        case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
        case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
        case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
        case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
        case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD:
        case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:  // only with developer extras on
        case WEBKIT_CONTEXT_MENU_ACTION_CUSTOM:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool podar_menu_contexto(WebKitContextMenu* menu) {
    std::vector<WebKitContextMenuItem*> fora;
    bool anterior_separador = true;  // a separator first in the menu goes
    WebKitContextMenuItem* ultimo_separador = nullptr;
    for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
        if (webkit_context_menu_item_is_separator(item)) {
            // Dropped items leave anterior_separador as it is, so separators with only dropped
            // items between them count as doubled: in Copy, SEP, Open, SEP, Paste the second SEP
            // goes.
            if (anterior_separador) fora.push_back(item);
            else ultimo_separador = item;
            anterior_separador = true;
        } else if (!permitida(webkit_context_menu_item_get_stock_action(item))) {
            fora.push_back(item);
        } else {
            anterior_separador = false;
            ultimo_separador = nullptr;
        }
    }
    // No kept item followed this separator, so it would end the menu.
    if (ultimo_separador) fora.push_back(ultimo_separador);
    // Removing inside the walk would free the list cell the loop still stands on.
    for (auto* item : fora) webkit_context_menu_remove(menu, item);
    return webkit_context_menu_get_n_items(menu) > 0;
}

}  // namespace corvalindo_shell
