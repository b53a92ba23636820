#!/usr/bin/python3
"""Reads a message file the way a mail program's parser would and prints
what it found as JSON: headers, defects and each attachment's name, type and
SHA-256. With a second argument, the attachments are written into that
folder under their names."""
import email
import email.policy
import hashlib
import json
import sys

with open(sys.argv[1], "rb") as f:
    raw = f.read()
message = email.message_from_bytes(raw, policy=email.policy.default)
defects = [type(d).__name__ for d in message.defects]
parts = []
for part in message.walk():
    defects += [type(d).__name__ for d in part.defects]
    if part.is_multipart():
        continue
    payload = part.get_payload(decode=True) or b""
    if len(sys.argv) > 2 and part.get_filename():
        with open(sys.argv[2] + "/" + part.get_filename().replace("/", "_"), "wb") as out:
            out.write(payload)
    parts.append({
        "type": part.get_content_type(),
        "filename": part.get_filename(),
        "disposition": part.get_content_disposition(),
        "sha256": hashlib.sha256(payload).hexdigest(),
        "size": len(payload),
    })
lines = raw.split(b"\r\n")
print(json.dumps({
    "subject": str(message["Subject"]),
    "date": str(message["Date"]),
    "unsent": message["X-Unsent"],
    "mime": message["MIME-Version"],
    "type": message.get_content_type(),
    "keys": list(message.keys()),
    "defects": defects,
    "parts": parts,
    "bare_lf": b"\n" in raw.replace(b"\r\n", b""),
    "longest_line": max(len(l) for l in lines),
}))
