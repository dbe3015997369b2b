/*
 * Turns system failures into user-facing sentences by way of errno numbers. An errno value is
 * looked up directly in TABELA; a GError is first reduced to an errno value by numero_de and then
 * takes the same lookup, so both kinds of failure share one wording. A number outside the table,
 * or a GError without a counterpart, falls back to a generic sentence.
 */
#include "sistema/erro_sistema.hpp"

#include <cerrno>

#include <gio/gio.h>
#include <glib.h>

namespace corvalindo_sistema {

namespace {

struct Entrada {
    int numero;
    const char* texto;
};

// Searched from the top, and the first row with the number wins. Different numbers may share a
// sentence, as EACCES and EPERM do.
constexpr Entrada TABELA[] = {
    {ENOENT, "arquivo ou pasta não encontrado"},
    {EACCES, "permissão negada"},
    {EPERM, "permissão negada"},
    {EEXIST, "já existe"},
    {ENOTDIR, "parte do caminho não é uma pasta"},
    {EISDIR, "é uma pasta"},
    {ENOTEMPTY, "a pasta não está vazia"},
    {ENOSPC, "não há espaço livre no disco"},
    {EDQUOT, "a cota de disco acabou"},
    {EROFS, "o disco só permite leitura"},
    {EXDEV, "origem e destino estão em discos diferentes"},
    {ENAMETOOLONG, "nome longo demais"},
    {EBUSY, "em uso por outro programa"},
    {ETXTBSY, "em uso por outro programa"},
    {EIO, "erro de leitura ou gravação no disco"},
    {ELOOP, "atalhos em círculo no caminho"},
    {EMFILE, "arquivos abertos demais"},
    {ENFILE, "arquivos abertos demais no sistema"},
    {ENOMEM, "memória insuficiente"},
    {EFBIG, "arquivo grande demais"},
    {EOVERFLOW, "arquivo grande demais"},
    {EINVAL, "argumento inválido"},
    {ENOEXEC, "não é um programa executável"},
    {E2BIG, "argumentos longos demais"},
    {EAGAIN, "recurso temporariamente indisponível"},
    {EINTR, "operação interrompida"},
    {ENXIO, "dispositivo não disponível"},
    {ENODEV, "dispositivo não disponível"},
    {ETIMEDOUT, "tempo esgotado"},
    {ECONNREFUSED, "conexão recusada"},
    {ESTALE, "o arquivo não existe mais no servidor"},
};

// The errno value a GLib error code stands for; 0 when none.
int numero_de(const GError* erro) {
    // A GError code has a meaning only within its domain, since the same integer names different
    // errors in different domains. The domain must therefore be compared before the code is read.
    if (erro->domain == G_FILE_ERROR) {
        switch (erro->code) {
            case G_FILE_ERROR_EXIST: return EEXIST;
            case G_FILE_ERROR_ISDIR: return EISDIR;
            case G_FILE_ERROR_ACCES: return EACCES;
            case G_FILE_ERROR_NAMETOOLONG: return ENAMETOOLONG;
            case G_FILE_ERROR_NOENT: return ENOENT;
            case G_FILE_ERROR_NOTDIR: return ENOTDIR;
            case G_FILE_ERROR_NXIO: return ENXIO;
            case G_FILE_ERROR_NODEV: return ENODEV;
            case G_FILE_ERROR_ROFS: return EROFS;
            case G_FILE_ERROR_TXTBSY: return ETXTBSY;
            case G_FILE_ERROR_LOOP: return ELOOP;
            case G_FILE_ERROR_NOSPC: return ENOSPC;
            case G_FILE_ERROR_NOMEM: return ENOMEM;
            case G_FILE_ERROR_MFILE: return EMFILE;
            case G_FILE_ERROR_NFILE: return ENFILE;
            case G_FILE_ERROR_INVAL: return EINVAL;
            case G_FILE_ERROR_PERM: return EPERM;
            case G_FILE_ERROR_IO: return EIO;
            // Zero is no errno value for an error, so it can mark a code without a counterpart;
            // texto_erro_glib tests for it.
            default: return 0;
        }
    }
    if (erro->domain == G_IO_ERROR) {
        switch (erro->code) {
            case G_IO_ERROR_NOT_FOUND: return ENOENT;
            case G_IO_ERROR_EXISTS: return EEXIST;
            case G_IO_ERROR_IS_DIRECTORY: return EISDIR;
            case G_IO_ERROR_NOT_DIRECTORY: return ENOTDIR;
            case G_IO_ERROR_NOT_EMPTY: return ENOTEMPTY;
            case G_IO_ERROR_FILENAME_TOO_LONG: return ENAMETOOLONG;
            case G_IO_ERROR_NO_SPACE: return ENOSPC;
            // GLib reports both EACCES and EPERM with this one code. Choosing EACCES loses
            // nothing, because the two have the same sentence in TABELA.
            case G_IO_ERROR_PERMISSION_DENIED: return EACCES;
            case G_IO_ERROR_READ_ONLY: return EROFS;
            case G_IO_ERROR_TOO_MANY_LINKS: return ELOOP;
            case G_IO_ERROR_BUSY: return EBUSY;
            case G_IO_ERROR_TIMED_OUT: return ETIMEDOUT;
            case G_IO_ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
            case G_IO_ERROR_INVALID_ARGUMENT: return EINVAL;
            case G_IO_ERROR_CONNECTION_REFUSED: return ECONNREFUSED;
            default: return 0;
        }
    }
    if (erro->domain == G_SPAWN_ERROR) {
        switch (erro->code) {
            // This code says only that the fork failed, not why. EAGAIN, the usual result of a
            // process limit, gives the sentence about a temporarily unavailable resource.
            case G_SPAWN_ERROR_FORK: return EAGAIN;
            case G_SPAWN_ERROR_NOMEM: return ENOMEM;
            case G_SPAWN_ERROR_ACCES: return EACCES;
            case G_SPAWN_ERROR_PERM: return EPERM;
            case G_SPAWN_ERROR_TOO_BIG: return E2BIG;
            case G_SPAWN_ERROR_NOEXEC: return ENOEXEC;
            case G_SPAWN_ERROR_NAMETOOLONG: return ENAMETOOLONG;
            case G_SPAWN_ERROR_NOENT: return ENOENT;
            case G_SPAWN_ERROR_NOTDIR: return ENOTDIR;
            case G_SPAWN_ERROR_LOOP: return ELOOP;
            case G_SPAWN_ERROR_TXTBUSY: return ETXTBSY;
            case G_SPAWN_ERROR_IO: return EIO;
            case G_SPAWN_ERROR_NFILE: return ENFILE;
            case G_SPAWN_ERROR_MFILE: return EMFILE;
            case G_SPAWN_ERROR_INVAL: return EINVAL;
            case G_SPAWN_ERROR_ISDIR: return EISDIR;
            default: return 0;
        }
    }
    return 0;
}

}  // namespace

std::string texto_erro_sistema(int numero) {
    // Each value numero_de returns, apart from 0, has a row here. A new case there needs a row
    // too, or the user gets the numbered fallback below.
    for (const auto& e : TABELA)
        if (e.numero == numero) return e.texto;
    return "erro do sistema (código " + std::to_string(numero) + ")";
}

// Ignores the message inside the GError, which may be in another language. For example,
// G_IO_ERROR_NO_SPACE becomes ENOSPC and then "não há espaço livre no disco". A null erro takes
// the generic sentence.
std::string texto_erro_glib(const GError* erro) {
    int numero = erro ? numero_de(erro) : 0;
    return numero ? texto_erro_sistema(numero) : "erro do sistema";
}

}  // namespace corvalindo_sistema
