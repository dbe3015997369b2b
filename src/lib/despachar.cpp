#include "lib/aplicativo.hpp"

namespace corvalindo_office_lib {

bool despachar_comando(corvalindo_shell::PedidoComando& pedido) {
    (void)pedido;
    return false;
}

}  // namespace corvalindo_office_lib
