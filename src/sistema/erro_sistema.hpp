#pragma once
// The system's own text for an error number, as the page shows it.
#include <string>

namespace corvalindo_sistema {

std::string texto_erro_sistema(int numero);

}  // namespace corvalindo_sistema
