// Sessions: the user's consent turned into a short-lived code that allows a
// limited number of signatures with one certificate.
#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "ponte/ponte.hpp"
#include "sistema/hex.hpp"

namespace ponte {

namespace {

using json = nlohmann::json;

constexpr std::string_view ERRO_ALEATORIO = "O sistema não conseguiu gerar um código aleatório.";

// The date part of "AAAA-MM-DDTHH:MM:SSZ": its first 10 bytes when they end
// a character, else the whole text.
std::string_view data_validade(std::string_view valido_ate) {
    // In "AAAA-MM-DDTHH:MM:SSZ" byte 10 is "T" (0x54), and 0x54 & 0xC0 is 0x40, so the text is cut
    // to its date. Only 0x80 marks a UTF-8 continuation byte, where the cut would split a
    // character.
    if (valido_ate.size() < 10) return valido_ate;
    if (valido_ate.size() > 10 && (static_cast<unsigned char>(valido_ate[10]) & 0xC0) == 0x80) return valido_ate;
    return valido_ate.substr(0, 10);
}

}  // namespace

std::string texto_consentimento(std::string_view origem, const CertificadoInstalado& certificado) {
    std::string texto;
    texto += "O site " + std::string(origem) + " quer usar o certificado digital de:\n";
    texto += "\n";
    texto += certificado.titular + "\n";
    texto += "(emitido por " + certificado.emissor + "; válido até " + std::string(data_validade(certificado.valido_ate)) +
             ")\n";
    texto += "\n";
    texto += "para ASSINAR documentos neste computador.\n";
    texto += "\n";
    // The 10 minutes are written out here while the signature count comes from its constant, so a
    // change to VIDA_SESSAO (600 s) must be repeated in this text.
    texto += "A permissão vale por 10 minutos e até " + std::to_string(ASSINATURAS_POR_SESSAO) +
             " assinaturas. O certificado e a chave não saem do computador; o site só recebe a assinatura de cada "
             "resumo que ele enviar.\n";
    if (certificado.token)
        texto += "Como o certificado está em token/cartão, o PIN será pedido por este programa a cada assinatura.\n";
    texto += "\n";
    texto += "Permitir?";
    return texto;
}

// The caller holds `mutex_sessoes`. A session is already dead at the exact instant of its expiry,
// and one with no signatures left stays in the map until the next call.
void purgar_sessoes(MapaSessoes& sessoes, Relogio::time_point agora) {
    std::erase_if(sessoes, [&](const auto& par) { return agora >= par.second.expira_em || par.second.restantes == 0; });
}

// Sessions all get the same lifetime when stored, so the earliest expiry is the oldest one. On a
// tie the first in key order wins. The code is returned as a copy, so the caller can erase the
// entry with it.
std::optional<std::string> sessao_mais_antiga(const MapaSessoes& sessoes) {
    const std::string* codigo = nullptr;
    Relogio::time_point menor{};
    for (const auto& [chave, sessao] : sessoes) {
        if (!codigo || sessao.expira_em < menor) {
            codigo = &chave;
            menor = sessao.expira_em;
        }
    }
    if (!codigo) return std::nullopt;
    return *codigo;
}

Resultado<std::string> gerar_codigo_sessao() {
    unsigned char bytes[32];
    std::size_t lidos = 0;
    while (lidos < sizeof bytes) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // goes on from `lidos` until all 32 are there.
        const ssize_t n = getrandom(bytes + lidos, sizeof bytes - lidos, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return falha(std::string(ERRO_ALEATORIO));
        lidos += static_cast<std::size_t>(n);
    }
    std::string codigo = corvalindo_sistema::hex_minusculo(bytes);
    // A plain memset on a buffer that is not read again could be optimised away; this call is not.
    explicit_bzero(bytes, sizeof bytes);
    return codigo;
}

// Finds the certificate, asks the user, and only then creates and stores the code, so a refusal
// leaves no session behind. `certificado` points into `lista`, which has to live until the consent
// text is built.
std::optional<RespostaPonte> pedir_sessao(EstadoPonte& estado, const std::string& id, const std::string& origem,
                                          const std::string& origem_resposta) {
    auto lista = estado.fonte->listar();
    if (!lista) return resposta_erro(500, lista.error(), origem_resposta);
    const CertificadoInstalado* certificado = nullptr;
    for (const auto& registro : *lista) {
        if (registro.id == id) {
            certificado = &registro;
            break;
        }
    }
    if (!certificado) return resposta_erro(404, "Certificado não encontrado neste computador.", origem_resposta);

    // Tried, not waited for: a second request gets 429 at once instead of holding a connection
    // slot behind an open dialog. The lock is kept until the function returns.
    std::unique_lock trava(estado.trava_consentimento, std::try_to_lock);
    if (!trava.owns_lock())
        return resposta_erro(429, "Já existe uma autorização aguardando resposta no programa. Responda a ela primeiro.",
                             origem_resposta);

    // `mutex_sessoes` is not held while the user thinks, so sites with a live session can go on
    // signing.
    const auto resposta = estado.consentimento->pedir_consentimento(texto_consentimento(origem, *certificado));
    if (!resposta) return std::nullopt;
    if (!*resposta) return resposta_erro(403, "Você negou o uso do certificado.", origem_resposta);

    auto codigo = estado.gerar_codigo();
    if (!codigo) return resposta_erro(500, codigo.error(), origem_resposta);

    {
        std::lock_guard mapa(estado.mutex_sessoes);
        // Purging comes first so that a dead session never costs a live one its place. With 8
        // still alive, the oldest goes, 7 remain and the new one makes 8.
        purgar_sessoes(estado.sessoes, estado.agora());
        if (estado.sessoes.size() >= LIMITE_SESSOES) {
            if (auto antiga = sessao_mais_antiga(estado.sessoes)) estado.sessoes.erase(*antiga);
        }
        // The lifetime starts here, after the user's answer, so time spent on the dialog is not
        // taken from it.
        estado.sessoes[*codigo] = SessaoPonte{id, estado.agora() + VIDA_SESSAO, ASSINATURAS_POR_SESSAO};
    }
    json corpo = {
        {"expira_s", std::chrono::seconds(VIDA_SESSAO).count()},
        {"restantes", ASSINATURAS_POR_SESSAO},
        {"sessao", *codigo},
    };
    return RespostaPonte{escrever_json(corpo), 200, origem_resposta};
}

RespostaPonte assinar_com_sessao(EstadoPonte& estado, const std::string& codigo, const std::string& id,
                                 const std::string& algoritmo, const std::string& resumo_b64,
                                 const std::string& origem_resposta) {
    {
        // Lookup and countdown share one lock. If two requests arrive with one signature left, the
        // first takes it to 0 and the second finds the session purged and gets 401.
        std::lock_guard mapa(estado.mutex_sessoes);
        // Also guards the unsigned countdown below: a session that survives the purge has at least
        // 1 left, so it cannot wrap round.
        purgar_sessoes(estado.sessoes, estado.agora());
        auto it = codigo.empty() ? estado.sessoes.end() : estado.sessoes.find(codigo);
        if (it == estado.sessoes.end())
            return resposta_erro(401, "Autorização ausente, vencida ou esgotada. Peça a permissão de novo.",
                                 origem_resposta);
        // The wrong certificate is refused before the countdown, so it uses up no signature.
        if (it->second.certificado != id)
            return resposta_erro(403, "Esta autorização é de outro certificado.", origem_resposta);
        // Counted before signing: a failed signature uses one up too.
        --it->second.restantes;
    }
    // Runs after the lock is released, since a token may wait for its PIN here and would otherwise
    // block the other sessions.
    auto assinatura = estado.fonte->assinar(id, algoritmo, resumo_b64);
    if (!assinatura) return resposta_erro(500, assinatura.error(), origem_resposta);
    json corpo = {{"assinaturaB64", *assinatura}};
    return RespostaPonte{escrever_json(corpo), 200, origem_resposta};
}

}  // namespace ponte
