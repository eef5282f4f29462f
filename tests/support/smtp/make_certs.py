#!/usr/bin/python3
"""Makes a certificate authority and the servers' certificates for the mail tests, in a folder.

Run as: make_certs.py DIR [NAME...]. Writes DIR/ca.pem (the authority the client is made to trust) and, for
each server certificate, DIR/<name>.pem and DIR/<name>.key:
  server         for localhost and 127.0.0.1, signed by the authority, valid for a day
  wronghost      for other.invalid only, signed by the authority
  expired        for localhost and 127.0.0.1, signed by the authority, ended yesterday
  unknownissuer  for localhost and 127.0.0.1, signed by an authority nobody trusts
  selfsigned     for localhost and 127.0.0.1, signed by its own key
  named          for the NAMEs given, signed by the authority (only when names are given)
Everything is made fresh, so nothing that expires is ever kept with the sources.
"""

import datetime
import ipaddress
import os
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

NOW = datetime.datetime.now(datetime.timezone.utc)
DAY = datetime.timedelta(days=1)


def name(text):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, text)])


def authority(title):
    key = ec.generate_private_key(ec.SECP256R1())
    cert = (x509.CertificateBuilder().subject_name(name(title)).issuer_name(name(title))
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(NOW - DAY).not_valid_after(NOW + DAY)
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
            .add_extension(x509.KeyUsage(digital_signature=True, key_cert_sign=True, crl_sign=True,
                                         content_commitment=False, key_encipherment=False,
                                         data_encipherment=False, key_agreement=False,
                                         encipher_only=False, decipher_only=False), critical=True)
            .sign(key, hashes.SHA256()))
    return key, cert


def server(hosts, issuer_key, issuer_cert, before, after, self_signed=False):
    key = ec.generate_private_key(ec.SECP256R1())
    names = []
    for host in hosts:
        try:
            names.append(x509.IPAddress(ipaddress.ip_address(host)))
        except ValueError:
            names.append(x509.DNSName(host))
    subject = name(hosts[0])
    builder = (x509.CertificateBuilder().subject_name(subject)
               .issuer_name(subject if self_signed else issuer_cert.subject)
               .public_key(key.public_key()).serial_number(x509.random_serial_number())
               .not_valid_before(before).not_valid_after(after)
               .add_extension(x509.SubjectAlternativeName(names), critical=False)
               .add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]), critical=False))
    cert = builder.sign(key if self_signed else issuer_key, hashes.SHA256())
    return key, cert


def write(folder, stem, key, certs):
    with open(os.path.join(folder, stem + ".pem"), "wb") as f:
        for cert in certs:
            f.write(cert.public_bytes(serialization.Encoding.PEM))
    if key is not None:
        with open(os.path.join(folder, stem + ".key"), "wb") as f:
            f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                      serialization.NoEncryption()))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    ca_key, ca_cert = authority("Velmora Test CA")
    other_key, other_cert = authority("Untrusted Test CA")
    write(folder, "ca", None, [ca_cert])
    local = ["localhost", "127.0.0.1"]
    made = {
        "server": server(local, ca_key, ca_cert, NOW - DAY, NOW + DAY),
        "wronghost": server(["other.invalid"], ca_key, ca_cert, NOW - DAY, NOW + DAY),
        "expired": server(local, ca_key, ca_cert, NOW - 3 * DAY, NOW - DAY),
        "unknownissuer": server(local, other_key, other_cert, NOW - DAY, NOW + DAY),
        "selfsigned": server(local, None, None, NOW - DAY, NOW + DAY, self_signed=True),
    }
    if len(sys.argv) > 2:
        made["named"] = server(sys.argv[2:], ca_key, ca_cert, NOW - DAY, NOW + DAY)
    for stem, (key, cert) in made.items():
        write(folder, stem, key, [cert])


if __name__ == "__main__":
    main()
