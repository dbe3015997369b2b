#pragma once
// Listing the installed signing certificates.
#include <vector>

#include "certstore/certificado.hpp"
#include "certstore/loja.hpp"
#include "lib/resultado.hpp"

namespace certstore {

using corvalindo_office_lib::Resultado;

// The certificates of the store that have a private key and may sign, as
// records in the order of montar_lista; the only error is a store that
// cannot be opened. Never asks for a PIN.
Resultado<std::vector<CertificadoInstalado>> listar_instalados(const Loja& loja);

}  // namespace certstore
