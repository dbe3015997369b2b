#pragma once
// Certificate store and digest signing: what the host and the local signing
// bridge call. See each header for the contracts.
#include "certstore/assinatura.hpp"
#include "certstore/certificado.hpp"
#include "certstore/comandos.hpp"
#include "certstore/listagem.hpp"
#include "certstore/loja.hpp"
#include "certstore/pin.hpp"
