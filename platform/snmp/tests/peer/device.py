#!/usr/bin/python3
"""A writable device subtree for snmpd's pass_persist, used by the tests.

Serves, under the OID given as first argument:
  .3880.<row>  client row status   (SET 4 creates the row, 6 destroys it)
  .3881.<row>  client index        (numbered by the device from 1)
  .3882.<row>  client kind
  .3888.<filter instance>  filter row status (SET 4 creates, 6 destroys)
  .7000.1.1.<i>  a test column of ROWS integers (second argument)
  .7001.0  a writable text, .7002.0 a writable integer
Every SET is appended to the log file (third argument) as "SET <oid> <value>".
"""
import bisect
import sys

base = sys.argv[1].strip('.')
rows = int(sys.argv[2])
log_path = sys.argv[3]


def key(oid):
    return tuple(int(a) for a in oid.strip('.').split('.'))


BASE = key(base)
data = {}  # oid tuple -> (type, value)
data[BASE + (7001, 0)] = ('string', 'hello')
data[BASE + (7002, 0)] = ('integer', '7')
for i in range(1, rows + 1):
    data[BASE + (7000, 1, 1, i)] = ('integer', str(i))
next_client = [1]
ordered = []


def refresh():
    ordered[:] = sorted(data)


refresh()


def text(k):
    return '.' + '.'.join(str(a) for a in k)


def log(line):
    with open(log_path, 'a') as f:
        f.write(line + '\n')


def do_set(k, typ, value):
    rel = k[len(BASE):]
    if k[:len(BASE)] != BASE or not rel:
        return 'not-writable'
    if rel[0] in (3880, 3882, 3888, 7002) and typ != 'integer':
        return 'wrong-type'
    if rel[0] == 7001 and typ != 'string':
        return 'wrong-type'
    if rel[0] == 3880:
        row = rel[1:]
        if value == '4':
            data[k] = ('integer', '1')
            data[BASE + (3881,) + row] = ('integer', str(next_client[0]))
            next_client[0] += 1
        elif value == '6':
            data.pop(k, None)
            data.pop(BASE + (3881,) + row, None)
            data.pop(BASE + (3882,) + row, None)
        else:
            return 'wrong-value'
    elif rel[0] == 3888:
        if value == '4':
            data[k] = ('integer', '1')
        elif value == '6':
            data.pop(k, None)
        else:
            return 'wrong-value'
    elif rel[0] in (3882, 7001, 7002):
        data[k] = (typ, value)
    else:
        return 'not-writable'
    refresh()
    log(f"SET {text(rel)} {value}")
    return 'DONE'


def main():
    out = sys.stdout
    for line in iter(sys.stdin.readline, ""):
        cmd = line.strip()
        if cmd == 'PING':
            out.write('PONG\n')
        elif cmd == 'get':
            k = key(sys.stdin.readline())
            if k in data:
                out.write(f"{text(k)}\n{data[k][0]}\n{data[k][1]}\n")
            elif k[:len(BASE)] == BASE and k[len(BASE):len(BASE) + 1] in ((3880,), (3882,), (3888,)):
                # Absent but creatable: snmpd lets a SET through only for an
                # OID the script names; the unknown type reads as absent.
                out.write(f"{text(k)}\nnone\nnone\n")
            else:
                out.write('NONE\n')
        elif cmd == 'getnext':
            k = key(sys.stdin.readline())
            at = bisect.bisect_right(ordered, k)
            after = ordered[at:at + 1]
            if after:
                o = after[0]
                out.write(f"{text(o)}\n{data[o][0]}\n{data[o][1]}\n")
            else:
                out.write('NONE\n')
        elif cmd == 'set':
            k = key(sys.stdin.readline())
            typ, _, value = sys.stdin.readline().strip().partition(' ')
            value = value.strip('"')
            out.write(do_set(k, typ, value) + '\n')
        out.flush()


main()
