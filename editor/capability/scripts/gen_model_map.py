#!/usr/bin/env python3
"""Builds the installed model map: the editor's own models and the models of
the installed device plug-ins.

Usage: gen_model_map.py MODEL_MAP DEVICE_MODELS PLUGIN_MODELS OUTPUT

MODEL_MAP      schema/model-map.xml, the editor's own models.
DEVICE_MODELS  data/device_models.txt: per device plug-in, the capability
               plug-in, document version and device class of its models.
PLUGIN_MODELS  the device plug-ins' model table (models.txt): rows
               "<sysObjectID> | <model name> | primary" and the model's
               second product id "<sysObjectID>.1 | <model name>".
OUTPUT         the model map with one tle:DeviceInfo per device plug-in model
               added before the root's end tag.

Fails (exit 1) on a malformed line, a device plug-in without a row in
DEVICE_MODELS, or a sysObjectID already in the map.
"""
import re
import sys
from xml.sax.saxutils import escape, quoteattr


def lines(path):
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            text = line.split("#", 1)[0].strip()
            if text:
                yield number, text


def device_models(path):
    table = {}
    for number, text in lines(path):
        words = text.split()
        if len(words) != 4 or not re.fullmatch(r"[0-9]+(\.[0-9]+)*", words[2]):
            sys.exit(f"{path}:{number}: expected '<device plug-in> <capability plug-in> <version> <class>'")
        table[words[0]] = words[1:]
    return table


def plugin_models(path):
    """[(device plug-in, model name, [sysObjectIDs])] in table order."""
    models, plugin = [], None
    for number, text in lines(path):
        words = text.split()
        if words[0] == "plugin":
            if len(words) != 2:
                sys.exit(f"{path}:{number}: malformed plugin line")
            plugin = words[1]
            continue
        cells = [c.strip() for c in text.split("|")]
        if plugin is None or len(cells) not in (2, 3) or not re.fullmatch(r"[0-9]+(\.[0-9]+)+", cells[0]):
            sys.exit(f"{path}:{number}: malformed model row")
        if len(cells) == 3:
            models.append((plugin, cells[1], [cells[0]]))
        elif models and models[-1][0] == plugin and models[-1][1] == cells[1]:
            models[-1][2].append(cells[0])
        else:
            sys.exit(f"{path}:{number}: a second product id without its model")
    return models


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    source, table_path, models_path, target = sys.argv[1:]
    with open(source, encoding="utf-8") as f:
        text = f.read()
    table = device_models(table_path)
    known = set(re.findall(r"<tle:MachineOID[^>]*>\s*([0-9.]+)\s*<", text))
    entries = []
    for plugin, name, oids in plugin_models(models_path):
        if plugin not in table:
            sys.exit(f"{table_path}: no row for the device plug-in {plugin}")
        capability, version, device_class = table[plugin]
        rows = []
        for oid in oids:
            if oid in known:
                sys.exit(f"{models_path}: {oid} is in the model map twice")
            known.add(oid)
            rows.append(f'      <tle:MachineOID tle:version="{version}">{oid}</tle:MachineOID>')
        entries += ["  <tle:DeviceInfo>",
                    f"    <tle:TargetInterpreters name={quoteattr(name)}>",
                    *rows,
                    "    </tle:TargetInterpreters>",
                    f"    <tle:Plugin>{escape(capability)}</tle:Plugin>",
                    f"    <tle:Model>{escape(device_class)}</tle:Model>",
                    "  </tle:DeviceInfo>"]
    end = text.rfind("</")
    if end < 0:
        sys.exit(f"{source}: no root end tag")
    comment = f"  <!-- The models of the installed device plug-ins ({models_path.rsplit('/', 1)[-1]}). -->"
    text = text[:end] + "\n".join([comment, *entries]) + "\n" + text[end:]
    with open(target, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
