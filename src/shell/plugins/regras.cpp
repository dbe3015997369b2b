// Rules of the opener and of the updater that need no desktop: which
// addresses may leave the program, and how versions compare.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "shell/plugins.hpp"

namespace corvalindo_shell {

using corvalindo_office_lib::Resultado;

namespace {

// Takes each char as unsigned, because std::tolower is undefined for negative values such as the
// bytes of UTF-8 text.
std::string minusculas(std::string_view s) {
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return r;
}

// A parsed version. ler_versao leaves exactly four entries in numeros, so two versions compare
// number by number.
struct Versao {
    std::vector<unsigned long long> numeros;
    std::vector<std::string> pre;  // empty: a release
};

// Splits text such as "v1.2-beta.3+x" into numbers {1,2,0,0} and pre-release parts {"beta","3"}.
// Gives nullopt for any empty part, non-numeric core or more than four numbers.
std::optional<Versao> ler_versao(std::string_view t) {
    if (!t.empty() && (t.front() == 'v' || t.front() == 'V')) t.remove_prefix(1);
    // Build metadata is cut before the search for '-', so "1.0.0+a-b" is not taken for a
    // pre-release.
    if (auto mais = t.find('+'); mais != std::string_view::npos) t = t.substr(0, mais);
    Versao v;
    std::string_view nucleo = t;
    if (auto traco = t.find('-'); traco != std::string_view::npos) {
        nucleo = t.substr(0, traco);
        std::string_view resto = t.substr(traco + 1);
        if (resto.empty()) return std::nullopt;
        std::size_t i = 0;
        // The "<=" gives a trailing dot one more round: "beta." reaches i == 5 == size, finds an
        // empty part and is refused.
        while (i <= resto.size()) {
            auto fim = resto.find('.', i);
            if (fim == std::string_view::npos) fim = resto.size();
            if (fim == i) return std::nullopt;
            v.pre.emplace_back(resto.substr(i, fim - i));
            i = fim + 1;
        }
    }
    std::size_t i = 0;
    while (i <= nucleo.size()) {
        auto fim = nucleo.find('.', i);
        if (fim == std::string_view::npos) fim = nucleo.size();
        unsigned long long n = 0;
        auto parte = nucleo.substr(i, fim - i);
        auto [p, ec] = std::from_chars(parte.data(), parte.data() + parte.size(), n);
        // All three checks count: an empty part, a number too large for the type, and leftovers as
        // in "1x", where from_chars stops before the 'x'.
        if (parte.empty() || ec != std::errc() || p != parte.data() + parte.size()) return std::nullopt;
        v.numeros.push_back(n);
        i = fim + 1;
    }
    // The count is checked before the resize, which would otherwise silently cut a fifth number.
    // Padding with zeros makes "1.0" equal to "1.0.0".
    if (v.numeros.empty() || v.numeros.size() > 4) return std::nullopt;
    v.numeros.resize(4, 0);
    return v;
}

bool numerico(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Orders pre-release parts from left to right, and the first difference decides. An empty list is
// a release and ranks above a list with parts, so 1.0.0-beta.2 comes before 1.0.0.
int comparar_pre(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1);
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] == b[i]) continue;
        bool na = numerico(a[i]), nb = numerico(b[i]);
        if (na && nb) {
            // Digit strings are compared by length and then as text, so "10" beats "2" without a
            // conversion that could overflow.
            if (a[i].size() != b[i].size()) return a[i].size() < b[i].size() ? -1 : 1;
            return a[i] < b[i] ? -1 : 1;
        }
        // A numeric part ranks below a textual one: "1" comes before "alpha".
        if (na != nb) return na ? -1 : 1;
        return a[i] < b[i] ? -1 : 1;
    }
    // With all shared parts equal, the shorter list is lower: "beta" comes before "beta.1".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A header name of a mailto: address as the mail program reads it:
// percent escapes decoded ("%61ttach" is "attach"), letter case ignored.
std::string nome_de_campo(std::string_view bruto) {
    std::string r;
    for (std::size_t i = 0; i < bruto.size(); ++i) {
        unsigned valor = 0;
        // Decodes only when two characters follow and both are hex digits; "%6g" stops from_chars
        // early and stays as written. The result is not decoded again, so "%2561ttach" yields
        // "%61ttach".
        if (bruto[i] == '%' && i + 2 < bruto.size() &&
            std::from_chars(bruto.data() + i + 1, bruto.data() + i + 3, valor, 16).ptr == bruto.data() + i + 3) {
            r += static_cast<char>(valor);
            i += 2;
        } else {
            r += bruto[i];
        }
    }
    // Lower-casing comes after decoding, so that an escaped capital such as "%41" is folded too.
    return minusculas(r);
}

}  // namespace

