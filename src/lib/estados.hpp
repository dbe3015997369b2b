#pragma once
// The three managed states that hold what the command line (and, in the PDF
// program, a second start) handed over until the page takes it. Each is a
// value under its own mutex; no code path holds two of them at once.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace corvalindo_office_lib {

// The first document named on the first start's command line.
struct PendingFile {
    std::mutex mutex;
    std::optional<std::string> valor;
};

// The start-up action ("--acao=<acao>"), kept exactly as given.
struct PendingAcao {
    std::mutex mutex;
    std::optional<std::string> valor;
};

// Every accepted document, in command-line order, waiting to be opened.
struct FilaDeArquivos {
    std::mutex mutex;
    std::vector<std::string> valor;
};

}  // namespace corvalindo_office_lib
