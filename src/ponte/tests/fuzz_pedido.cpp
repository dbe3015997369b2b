// libFuzzer target: the request reader fed in pieces, then the reply head.
#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "certstore/unicode.hpp"
#include "ponte/ponte.hpp"
#include "sistema/minusculas.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    if (tamanho == 0) return 0;
    // The first byte picks the piece size, as different clients would send.
    const std::size_t pedaco = 1 + dados[0] % ponte::PEDACO_LEITURA;
    std::string_view resto(reinterpret_cast<const char*>(dados) + 1, tamanho - 1);
    ponte::LeitorPedido leitor;
    auto estado = ponte::LeitorPedido::Estado::lendo;
    while (!resto.empty() && estado == ponte::LeitorPedido::Estado::lendo) {
        estado = leitor.alimentar(resto.substr(0, pedaco));
        resto.remove_prefix(std::min(pedaco, resto.size()));
    }
    if (estado == ponte::LeitorPedido::Estado::lendo) estado = leitor.fim();
    if (estado != ponte::LeitorPedido::Estado::pronto) return 0;

    const auto& pedido = leitor.pedido();
    if (pedido.corpo.size() > ponte::LIMITE_CORPO) __builtin_trap();
    for (const auto& [nome, valor] : pedido.cabecalhos) {
        // Names come out lower-cased and values trimmed: doing it again changes nothing.
        if (corvalindo_sistema::minusculas(nome) != nome || certstore::aparar_espacos(valor) != valor) __builtin_trap();
    }
    if (ponte::maiusculas(pedido.metodo) != pedido.metodo) __builtin_trap();
    const auto documento = nlohmann::json::parse(pedido.corpo, nullptr, false);
    (void)documento;
    auto origem = pedido.cabecalhos.find("origin");
    const auto resposta = ponte::resposta_erro(
        400, pedido.caminho, origem == pedido.cabecalhos.end() ? std::nullopt : std::optional(origem->second));
    (void)ponte::cabeca_resposta(resposta);
    return 0;
}