// Returns any address that is not mailto: unchanged. For mailto: it rebuilds the address from the
// part before '?' and the fields whose names are in CAMPOS.
std::string endereco_para_o_sistema(std::string_view url) {
    if (minusculas(url.substr(0, std::min<std::size_t>(url.size(), 7))) != "mailto:") return std::string(url);
    // Only the fields of a message: a mail program may attach a local file
    // named in "attach=" or act on headers of its own.
    static constexpr std::array<std::string_view, 5> CAMPOS{"to", "subject", "body", "cc", "bcc"};
    // The fragment goes first, so nothing after '#' is read as part of a field.
    auto fim = url.find('#');
    std::string_view sem_fragmento = url.substr(0, fim);
    auto interrogacao = sem_fragmento.find('?');
    std::string r(sem_fragmento.substr(0, interrogacao));
    if (interrogacao == std::string_view::npos) return r;
    std::string_view consulta = sem_fragmento.substr(interrogacao + 1);
    // The separator changes to '&' only once a field is kept. If the first field is dropped the
    // next one still gets '?', and if all are dropped no '?' remains.
    char separador = '?';
    while (!consulta.empty()) {
        auto e = consulta.find('&');
        std::string_view campo = consulta.substr(0, e);
        consulta = e == std::string_view::npos ? std::string_view{} : consulta.substr(e + 1);
        // The decoded name serves the check alone; the field itself is appended as written, so
        // "a%26b" keeps its escape and does not split into two fields.
        std::string nome = nome_de_campo(campo.substr(0, campo.find('=')));
        if (std::find(CAMPOS.begin(), CAMPOS.end(), nome) == CAMPOS.end()) continue;
        r += separador;
        r += campo;
        separador = '&';
    }
    return r;
}

// Checks the form of the address first, then looks for a pattern whose text, without its final
// '*', starts the address, ignoring case. An empty pattern list permits nothing.
bool url_permitida(std::string_view url, const std::vector<std::string>& padroes) {
    auto dois_pontos = url.find(':');
    if (dois_pontos == std::string_view::npos || dois_pontos == 0) return false;
    if (!std::isalpha(static_cast<unsigned char>(url.front()))) return false;
    for (unsigned char c : url)
        if (c < 0x21 || c == 0x7F) return false;  // no blanks or control characters anywhere
    for (const auto& padrao : padroes) {
        std::string_view prefixo = padrao;
        if (!prefixo.empty() && prefixo.back() == '*') prefixo.remove_suffix(1);
        std::string p = minusculas(prefixo);
        // A pattern has to fix a whole scheme: "*" becomes empty and "http*" has no colon, so both
        // are skipped.
        if (p.empty() || p.find(':') == std::string::npos) continue;
        if (minusculas(url.substr(0, std::min(url.size(), p.size()))) != p) continue;
        // "https://" with nothing after it names no place.
        if (p.size() == url.size() && p.ends_with("//")) continue;
        return true;
    }
    return false;
}

// Gives -1, 0 or 1 for a before, equal to or after b, and nullopt when either text is not a
// version. The pre-release parts matter only when the numbers are equal.
std::optional<int> comparar_versoes(std::string_view a, std::string_view b) {
    auto va = ler_versao(a), vb = ler_versao(b);
    if (!va || !vb) return std::nullopt;
    if (va->numeros != vb->numeros) return va->numeros < vb->numeros ? -1 : 1;
    return comparar_pre(va->pre, vb->pre);
}

// Has three outcomes: an error for an unusable manifest, a successful null when there is nothing
// newer, and an object describing the update otherwise.
Resultado<json> avaliar_manifesto(std::string_view texto, std::string_view versao_atual) {
    // The false argument turns off exceptions, so bad JSON comes back as a discarded value, tested
    // next.
    auto m = json::parse(texto, nullptr, false);
    if (m.is_discarded() || !m.is_object()) return falha("o servidor de atualizações respondeu algo que não é um manifesto");
    auto v = m.find("version");
    if (v == m.end() || !v->is_string()) return falha("o manifesto de atualização não informa a versão");
    auto ordem = comparar_versoes(v->get<std::string>(), versao_atual);
    if (!ordem) return falha("o manifesto de atualização traz uma versão inválida: " + v->get<std::string>());
    if (*ordem <= 0) return json(nullptr);
    // Optional fields that are absent or not strings become null instead of failing the whole
    // manifest.
    auto texto_de = [&](const char* chave) {
        auto it = m.find(chave);
        return it != m.end() && it->is_string() ? json(*it) : json(nullptr);
    };
    std::string versao = v->get<std::string>();
    // The prefix that ler_versao tolerates is removed from the answer as well: "v0.4.21" is
    // reported as "0.4.21".
    if (!versao.empty() && (versao.front() == 'v' || versao.front() == 'V')) versao.erase(0, 1);
    return json{{"version", versao},
                {"currentVersion", versao_atual},
                {"date", texto_de("pub_date")},
                {"body", texto_de("notes")}};
}

}  // namespace corvalindo_shell
