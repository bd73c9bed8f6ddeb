#!/usr/bin/env python3
"""Expands the catalogue source into the installed MIB catalogue.

Usage: gen_catalog.py SOURCE OUTPUT

Output lines: "<number> <module> <S|C|N> <OID> <name>", plus one
"module <number>" line per module so that empty modules can be registered.
"""
import sys


def fail(lineno, message):
    sys.exit(f"catalogue source line {lineno}: {message}")


def parse_oid(text, lineno):
    arcs = text.strip('.').split('.')
    if not arcs or not all(a.isdigit() for a in arcs):
        fail(lineno, f"not an OID: {text}")
    return '.'.join(str(int(a)) for a in arcs)


def main(source, output):
    entries = {}   # number -> (module, kind, oid, name)
    modules = []
    checks = []
    module = None
    next_number = None
    private = None
    with open(source, encoding='utf-8') as f:
        for lineno, raw in enumerate(f, 1):
            line = raw.split('#', 1)[0].split()
            if not line:
                continue
            word, args = line[0], line[1:]
            if word == 'module':
                module = int(args[0])
                next_number = int(args[1]) if len(args) > 1 else None
                if module in modules:
                    fail(lineno, f"module {module} twice")
                modules.append(module)
            elif word in ('scalars', 'scalar', 'table', 'notification'):
                if next_number is None:
                    fail(lineno, "objects outside a numbered module")
                parent = parse_oid(args[0], lineno)
                kind = {'table': 'C', 'notification': 'N'}.get(word, 'S')
                if word in ('scalar', 'notification'):
                    leaves = [(parent, args[1])]
                else:
                    leaves = [(f"{parent}.{i}", name) for i, name in enumerate(args[1:], 1)]
                for oid, name in leaves:
                    if next_number in entries:
                        fail(lineno, f"number {next_number} twice")
                    entries[next_number] = (module, kind, oid, name)
                    next_number += 1
            elif word == 'check':
                checks.append((lineno, int(args[0]), parse_oid(args[1], lineno)))
            elif word == 'private':
                private = parse_oid(args[0], lineno)
            elif word == 'place':
                if private is None:
                    fail(lineno, "place before private")
                number, owner, kind, name = int(args[0]), int(args[1]), args[2], args[3]
                if owner not in modules or kind not in ('S', 'C', 'N'):
                    fail(lineno, "unknown module or kind")
                if number in entries:
                    fail(lineno, f"number {number} twice")
                entries[number] = (owner, kind, f"{private}.{number}", name)
            else:
                fail(lineno, f"unknown keyword {word}")
    for lineno, number, oid in checks:
        if number not in entries or entries[number][2] != oid:
            got = entries.get(number, (None, None, 'nothing'))[2]
            fail(lineno, f"number {number} gives {got}, expected {oid}")
    oids = {}
    for number, (_, _, oid, _) in entries.items():
        if oid in oids:
            sys.exit(f"OID {oid} given to {oids[oid]} and {number}")
        oids[oid] = number
    with open(output, 'w', encoding='utf-8') as out:
        out.write("# MIB catalogue: number module kind OID name.  Generated; the numbers under\n"
                  f"# {private} are local and may be changed here without rebuilding.\n")
        for m in modules:
            out.write(f"module {m}\n")
        for number in sorted(entries):
            m, kind, oid, name = entries[number]
            out.write(f"{number} {m} {kind} {oid} {name}\n")


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
