"""Encrypted values as the device keeps them: the xenc:EncryptedData element
of a request kept as XML, and decrypted with xmlsec1 when the test gave the
device its private key (store[service]["private_key"], a PEM file)."""
import os
import subprocess
import tempfile
import xml.etree.ElementTree as ET

XENC = "http://www.w3.org/2001/04/xmlenc#"
DSIG = "http://www.w3.org/2000/09/xmldsig#"
ET.register_namespace("xenc", XENC)
ET.register_namespace("ds", DSIG)


def encrypted_xml(element):
    """The EncryptedData child of ELEMENT as XML text, or None."""
    for child in element:
        if child.tag == f"{{{XENC}}}EncryptedData":
            return ET.tostring(child, encoding="unicode")
    return None


def decrypt(store, xml_text):
    """The plain text xmlsec1 decrypts from XML_TEXT with the device's key;
    None without a key or when decryption fails."""
    key = store.get("private_key")
    if not key or not xml_text:
        return None
    with tempfile.NamedTemporaryFile("w", suffix=".xml", delete=False) as f:
        f.write(xml_text)
        path = f.name
    try:
        done = subprocess.run(["xmlsec1", "--decrypt", "--privkey-pem", key, path],
                              capture_output=True, timeout=30, check=False)
        return done.stdout.decode("utf-8", "replace") if done.returncode == 0 else None
    finally:
        os.unlink(path)
