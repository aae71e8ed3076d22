#!/usr/bin/python3
"""Peer facts from python-stdnum for the number checks.

Reads lines "KIND HEX" (HEX: the input bytes) from the file named as the
first argument, or from stdin, and prints one line of facts per input:

  nip     A B     A: nip.is_valid(digits), B: nip.is_valid(text as given)
  pesel   C V W   C: check digit of digits right (11 digits), V: pesel.is_valid(digits),
                  W: pesel.is_valid(text as given)
  regon   C V     C: text is 9 or 14 ASCII digits with the right last digit,
                  V: regon.is_valid(text as given)
  regon9  V       regon.is_valid of the digits (first nine of 13 or more)
  nrb     M I R F M: mod_97_10 over digits[2:] + "2521" + digits[:2] (more than 5 digits),
                  I: iban.is_valid("PL" + digits), R: iban.is_valid(text as given),
                  F: hex of iban.format("PL" + digits) without "PL" when I, else "-"
  upper   H       hex of the text upper-cased as Windows-1250 by Python
Facts are 0 or 1. Exits 3 when stdnum cannot be imported.
"""
import sys

try:
    from stdnum import iban
    from stdnum.iso7064 import mod_97_10
    from stdnum.pl import nip, pesel, regon
except ImportError as e:
    sys.stderr.write('python3-stdnum is missing: %s\n' % e)
    sys.exit(3)


def digits(text):
    return ''.join(c for c in text if '0' <= c <= '9')


def b(x):
    return '1' if x else '0'


def facts(kind, raw):
    text = raw.decode('latin-1')
    d = digits(text)
    if kind == 'nip':
        return [b(nip.is_valid(d)), b(nip.is_valid(text))]
    if kind == 'pesel':
        c = len(d) == 11 and pesel.calc_check_digit(d[:10]) == d[10]
        return [b(c), b(pesel.is_valid(d)), b(pesel.is_valid(text))]
    if kind == 'regon':
        c = (len(text) in (9, 14) and text == digits(text)
             and regon.calc_check_digit(text[:-1]) == text[-1])
        return [b(c), b(regon.is_valid(text))]
    if kind == 'regon9':
        if len(d) >= 13:
            d = d[:9]
        return [b(len(d) == 9 and regon.is_valid(d))]
    if kind == 'nrb':
        m = len(d) > 5 and mod_97_10.is_valid(d[2:] + '2521' + d[:2])
        i = len(d) == 26 and iban.is_valid('PL' + d)
        f = iban.format('PL' + d)[2:].encode('ascii').hex() if i else '-'
        return [b(m), b(i), b(iban.is_valid(text)), f]
    if kind == 'upper':
        return [raw.decode('cp1250').upper().encode('cp1250').hex() or '-']
    raise SystemExit('unknown kind %r' % kind)


def main():
    source = open(sys.argv[1], 'rb') if len(sys.argv) > 1 else sys.stdin.buffer
    out = []
    for line in source:
        line = line.rstrip(b'\r\n')
        if not line:
            continue
        kind, _, hexed = line.decode('ascii').partition(' ')
        out.append(' '.join(facts(kind, bytes.fromhex(hexed))))
    sys.stdout.write('\n'.join(out) + '\n')


main()
