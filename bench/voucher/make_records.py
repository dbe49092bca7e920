#!/usr/bin/env python3
"""Writes the voucher records the voucher tool would create: table danwei of an SQLite file with
N numbered vouchers (单位名称 = prefix + serial) and the sample voucher last."""
import sqlite3
import sys

path, count = sys.argv[1], int(sys.argv[2])
db = sqlite3.connect(path)
db.execute('create table danwei ("单位名称" varchar(50), "姓名" varchar(50))')
db.executemany('insert into danwei values (?, ?)',
               ((f"A{n:04d}", "") for n in range(1, count + 1)))
db.execute('insert into danwei values (?, ?)', ("A0000", "(样票)"))
db.commit()
