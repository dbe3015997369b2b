#include "lib/aplicativo.hpp"

namespace corvalindo_office_lib {

void preparar_aplicativo(corvalindo_shell::Aplicativo& app) { (void)app; }

void tratar_segunda_instancia(corvalindo_shell::Aplicativo& app, std::vector<std::string> argumentos,
                              std::string pasta) {
    (void)app;
    (void)argumentos;
    (void)pasta;
}

}  // namespace corvalindo_office_lib
