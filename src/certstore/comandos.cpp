/*
 * Wraps the listing, the issuer chain and the signing as commands that give JSON text or an error
 * sentence. Each of the three runs its work inside protegido: an error result from the layer below
 * passes on unchanged, while an exception becomes the command's fixed internal-failure sentence.
 */
#include "certstore/comandos.hpp"

#include "certstore/assinatura.hpp"
#include "certstore/certificado.hpp"
#include "certstore/listagem.hpp"

namespace certstore {

namespace {

using corvalindo_office_lib::falha;

// Runs the work and turns an escaping exception (memory, a broken library)
// into the command's internal-failure text.
template <class Trabalho>
Resultado<std::string> protegido(std::string_view falha_interna, Trabalho trabalho) noexcept {
    try {
        return trabalho();
    } catch (...) {
        // Building the sentence allocates and may throw too. An exception must not leave a
        // noexcept function, so the process ends in that case.
        try {
            return falha(std::string(falha_interna));
        } catch (...) {
            std::terminate();
        }
    }
}

}  // namespace

Resultado<std::string> listar_certificados(const Loja& loja) noexcept {
    return protegido(FALHA_INTERNA_LISTAR, [&]() -> Resultado<std::string> {
        auto lista = listar_instalados(loja);
        if (!lista) return falha(lista.error());
        std::string json;
        escrever_lista_certificados(json, *lista);
        return json;
    });
}

Resultado<std::string> cadeia_certificados(const Loja& loja, std::string id) noexcept {
    return protegido(FALHA_INTERNA_CADEIA, [&]() -> Resultado<std::string> {
        auto cadeia = montar_cadeia(loja, id);
        if (!cadeia) return falha(cadeia.error());
        std::string json;
        escrever_lista_textos(json, *cadeia);
        return json;
    });
}

Resultado<std::string> assinar_resumo(const Loja& loja, std::string id, std::string algoritmo,
                                      std::string resumo_b64) noexcept {
    return protegido(FALHA_INTERNA_ASSINAR, [&]() -> Resultado<std::string> {
        // The arguments are the command's own copies, so they can be moved on.
        auto assinatura = assinar_com_certificado(loja, std::move(id), std::move(algoritmo), std::move(resumo_b64));
        if (!assinatura) return falha(assinatura.error());
        std::string json;
        escrever_texto_json(json, *assinatura);
        return json;
    });
}

// Two quotation marks, the JSON form of an empty string; the store is not consulted.
std::string diagnostico_certificados() noexcept { return "\"\""; }

}  // namespace certstore
