#pragma once
// Where the certificates live: the user's NSS shared database (the one
// Chromium uses on Linux) and the PKCS#11 modules registered in it.
#include <string>

namespace certstore {

class FornecedorPin;

// What every certificate call needs: the database folder and who answers
// the tokens' PIN prompts. Owned by the caller; the functions keep nothing
// of it.
struct Loja {
    std::string pasta;              // NSS database folder; a "sql:" prefix is optional
    FornecedorPin* pin = nullptr;   // no provider: a PIN prompt counts as cancelled
};

// The folder named by the setting CORVALINDO_NSSDB, else ~/.pki/nssdb.
std::string pasta_nssdb_padrao();

// Shuts the process's NSS down once no call holds it (waiting for those
// that do); the next call opens it again. True when NSS was not open, or
// shut down with nothing left in use. For tests.
bool fechar_repositorio();

// Shuts the process's NSS down now if no call holds it, so that the token
// modules are finalised while the program can still end them in order: a
// module such as SoftHSM2 left loaded may crash in its own teardown at exit.
// False, with NSS left as it is, while a call holds it (a PIN prompt may be
// open); the program then ends with NSS open. Run when the program ends.
bool fechar_repositorio_se_livre();

// The program is ending: from now on no call opens NSS again (each answers
// ERRO_PROGRAMA_FECHANDO), and NSS is shut down as soon as the calls that
// hold it end, waiting at most `espera_ms` (a PIN prompt may hold it for
// minutes). Without this a request to the signing bridge arriving while the
// program exits loads the token modules in the middle of the exit handlers,
// whose teardown of the crypto libraries crashes them. True when NSS ended
// closed.
bool encerrar_repositorio_para_sair(unsigned espera_ms = 2000);

}  // namespace certstore
