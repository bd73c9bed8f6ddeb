#!/usr/bin/python3
"""Simulated-device data files, shared by the snmpsim fixtures and the
scripted snmpd peer.

A data file names each variable by its MIB catalogue number, so that the
fixtures and the installed catalogue share one mapping:

  # comment
  <number>[.<instance>]|<tag>|<value>
  @row <status number> [<member number>...]
  @silence <number> <milliseconds>
  @refuse <number>
  @writable <number>...
  @repeat <number>.<instance>

Tags are those of snmpsim's .snmprec files: 2 INTEGER, 4 OCTET STRING
(text), 4x OCTET STRING (hex), 6 OBJECT IDENTIFIER, 64 IpAddress,
65 Counter32, 66 Gauge32, 67 TimeTicks, 70 Counter64.  A scalar named
without instance is its .0 instance.

The @ lines only matter to the scripted peer: @row gives a column
row-status semantics (a SET of 4 creates the row, 6 destroys it with its
members at the same instance); @silence makes the agent stop answering for
that long after a SET of the number; @refuse refuses every SET of it;
@writable lets SETs of numbers without values in the file through;
@repeat makes a GET-NEXT from that variable, or from anything after it in
its column, answer that variable again (a device whose walk does not move
on).  A line whose tag is "-" removes the variable (for the lines given to
a running scripted peer).

Usage:
  simdata.py CATALOGUE DATA OUTPUT.snmprec   writes the snmpsim file
"""
import sys


class Catalogue:
    def __init__(self, path):
        self.entries = {}  # number -> (kind, oid tuple)
        with open(path, encoding='utf-8') as f:
            for line in f:
                fields = line.split('#', 1)[0].split()
                if len(fields) < 4 or fields[0] == 'module':
                    continue
                oid = tuple(int(a) for a in fields[3].strip('.').split('.'))
                self.entries[int(fields[0])] = (fields[2], oid)

    def oid(self, name):
        """OID tuple of "<number>[.<instance>]"."""
        number, _, instance = name.partition('.')
        kind, base = self.entries[int(number)]
        if instance:
            return base + tuple(int(a) for a in instance.split('.'))
        return base + (0,) if kind == 'S' else base

    def name(self, oid):
        """"<number>[.<instance>]" of an OID tuple, or None."""
        best = None
        for number, (kind, base) in self.entries.items():
            if oid[:len(base)] == base and (best is None or len(base) > len(best[1])):
                best = (number, base, kind)
        if best is None:
            return None
        number, base, kind = best
        rest = oid[len(base):]
        if kind == 'S' and rest == (0,):
            rest = ()
        return str(number) + ''.join('.' + str(a) for a in rest)


class DataFile:
    def __init__(self, path, catalogue):
        self.values = {}    # oid tuple -> (tag, value text)
        self.rows = {}      # status number -> [member numbers]
        self.silence = {}   # number -> milliseconds
        self.refused = set()
        self.numbers = set()
        self.repeats = []   # oid tuples a GET-NEXT keeps answering
        with open(path, encoding='utf-8') as f:
            for lineno, raw in enumerate(f, 1):
                self.parse(raw.rstrip('\n'), catalogue, f"{path}:{lineno}")

    def parse(self, line, catalogue, where='-'):
        if not line.strip() or line.lstrip().startswith('#'):
            return
        if line.startswith('@'):
            words = line[1:].split()
            if words[0] == 'row':
                self.rows[int(words[1])] = [int(w) for w in words[2:]]
                self.numbers.update(int(w) for w in words[1:])
            elif words[0] == 'silence':
                self.silence[int(words[1])] = int(words[2])
            elif words[0] == 'refuse':
                self.refused.add(int(words[1]))
                self.numbers.add(int(words[1]))
            elif words[0] == 'writable':
                self.numbers.update(int(w) for w in words[1:])
            elif words[0] == 'repeat':
                self.repeats.append(catalogue.oid(words[1]))
            else:
                sys.exit(f"{where}: unknown directive {words[0]}")
            return
        name, tag, value = line.split('|', 2)
        try:
            oid = catalogue.oid(name)
        except KeyError:
            sys.exit(f"{where}: number {name} is not in the catalogue")
        self.values[oid] = (tag, value)
        self.numbers.add(int(name.partition('.')[0]))


def write_snmprec(data, path):
    with open(path, 'w', encoding='utf-8') as out:
        for oid in sorted(data.values):
            tag, value = data.values[oid]
            if tag == '-':
                continue
            out.write('.'.join(str(a) for a in oid) + f"|{tag}|{value}\n")


if __name__ == '__main__':
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    cat = Catalogue(sys.argv[1])
    write_snmprec(DataFile(sys.argv[2], cat), sys.argv[3])
