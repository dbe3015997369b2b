// Stand-in for a started program: records its arguments (program path
// first), each followed by a NUL, into the file named by $REGISTRO_ARGUMENTOS.
// Writes a temporary file and renames it, so a reader never sees half of it.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* destino = std::getenv("REGISTRO_ARGUMENTOS");
    if (!destino) return 2;
    std::string temporario = std::string(destino) + ".tmp";
    std::FILE* arquivo = std::fopen(temporario.c_str(), "wb");
    if (!arquivo) return 2;
    for (int i = 0; i < argc; ++i) {
        std::string argumento = argv[i];
        std::fwrite(argumento.c_str(), 1, argumento.size() + 1, arquivo);
    }
    std::fclose(arquivo);
    return std::rename(temporario.c_str(), destino) == 0 ? 0 : 2;
}
