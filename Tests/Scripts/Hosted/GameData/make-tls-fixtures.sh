#!/bin/sh
# Certificates for the TLS request tests, made fresh at build time: a shipped root with a valid and an expired
# intermediate, a root nobody ships, leaves for 127.0.0.1 and for another name. Servers get PKCS#12 files.
# roots/: what the script test host ships as the game's trusted roots (the root and both intermediates, as a
# client that checks the leaf alone needs them); corrupt-roots/: the root, the valid intermediate and a damaged
# certificate.
set -eu
out=$1
rm -rf "$out.tmp"
mkdir -p "$out.tmp"
cd "$out.tmp"
subj() { echo "/CN=$1/O=Nerra tests"; }
key() { openssl genrsa -out "$1.key" 2048 2>/dev/null; }
ext_ca="basicConstraints=critical,CA:TRUE
keyUsage=critical,keyCertSign,cRLSign
subjectKeyIdentifier=hash"
printf '%s\n' "$ext_ca" > ca.ext
printf '%s\n' "basicConstraints=critical,CA:TRUE" "keyUsage=critical,keyCertSign,cRLSign" \
  "subjectKeyIdentifier=hash" "authorityKeyIdentifier=keyid" > inter.ext
for root in root other-root; do
  key $root
  openssl req -x509 -new -key $root.key -subj "$(subj $root)" -days 3650 -sha256 \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" -out $root.pem
done
# Intermediates: signed by "openssl ca" so that the expired one can get dates in the past.
mkdir -p db
: > db/index
echo 1000 > db/serial
cat > ca.cnf <<CNF
[ca]
default_ca = here
[here]
database = db/index
serial = db/serial
new_certs_dir = db
default_md = sha256
policy = any
unique_subject = no
copy_extensions = none
[any]
commonName = supplied
organizationName = optional
CNF
for inter in inter expired-inter; do
  key $inter
  openssl req -new -key $inter.key -subj "$(subj $inter)" -out $inter.csr
done
openssl ca -batch -config ca.cnf -cert root.pem -keyfile root.key -extfile inter.ext -days 3650 \
  -in inter.csr -out inter.pem -notext 2>/dev/null
openssl ca -batch -config ca.cnf -cert root.pem -keyfile root.key -extfile inter.ext \
  -startdate 20000101000000Z -enddate 20010101000000Z -in expired-inter.csr -out expired-inter.pem -notext 2>/dev/null
leaf() { # name, signer, san
  key $1
  openssl req -new -key $1.key -subj "$(subj $1)" -out $1.csr
  printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature,keyEncipherment" \
    "extendedKeyUsage=serverAuth" "subjectAltName=$3" "authorityKeyIdentifier=keyid" > $1.ext
  openssl x509 -req -in $1.csr -CA $2.pem -CAkey $2.key -CAcreateserial -days 825 -sha256 -extfile $1.ext -out $1.pem 2>/dev/null
  cat $1.pem $2.pem > $1.chain.pem
  openssl pkcs12 -export -inkey $1.key -in $1.pem -certfile $2.pem -passout pass: \
    -keypbe PBE-SHA1-3DES -certpbe PBE-SHA1-3DES -macalg sha1 -out $1.p12
}
leaf good inter "IP:127.0.0.1"
leaf expired expired-inter "IP:127.0.0.1"
leaf stranger other-root "IP:127.0.0.1"
leaf wrong-name inter "DNS:elsewhere.test"
mkdir roots corrupt-roots
cp root.pem inter.pem expired-inter.pem roots/
cp root.pem inter.pem corrupt-roots/
# A PEM frame around bytes that are no certificate.
printf '%s\n' "-----BEGIN CERTIFICATE-----" "TmVycmEgdGVzdHM6IG5vIGNlcnRpZmljYXRlIGhlcmU=" "-----END CERTIFICATE-----" \
  > corrupt-roots/damaged.pem
rm -rf "$out"
mv "$out.tmp" "$out"
