#!/usr/bin/env bash
# Makes throw-away TLS material for tests in the folder given as $1:
#   ca.pem / ca.key            a test certificate authority
#   server.pem / server.key    127.0.0.1 and localhost, signed by the CA, valid now
#   expired.pem / expired.key  127.0.0.1, signed by the CA, expired in 2020
#   self.pem / self.key        127.0.0.1, self-signed
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
san="subjectAltName=IP:127.0.0.1,DNS:localhost"
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 \
  -subj "/CN=Kelvu Test CA" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=127.0.0.1" \
  2>/dev/null
printf '%s\n' "$san" > san.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem \
  -days 30 -extfile san.ext 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -keyout self.key -out self.pem -days 30 \
  -subj "/CN=127.0.0.1" -addext "$san" 2>/dev/null
# An expired certificate needs explicit dates, which only "openssl ca" takes.
mkdir -p ca-db
: > ca-db/index.txt
echo 1000 > ca-db/serial
cat > ca.cnf <<CNF
[ca]
default_ca = test_ca
[test_ca]
dir = ./ca-db
database = \$dir/index.txt
serial = \$dir/serial
new_certs_dir = ./ca-db
default_md = sha256
policy = any
copy_extensions = copy
[any]
commonName = supplied
CNF
openssl req -newkey rsa:2048 -nodes -keyout expired.key -out expired.csr -subj "/CN=127.0.0.1" \
  -addext "$san" 2>/dev/null
openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca.key -in expired.csr -out expired.pem \
  -startdate 20200101000000Z -enddate 20200201000000Z -notext 2>/dev/null
