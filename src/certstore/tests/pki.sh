#!/usr/bin/env bash
# Builds a small test PKI in a temporary folder and installs it the way a user's
# machine holds it: an NSS shared database with the software keys, and a
# SoftHSM2 token, registered in that database, holding one key and certificate.
#
#   pki.sh <pasta> [--cartao]
#
# Certificates (all RSA 2048, fixed validity and serial so the records are known):
#   raiz            self-signed root CA                         (no key in the store)
#   intermediaria   CA issued by raiz                           (no key in the store)
#   assinante       e-CPF-like, digitalSignature+nonRepudiation (key in the NSS database)
#   token           digitalSignature, issued by intermediaria   (key on the SoftHSM2 token)
#   ca_com_chave    CA certificate whose key is installed       (must not be listed)
#   vencido         expired signing certificate                 (listed, vencido = true)
#   cifragem        keyEncipherment only                        (must not be listed)
#   alheio          someone else's signing certificate, no key  (must not be listed)
# With --cartao, a second token as a smart card holds it:
#   cartao          digitalSignature+nonRepudiation, issued by intermediaria: only
#                   its private key (a private object) and the certificate, no
#                   public-key object, so without a login nothing shows the key
# The tokens' PIN is 1234 (SO PIN 5678); the database has no password.
set -euo pipefail
pasta=${1:?uso: pki.sh <pasta> [--cartao]}
cartao=${2:-}
mkdir -p "$pasta"
cd "$pasta"

cat > ca.cnf <<'CNF'
[ ca ]
default_ca = ca_teste
[ ca_teste ]
database = indice.txt
new_certs_dir = .
serial = serial.txt
default_md = sha256
policy = qualquer
unique_subject = no
copy_extensions = none
[ qualquer ]
commonName = supplied
organizationName = optional
countryName = optional
organizationalUnitName = optional
[ raiz ]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[ intermediaria ]
basicConstraints = critical,CA:TRUE,pathlen:0
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[ assinante ]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature,nonRepudiation,keyEncipherment
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[ token ]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[ ca_com_chave ]
basicConstraints = critical,CA:TRUE
keyUsage = critical,digitalSignature,keyCertSign
[ cifragem ]
basicConstraints = critical,CA:FALSE
keyUsage = critical,keyEncipherment
CNF
: > indice.txt

chave() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1.key" 2>/dev/null; }

# emitir <nome> <emissor> <secao> <serial hex> <inicio> <fim> <subject>
emitir() {
  local nome=$1 emissor=$2 secao=$3 serie=$4 inicio=$5 fim=$6 sujeito=$7
  chave "$nome"
  openssl req -new -key "$nome.key" -subj "$sujeito" -utf8 -out "$nome.csr" 2>/dev/null
  echo "$serie" > serial.txt
  local assina=(-cert "$emissor.pem" -keyfile "$emissor.key")
  [ "$emissor" = "$nome" ] && assina=(-selfsign -keyfile "$nome.key")
  openssl ca -batch -config ca.cnf -utf8 -notext -extensions "$secao" "${assina[@]}" \
    -startdate "$inicio" -enddate "$fim" -in "$nome.csr" -out "$nome.pem" 2>/dev/null
  openssl x509 -in "$nome.pem" -outform DER -out "$nome.der"
}

emitir raiz          raiz          raiz          01     20200101000000Z 20450101000000Z "/C=BR/O=Corvalindo Teste/CN=Raiz Teste Corvalindo"
emitir intermediaria raiz          intermediaria 02     20200101000000Z 20440101000000Z "/C=BR/O=Corvalindo Teste/CN=AC Intermediária Teste"
emitir assinante     intermediaria assinante     00A1B2 20240101000000Z 20400630235959Z "/C=BR/O=ICP-Brasil/CN=FULANO DE TAL:12345678901"
emitir token         intermediaria token         0F     20240101000000Z 20410101120000Z "/C=BR/O=ICP-Brasil/CN=BELTRANA TOKEN:98765432100"
emitir ca_com_chave  raiz          ca_com_chave  03     20240101000000Z 20400101000000Z "/C=BR/CN=AC Com Chave"
emitir vencido       intermediaria assinante     04     20200101000000Z 20230101000000Z "/C=BR/CN=CICLANO VENCIDO:11122233344"
emitir cifragem      intermediaria cifragem      05     20240101000000Z 20400101000000Z "/C=BR/CN=SO CIFRAGEM"
emitir alheio        intermediaria assinante     06     20240101000000Z 20400101000000Z "/C=BR/CN=OUTRA PESSOA:55566677788"
[ "$cartao" = --cartao ] &&
emitir cartao        intermediaria assinante     07     20240101000000Z 20391231235959Z "/C=BR/O=ICP-Brasil/CN=SICRANA CARTAO:44455566677"

# NSS database: CA certificates and a stranger's certificate without keys, the
# software keys through PKCS#12 (empty password).
mkdir -p nssdb
certutil -N -d sql:nssdb --empty-password
certutil -A -d sql:nssdb -n raiz -t C,, -i raiz.der
certutil -A -d sql:nssdb -n intermediaria -t ,, -i intermediaria.der
certutil -A -d sql:nssdb -n alheio -t ,, -i alheio.der
for nome in assinante ca_com_chave vencido cifragem; do
  openssl pkcs12 -export -in "$nome.pem" -inkey "$nome.key" -name "$nome" \
    -passout pass: -keypbe AES-256-CBC -certpbe AES-256-CBC -out "$nome.p12"
  pk12util -i "$nome.p12" -d sql:nssdb -W '' -K '' >/dev/null
done

# SoftHSM2 token with one key pair and its certificate, registered in the database.
mkdir -p tokens
cat > softhsm2.conf <<CNF
directories.tokendir = $PWD/tokens
objectstore.backend = file
log.level = ERROR
slots.removable = false
CNF
export SOFTHSM2_CONF=$PWD/softhsm2.conf
modulo=$(ls /usr/lib/softhsm/libsofthsm2.so /usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so 2>/dev/null | head -1)
softhsm2-util --init-token --free --label "Token Teste" --pin 1234 --so-pin 5678 >/dev/null
openssl pkcs8 -topk8 -nocrypt -in token.key -out token.pk8
softhsm2-util --import token.pk8 --token "Token Teste" --label token --id 01 --pin 1234 >/dev/null
pkcs11-tool --module "$modulo" --token-label "Token Teste" --login --pin 1234 \
  --write-object token.der --type cert --id 01 --label token >/dev/null 2>&1
if [ "$cartao" = --cartao ]; then
  softhsm2-util --init-token --free --label "Cartao Teste" --pin 1234 --so-pin 5678 >/dev/null
  openssl pkcs8 -topk8 -nocrypt -in cartao.key -out cartao.pk8
  softhsm2-util --import cartao.pk8 --token "Cartao Teste" --label cartao --id 02 --pin 1234 >/dev/null
  pkcs11-tool --module "$modulo" --token-label "Cartao Teste" --login --pin 1234 \
    --write-object cartao.der --type cert --id 02 --label cartao >/dev/null 2>&1
  pkcs11-tool --module "$modulo" --token-label "Cartao Teste" --login --pin 1234 \
    --delete-object --type pubkey --id 02 >/dev/null 2>&1
fi
modutil -dbdir sql:nssdb -add "SoftHSM Teste" -libfile "$modulo" -force >/dev/null
echo "$modulo" > modulo.txt
