"""The layout of the JSON files the generators write, so that a change shows as a small diff:
objects one key a line, lists of plain values on one line.
    from jsontext import dumps  (from tools/, or with tools/ on sys.path)
"""
import json


def dumps(v, indent=0):
    """JSON with objects one key a line and lists of plain values on one line."""
    pad = " " * (indent + 1)
    if isinstance(v, dict) and v:
        return "{\n" + ",\n".join(pad + json.dumps(k) + ": " + dumps(x, indent + 1) for k, x in v.items()) + \
            "\n" + " " * indent + "}"
    if isinstance(v, list) and any(isinstance(x, (dict, list)) for x in v):
        return "[\n" + ",\n".join(pad + dumps(x, indent + 1) for x in v) + "\n" + " " * indent + "]"
    return json.dumps(v)
