/* Test support: a window that offers a drag of the files and folders named
 * on its command line as their file addresses (text/uri-list), as a file
 * manager does. Built by arrasto.js at test time. */
#include <gtk/gtk.h>
static char **uris;
static void dados(GtkWidget *w, GdkDragContext *c, GtkSelectionData *s, guint info, guint t, gpointer u) {
  gtk_selection_data_set_uris(s, uris);
}
int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  uris = g_new0(char *, argc);
  for (int i = 1; i < argc; i++) uris[i - 1] = g_filename_to_uri(argv[i], NULL, NULL);
  GtkWidget *janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(janela), "fonte-de-arrasto");
  gtk_window_move(GTK_WINDOW(janela), 0, 0);
  gtk_window_set_default_size(GTK_WINDOW(janela), 200, 100);
  GtkWidget *caixa = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(caixa), gtk_label_new("arraste"));
  gtk_container_add(GTK_CONTAINER(janela), caixa);
  gtk_drag_source_set(caixa, GDK_BUTTON1_MASK, NULL, 0, GDK_ACTION_COPY);
  gtk_drag_source_add_uri_targets(caixa);
  g_signal_connect(caixa, "drag-data-get", G_CALLBACK(dados), NULL);
  g_signal_connect(janela, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(janela);
  gtk_main();
  return 0;
}
