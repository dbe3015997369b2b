#pragma once
// The plugins that need the desktop: dialogs, window "main", the opener,
// process restart and the update check over HTTPS.
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/plugins.hpp"

namespace corvalindo_shell {

// Window "main", or null before it exists and after it closed.
using FonteJanela = std::function<GtkWindow*()>;

// "dialog": message (title, kind, custom buttons; answers the chosen
// button's label), open (files or a folder, filters) and save.
Plugin plugin_dialogo(FonteJanela janela);

// The save dialog of "save" on its own: the user picks where a file goes
// (overwriting confirmed in the dialog); `responder` gets the path, or
// nothing for a cancel, once the dialog is answered.
void pedir_destino_salvar(GtkWindow* pai, const std::string& nome_sugerido,
                          std::function<void(std::optional<std::string>)> responder);

// "window": read-only queries, set_fullscreen, start_dragging,
// internal_toggle_maximize, set_print_page and destroy.
Plugin plugin_janela_gtk(FonteJanela janela);

// The sheet that set_print_page asked for the window's next print (paper
// and margins; no margins unless the page gave them), taken from the
// window so that it serves one print only; null when none was asked for.
// The caller owns the result.
GtkPageSetup* tomar_pagina_impressao(GtkWindow* janela);

// "opener": open_url (only addresses the configured patterns allow),
// open_path, reveal_item_in_dir. Nothing goes through a shell.
Plugin plugin_opener();

// "process": restart only; `reiniciar` closes this process and starts the
// program again.
Plugin plugin_processo(std::function<void()> reiniciar);

struct OpcoesAtualizador {
    // Certificates to trust instead of the system's (a PEM file). For tests
    // of the check against a server of their own; empty in the programs.
    std::string arquivo_ca;
};

// "updater": check reads the update manifest from the build's endpoint over
// HTTPS (certificates verified) and compares versions; download and install
// answer that updates come from the system's package manager.
Plugin plugin_atualizador(OpcoesAtualizador opcoes = {});

#ifdef CORVALINDO_GANCHO_DIALOGOS
// Tests only: answers the dialogs instead of a person. The file chooser
// comes fully set up (title, action, filters, folder, name); its answer is
// the chosen paths, or none for a cancel. The message box's answer is a
// GTK response id (the button's index, or GTK_RESPONSE_DELETE_EVENT).
using RespondedorSeletor = std::function<std::optional<std::vector<std::string>>(GtkFileChooser*)>;
using RespondedorMensagem = std::function<int(GtkMessageDialog*)>;
void definir_respondedores_teste(RespondedorSeletor seletor, RespondedorMensagem mensagem);
#endif

}  // namespace corvalindo_shell
