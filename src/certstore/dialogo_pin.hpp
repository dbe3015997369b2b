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

    // Shows the dialog through the default main context and waits. Must not
    // be called while that context's loop is not running on another thread
    // (or the caller is the main thread, which shows it at once).
    std::optional<Segredo> pedir_pin(std::string_view nome_token) override;

private:
    GtkWindow* m_janela;
};

}  // namespace certstore
