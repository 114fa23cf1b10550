#!/usr/bin/python3
# Prints an XLSX workbook as JSON, as openpyxl reads it: the sheets in order, each with its used cells
# ({"A1": {"value": ..., "bold": true, "fill": "FFFCE4D6"}}) and its column widths.
#   read_workbook.py <file.xlsx>
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for sheet in book.worksheets:
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            fill = cell.fill.fgColor.rgb if cell.fill is not None and cell.fill.fill_type == "solid" else None
            cells[cell.coordinate] = {"value": cell.value, "bold": bool(cell.font.b), "fill": fill}
    widths = {key: dimension.width for key, dimension in sheet.column_dimensions.items() if dimension.customWidth}
    sheets.append({"name": sheet.title, "cells": cells, "widths": widths, "maxRow": sheet.max_row})
print(json.dumps(sheets))
