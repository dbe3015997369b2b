// Program entry of the four Corvalindo programs; which one this is comes from
// the build configuration linked in.
#include "lib/aplicativo.hpp"

namespace {

[[noreturn]] void ponto_de_entrada(std::vector<std::string> argumentos) {
    corvalindo_office_lib::iniciar_aplicativo(std::move(argumentos));
}

}  // namespace

int main(int argc, char** argv) { ponto_de_entrada(std::vector<std::string>(argv, argv + argc)); }
