/*
 * Copies the certificates out of NSS first, then builds the records from those copies and one
 * reading of the clock.
 */
#include "certstore/listagem.hpp"

#include "certstore/loja_nss.hpp"

#include <chrono>

namespace certstore {

Resultado<std::vector<CertificadoInstalado>> listar_instalados(const Loja& loja) {
    std::vector<CopiaCertificado> copias;
    {
        // The store is held only while the certificates are copied.
        auto sessao = abrir_repositorio(loja);
        if (!sessao) return falha(sessao.error());
        // A folder without cert9.db opens as an empty session, which gives no copies rather than
        // an error.
        copias = enumerar_certificados(*sessao);
    }
    // Whole seconds since 1970 in UTC, the scale of DataAsn1::segundos.
    const auto agora = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    return montar_lista(copias, agora);
}

}  // namespace certstore
