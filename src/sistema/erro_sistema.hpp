#pragma once
// The one table from a system error to the Portuguese text the page shows.
// Every host path that reports a failure of the system (a file, a folder, a
// process) words it through here, so no English text of the C library or
// of GLib reaches the user.
#include <string>

typedef struct _GError GError;

namespace corvalindo_sistema {

// The sentence for an errno value, in lower case without a final stop
// ("arquivo ou pasta não encontrado"); an unknown number gives
// "erro do sistema (código N)".
std::string texto_erro_sistema(int numero);

// The same sentence for a GError of GLib's file, I/O or process-start
// domains (their codes stand for errno values); other domains and unknown
// codes give "erro do sistema".
std::string texto_erro_glib(const GError* erro);

}  // namespace corvalindo_sistema
