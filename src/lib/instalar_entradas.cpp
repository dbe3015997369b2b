// Writes the desktop entries of the four programs into the user's
// applications folder, so the desktop lists them for their document types
// and each can be chosen as the default program, and their icons into the
// user's icon theme under the names the entries give.
//
//   corvalindo-instalar-entradas <pasta dos executáveis> [<pasta config>]
//
// The icons are read from the build configuration's folders (config/ of the
// sources unless another is given).
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "sistema/padrao.hpp"

namespace cst = corvalindo_sistema;

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "uso: corvalindo-instalar-entradas <pasta dos executáveis> [<pasta config>]\n");
        return 2;
    }
    std::filesystem::path config = argc == 3 ? std::filesystem::path(argv[2]) : std::filesystem::path(PASTA_CONFIG);
    std::error_code erro;
    auto pasta = std::filesystem::absolute(argv[1], erro);
    if (erro) {
        std::fprintf(stderr, "pasta inválida: %s\n", argv[1]);
        return 2;
    }
    int status = 0;
    for (const auto& programa : cst::programas_desktop()) {
        auto executavel = (pasta / programa.executavel).lexically_normal();
        if (!std::filesystem::is_regular_file(executavel, erro)) {
            std::fprintf(stderr, "programa não encontrado: %s\n", executavel.c_str());
            status = 1;
            continue;
        }
        auto entrada = cst::instalar_entrada_desktop(programa.codigo, executavel.string());
        if (entrada) {
            std::printf("%s\n", entrada->c_str());
        } else {
            std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(programa.codigo.size()), programa.codigo.data(),
                         entrada.error().c_str());
            status = 1;
        }
        // The word processor's icons are config/icons, the others' config/icons-<code>
        // (the "pasta_icones" of config/<code>.json).
        std::string pasta_icones = programa.codigo == "zevud" ? "icons" : "icons-" + std::string(programa.codigo);
        auto icones = cst::instalar_icones(programa.codigo, config / pasta_icones);
        if (icones) {
            for (const auto& i : *icones) std::printf("%s\n", i.c_str());
        } else {
            std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(programa.codigo.size()), programa.codigo.data(),
                         icones.error().c_str());
            status = 1;
        }
    }
    return status;
}
