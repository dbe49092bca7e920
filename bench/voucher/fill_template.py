#!/usr/bin/env python3
"""Writes the voucher template as the voucher window fills it before a preview: the goods list
(lines separated by "|") into Memo12 and the validity line into Memo9."""
import re
import sys

source, target, goods, validity = sys.argv[1:5]
text = open(source, encoding="utf-8").read()
lines = "&#13;&#10;".join(goods.split("|"))
text = re.sub(r'(<TbwkMemoView Name="Memo12"[^>]*Text=")[^"]*"',
              lambda m: m.group(1) + lines + '"', text)
text = re.sub(r'(<TbwkMemoView Name="Memo9"[^>]*Text=")[^"]*"',
              lambda m: m.group(1) + "有效期：" + validity + '"', text)
open(target, "w", encoding="utf-8").write(text)
