/*
 * Ties four kinds of NSS handle to unique_ptr types whose deleters call the matching NSS release
 * function. A handle is thus given back on each way out of a scope, early returns included, and
 * unique_ptr skips the deleter for null.
 */
#pragma once
// Owners for the NSS handles the certificate code holds.
#include <memory>

#include <cert.h>
#include <keyhi.h>
#include <pk11pub.h>

namespace certstore {

struct LiberaCertificado {
    void operator()(CERTCertificate* c) const { CERT_DestroyCertificate(c); }
};
struct LiberaChavePrivada {
    void operator()(SECKEYPrivateKey* k) const { SECKEY_DestroyPrivateKey(k); }
};
struct LiberaSlot {
    void operator()(PK11SlotInfo* s) const { PK11_FreeSlot(s); }
};
struct LiberaListaSlots {
    void operator()(PK11SlotList* l) const { PK11_FreeSlotList(l); }
};

using CertificadoNss = std::unique_ptr<CERTCertificate, LiberaCertificado>;
using ChavePrivadaNss = std::unique_ptr<SECKEYPrivateKey, LiberaChavePrivada>;
using ListaSlotsNss = std::unique_ptr<PK11SlotList, LiberaListaSlots>;
using SlotNss = std::unique_ptr<PK11SlotInfo, LiberaSlot>;

}  // namespace certstore
