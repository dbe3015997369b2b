#pragma once
// The PIN prompt of the desktop host: a GTK dialog shown on the main thread
// while the signing thread waits for the answer.
#include "certstore/pin.hpp"

typedef struct _GtkWindow GtkWindow;

namespace certstore {

class DialogoPinGtk final : public FornecedorPin {
public:
    // `janela`: the window the dialog stays above (may be null). It is only
    // touched on the main thread.
    explicit DialogoPinGtk(GtkWindow* janela = nullptr) : m_janela(janela) {}

    // Shows the dialog on the main thread (the one running the default main
    // context's loop) and waits for the answer. Called on the main thread
    // itself, it shows the dialog at once.
    std::optional<Segredo> pedir_pin(std::string_view nome_token) override;

private:
    GtkWindow* m_janela;
};

}  // namespace certstore
