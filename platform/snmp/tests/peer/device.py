#!/usr/bin/python3
"""A writable device subtree for snmpd's pass_persist, used by the tests.

Serves, under the OID given as first argument:
  .3880.<row>  client row status   (SET 4 creates the row, 6 destroys it)
  .3881.<row>  client index        (numbered by the device from 1)
  .3882.<row>  client kind
  .3888.<filter instance>  filter row status (SET 4 creates, 6 destroys)
  .7000.1.1.<i>  a test column of ROWS integers (second argument; -1: none
                 of the test objects)
  .7001.0  a writable text, .7002.0 a writable integer
Every SET is appended to the log file (third argument) as "SET <oid> <value>".

With a catalogue, a data file, a typed log and a control file as further
arguments it also serves the data file's variables under its subtree (see
simdata.py): variables of the numbers the data file names can be written
(and created), @row columns have row-status semantics, @silence stops the
agent for a while after a SET, @refuse refuses SETs, @repeat makes GET-NEXT
answer a variable again.  Every SET of the data
file's numbers is also appended to the typed log as
"<number>[.<instance>] <type> <value>" (octets as hex pairs), refused
ones with " refused" after them.  Lines of the data format written to the
control file add or replace variables before the next request; the file
is removed.
"""
import bisect
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simdata  # noqa: E402

base = sys.argv[1].strip('.')
rows = int(sys.argv[2])
log_path = sys.argv[3]
scripted = len(sys.argv) > 7


def key(oid):
    return tuple(int(a) for a in oid.strip('.').split('.'))


BASE = key(base)
data = {}  # oid tuple -> (type, value)
if rows >= 0:  # -1: a subtree without the test objects
    data[BASE + (7001, 0)] = ('string', 'hello')
    data[BASE + (7002, 0)] = ('integer', '7')
for i in range(1, rows + 1):
    data[BASE + (7000, 1, 1, i)] = ('integer', str(i))
next_client = [1]
ordered = []

PASS_TYPES = {'2': 'integer', '4': 'string', '4x': 'octet', '6': 'objectid', '64': 'ipaddress',
              '65': 'counter', '66': 'gauge', '67': 'timeticks', '70': 'counter64'}
catalogue = None
device = None
if scripted:
    catalogue = simdata.Catalogue(sys.argv[4])
    device = simdata.DataFile(sys.argv[5], catalogue)
    typed_log_path = sys.argv[6]
    control_path = sys.argv[7]


def load_values():
    for k, (tag, value) in device.values.items():
        if k[:len(BASE)] != BASE:
            continue
        if tag == '-':
            data.pop(k, None)
            continue
        typ = PASS_TYPES[tag]
        if typ == 'octet':
            value = ' '.join(value[i:i + 2] for i in range(0, len(value), 2))
        data[k] = (typ, value)


if scripted:
    load_values()


def refresh():
    ordered[:] = sorted(data)


refresh()


def text(k):
    return '.' + '.'.join(str(a) for a in k)


def log(line):
    with open(log_path, 'a') as f:
        f.write(line + '\n')


def number_of(k):
    name = catalogue.name(k) if catalogue else None
    return (int(name.partition('.')[0]), name) if name else (None, None)


pending_silence = [0]


def silence(milliseconds):
    """Stops snmpd (our parent) for MILLISECONDS, once its answer to the
    SET had time to go out."""
    agent = os.getppid()
    try:
        with open(f"/proc/{agent}/comm") as f:
            if not f.read().startswith('snmpd'):
                with open(f"/proc/{agent}/stat") as s:
                    agent = int(s.read().rsplit(')', 1)[1].split()[1])
    except OSError:
        return
    # The flag file tells the tests when the agent has gone silent.
    flag = os.path.join(os.path.dirname(typed_log_path), 'silent')
    subprocess.Popen(['/bin/sh', '-c', f"sleep 0.3; kill -STOP {agent}; touch {flag}; sleep {milliseconds / 1000.0}; "
                      f"rm -f {flag}; kill -CONT {agent}"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)


def scripted_set(k, typ, value):
    number, name = number_of(k)
    if number is None or number not in device.numbers:
        return None
    if number in device.refused:
        typed_log(f"{name} {typ} {value} refused")
        return 'not-writable'
    instance = k[len(catalogue.entries[number][1]):]
    if number in device.rows:
        if typ != 'integer':
            return 'wrong-type'
        if value == '4':
            data[k] = ('integer', '1')
        elif value == '6':
            for member in [number] + device.rows[number]:
                data.pop(catalogue.entries[member][1] + instance, None)
        else:
            return 'wrong-value'
    else:
        data[k] = (typ, value)
    refresh()
    typed_log(f"{name} {typ} {value}")
    if number in device.silence:
        pending_silence[0] = device.silence[number]
    return 'DONE'


def typed_log(line):
    with open(typed_log_path, 'a') as f:
        f.write(line + '\n')


def apply_control():
    if not scripted or not os.path.exists(control_path):
        return
    with open(control_path, encoding='utf-8') as f:
        lines = f.read().splitlines()
    os.remove(control_path)
    device.values.clear()  # only the new lines are loaded over the served values
    for line in lines:
        device.parse(line, catalogue)
    load_values()
    refresh()


def creatable(k):
    if not scripted:
        return False
    number, _ = number_of(k)
    return number is not None and number in device.numbers and k[:len(BASE)] == BASE


def do_set(k, typ, value):
    if scripted:
        if typ == 'octet':
            value = value.replace(' ', '').upper()
        answer = scripted_set(k, typ, value)
        if answer is not None:
            return answer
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


def repeated(k):
    """The @repeat variable a GET-NEXT from K answers again, or None."""
    if not scripted:
        return None
    for r in device.repeats:
        number, _ = number_of(r)
        column = catalogue.entries[number][1]
        if r in data and k[:len(column)] == column and k >= r:
            return r
    return None


def main():
    out = sys.stdout
    for line in iter(sys.stdin.readline, ""):
        cmd = line.strip()
        apply_control()
        if cmd == 'PING':
            out.write('PONG\n')
        elif cmd == 'get':
            k = key(sys.stdin.readline())
            if k in data:
                out.write(f"{text(k)}\n{data[k][0]}\n{data[k][1]}\n")
            elif creatable(k) or (k[:len(BASE)] == BASE and k[len(BASE):len(BASE) + 1] in ((3880,), (3882,), (3888,))):
                # Absent but creatable: snmpd lets a SET through only for an
                # OID the script names; the unknown type reads as absent.
                out.write(f"{text(k)}\nnone\nnone\n")
            else:
                out.write('NONE\n')
        elif cmd == 'getnext':
            k = key(sys.stdin.readline())
            again = repeated(k)
            if again is not None:
                out.write(f"{text(again)}\n{data[again][0]}\n{data[again][1]}\n")
                out.flush()
                continue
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
        if pending_silence[0]:
            silence(pending_silence[0])
            pending_silence[0] = 0


main()
