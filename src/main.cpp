// Program entry of the four Corvalindo programs; which one this is comes from
// the build configuration linked in.
#include "lib/aplicativo.hpp"

namespace {

[[noreturn]] void ponto_de_entrada() { corvalindo_office_lib::iniciar_aplicativo(); }

}  // namespace

int main(int argc, char** argv) {
    corvalindo_office_lib::guardar_argumentos(argc, argv);
    ponto_de_entrada();
}
