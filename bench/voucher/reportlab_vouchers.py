#!/usr/bin/env python3
"""The reference for the voucher benchmark: the same vouchers as the voucher template lays out,
three columns by two rows on landscape Letter pages, written to a PDF with ReportLab. Reads the
records from the SQLite file the benchmark prepares."""
import sqlite3
import sys

from reportlab.lib.pagesizes import landscape, letter
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

DATABASE, OUTPUT, GOODS, VALIDITY = sys.argv[1:5]
PX = 72 / 96  # report pixels to points
MM = 72 / 25.4

pdfmetrics.registerFont(TTFont("Sans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"))
pdfmetrics.registerFont(TTFont("SansBold", "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"))
pdfmetrics.registerFont(TTFont("CJK", "/usr/share/fonts/truetype/arphic/uming.ttc"))

page_width, page_height = landscape(letter)
columns = [0, 89.8 * MM, 179.6 * MM]
band_height = 364.72443142 * PX
left_margin, top_margin = 5 * MM, 10 * MM


def centred(c, font, size, text, left, top, width, height):
    c.setFont(font, size)
    c.drawCentredString(left + width / 2, page_height - (top + height / 2 + size / 3), text)


def voucher(c, x, y, number, holder, goods, validity):
    """One voucher with its top-left corner at (x, y) points from the page's top-left corner."""
    def at(left, top):
        return x + left * PX, y + top * PX

    left, top = at(2.77953, 7)
    c.rect(left, page_height - top - 351.49611913 * PX, 332.59844472 * PX, 351.49611913 * PX)
    left, top = at(2.56691693, 46.47248)
    centred(c, "Sans", 15 * PX, number, left, top, 302.36220472 * PX, 15.11812 * PX)
    left, top = at(272.80334, 44.57483)
    c.setFont("CJK", 24 * PX)
    c.drawString(left, page_height - top - 24 * PX, holder)
    left, top = at(2.56691693, 68.37013)
    centred(c, "CJK", 15 * PX, "只限提以下商品，不调不退不换", left, top, 302.36220472 * PX,
            18.89765 * PX)
    left, top = at(10.12597693, 92.82684)
    for i, line in enumerate(goods):
        centred(c, "CJK", 13 * PX, line, left, top + i * 17 * PX, 283.46456693 * PX, 17 * PX)
    left, top = at(12.01577, 233.66931575)
    c.setFont("CJK", 15 * PX)
    c.drawString(left, page_height - top - 15 * PX, validity)


def main():
    records = sqlite3.connect(DATABASE).execute('select "单位名称", "姓名" from danwei')
    goods = GOODS.split("|")
    validity = "有效期：" + VALIDITY
    c = canvas.Canvas(OUTPUT, pagesize=(page_width, page_height))
    slot = 0
    for number, holder in records:
        if slot == 6:
            c.showPage()
            slot = 0
        column, row = slot // 2, slot % 2
        voucher(c, left_margin + columns[column], top_margin + row * band_height, number,
                holder or "", goods, validity)
        slot += 1
    c.showPage()
    c.save()


main()
