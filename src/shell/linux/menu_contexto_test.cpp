// The web view's own right-click menu keeps editing and copying only.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "shell/linux/menu_contexto.hpp"

namespace {

constexpr auto SEP = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;

// The menu's items as action numbers, separators as NO_ACTION.
std::vector<int> podado(const std::vector<WebKitContextMenuAction>& acoes, bool* resta = nullptr) {
    WebKitContextMenu* menu = webkit_context_menu_new();
    for (auto a : acoes)
        webkit_context_menu_append(menu, a == SEP ? webkit_context_menu_item_new_separator()
                                                  : webkit_context_menu_item_new_from_stock_action(a));
    bool r = corvalindo_shell::podar_menu_contexto(menu);
    if (resta) *resta = r;
    std::vector<int> fim;
    for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
        fim.push_back(webkit_context_menu_item_is_separator(item) ? SEP : webkit_context_menu_item_get_stock_action(item));
    }
    g_object_unref(menu);
    return fim;
}

TEST(MenuContexto, SoEdicaoECopiaFicam) {
    gtk_init(nullptr, nullptr);
    using V = std::vector<int>;
    // A page's background: back, forward, stop and reload go; nothing is left.
    bool resta = true;
    EXPECT_EQ(podado({WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
                      WEBKIT_CONTEXT_MENU_ACTION_STOP, WEBKIT_CONTEXT_MENU_ACTION_RELOAD},
                     &resta),
              V{});
    EXPECT_FALSE(resta);
    // A text field: editing stays, a separator between kept groups stays.
    EXPECT_EQ(podado({WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE,
                      SEP, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL},
                     &resta),
              (V{WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE, SEP,
                 WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL}));
    EXPECT_TRUE(resta);
    // A link or picture: opening and downloading go, copying stays; no separator doubled or left at an end.
    EXPECT_EQ(podado({WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, SEP,
                      WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, SEP,
                      WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
                      SEP, WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD, SEP, WEBKIT_CONTEXT_MENU_ACTION_RELOAD}),
              (V{WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, SEP, WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD}));
}

}  // namespace
