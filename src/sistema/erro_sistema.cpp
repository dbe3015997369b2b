#include "sistema/erro_sistema.hpp"

#include <glib.h>

namespace corvalindo_sistema {

// g_strerror answers in the user's language when the system has the
// translation and is safe to call from any thread.
std::string texto_erro_sistema(int numero) { return g_strerror(numero); }

}  // namespace corvalindo_sistema
