#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into tests/fuzz/corpus/<target>/.

A handful of meaningful inputs per target: texts of the module's own screens and of the
colour tests, the node file and configuration that the sample installation lays out (and
the short, long and odd forms the unit tests read), and records of the sample players.
Run it again after a format changes; libFuzzer finds the rest from these.
"""

import os
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "tools"))
import make_sample_host as sample  # noqa: E402

CORPUS = os.path.join(HERE, "corpus")

# Door target: the first byte is bit 0 colour codes, 1 local, 2 UTF-8, 3 status line,
# bits 4-5 the operation (text, line, centred, twice).
CODES, LOCAL, UTF8, STATUS = 1, 2, 4, 8
TEXT, LINE, CENTRED, TWICE = 0x00, 0x10, 0x20, 0x30
COLOUR_DOOR = {
    "notice-line": (CODES | LINE, b"  `@NOTICE:  `%Detected change in incoming player's `@VARN `!Name."),
    "centred-title": (CODES | CENTRED, b"`%The Drevmoor Castle"),
    "every-code": (CODES | TEXT, b"`1`2`3`4`5`6`7`8`9`0`!`@`#`$`%`B`b`q``!`"),
    "tilde-commands": (CODES | TWICE, b"~C0B~X05~Y12hello~Z~W~B4~F9~c1Ex~C9E~Qabc~XqqZ~"),
    "cursor-signs": (TEXT, b"~Y07~X-5a~X+9b~Y-1c~X99~Y99end"),
    "local-utf8-glyphs": (CODES | LOCAL | UTF8 | LINE, b"\xc9\xcd\xcd\xbb `$gold \xfa\xfe\xff"),
    "local-status-line": (CODES | LOCAL | STATUS | TWICE, b"~Y30~W`!cleared under the status line~Y25x"),
    "codes-off": (TEXT, b"`!shown as typed `B~C0Bbut tildes work"),
    "control-bytes": (CODES | LINE, b"bell\x07 esc\x1b[2J cr\r lf\n del\x7f nul\x00 `!end"),
    "long-codes": (CODES | TEXT, b"`!" * 140),
    "codes-in-arguments": (CODES | TWICE, b"~Y03~X`1ab~F`%x`~F9ab`Bcd`qe~F1fg"),
    "cut-inside-command": (CODES | LINE, b"a" * 253 + b"`!b"),
}

# Local target: flags (bit 0 colour codes, 1 UTF-8, bits 2-3 text, line, centred, at),
# Print_At's column and row (also Repeat_Char's count), then the text.
L_CODES, L_UTF8 = 1, 2
L_TEXT, L_LINE, L_CENTRED, L_AT = 0x0, 0x4, 0x8, 0xC
COLOUR_LOCAL = {
    "record-screen-field": (L_CODES | L_AT, 5, 3, b"`!Real Name: `%Helga Marsh"),
    "centred-title": (L_CODES | L_CENTRED, 0, 0, b"`%DREVEDIT `0Player Database Editor"),
    "wide-line": (L_CODES | L_LINE, 80, 1, b"`@" + b"=" * 90 + b"~X79ab"),
    "glyphs-utf8": (L_CODES | L_UTF8 | L_TEXT, 10, 10, b"\xb3\xc4\xda\xbf `$\xf8\xfb"),
    "blink-pair": (L_CODES | L_TEXT, 1, 1, b"~C9Eblink ~C1Enormal ~W~Zclear"),
    "off-screen-at": (L_AT, 255, 255, b"`!codes off ~Y00~X00"),
    "control-bytes": (L_CODES | L_LINE, 1, 1, b"bell\x07 esc\x1b[2J del\x7f nul\x00 `!end"),
    "codes-in-arguments": (L_CODES | L_LINE, 1, 1, b"~Y03~X`1ab~F`%x`~F9ab`Bcd`qe~F1fg"),
}


def info(lines, end=b"\r\n"):
    return b"".join(line.encode("cp437") + end for line in lines)


NODE_FILE = {
    "sample-info-1": info(sample.info_lines(record=0)),
    "fairy-remote": info(sample.info_lines(record=3, fairy=True, minutes=45, port=2, rip=True, clean=False)),
    "nine-lines": info(["17", "AB", "RIP yes", "FAIRY YES", "45", "Zeke Tester", "Zeke", "Tester", "0"]),
    "sixteen-lines": info(["3", "ABCD", "RIP NO", "FAIRY NO", "120", "Ann Other",
                           "Annabelle-Josephine-Mary", "Other", "2", "123456", "38400",
                           "123456789", "  kept as it was, blanks and all  ", "clean mode off",
                           "LINE 15", "LINE 16"]),
    "not-numbers": info(["x12", "", "", "fairyes", " 99 ", "A" * 60, "", "", "-3",
                         "99999999999", "+2400", "", "", ""]),
    "lf-and-ctrl-z": b"300\nZZ\nRIP YES\rFAIRY no\n\n" + b"N" * 300 + b"\n\x1alost after the end\n",
}

CONFIG = {
    "sample-drevmoor-dat": info(["/BOARD/VARN/", "/BOARD/MODULE/", "MORGAN STILES",
                                 "Gatekeeper", "SAMPLE HOLLOW BBS", "3"]),
    "dos-paths-test-board": info(["C:\\VARN\\", "C:\\VARN\\DREVMOOR\\", "SYSOP",
                                  "`!Gate`%keeper", "Castle Brenhal", "12"]),
    "short-file": info(["C:\\VARN\\", "C:\\VARN\\DREVMOOR\\"]),
    "numbers": info(["", "", "", "", "", "300"]) + b"+7\r\n-1\r\n",
    "long-lines-lf": b"\n".join([b"P" * 120, b"Q" * 120, b"R" * 60, b"S" * 30, b"T" * 60, b"0010"]),
    # Saved by an editor of another system: byte-order marks and blanks before the first line,
    # blanks around the others.
    "byte-order-mark-twice": b"\xef\xbb\xbf\xef\xbb\xbf",
    "saved-by-hand": b"\xef\xbb\xbf " + info([" C:\\VARN\\ ", "\tC:\\VARN\\DREVMOOR\\", " SYSOP", "Gatekeeper ",
                                              " SAMPLE HOLLOW BBS\t", " 3 "]),
}


def players(n):
    return [sample.player_record(p) for p in sample.SAMPLE_PLAYERS[:n]]


helga = sample.igm_record(Real_Name="Helga Marsh", Varn_Name="Brisa", Player_Num=1, Visits_Today=1,
                          Fairy_Rescue_Today=1)
tomas = sample.igm_record(Real_Name="Tomas Brenner", Varn_Name="Aldric", Player_Num=0, Visits_Today=3,
                          HitMax_Today=-12, Strength_Today=5, Gold_Today=250000, Exp_Today=-1,
                          Adoptions_Today=2, Killed_Today=1, Fairy_Granted_Today=1)
odd = bytearray(helga)
odd[0] = 200        # a length beyond the room of the real name
odd[86] = 0x5A      # the reserved byte
odd[96] = 0x02      # a flag stored as another non-zero byte
odd[60:72] = b"tail-bytes!!"
IGM_RECORD = {
    "helga-then-tomas": helga + tomas,
    "tomas-then-helga-long-names": tomas + helga + bytes([60]) + b"N" * 60 + b"V" * 30,
    "odd-bytes-cleared": bytes(odd) + bytes(100),
    "golden-drevplay": open(os.path.join(HERE, "..", "e2e", "golden", "angel", "1-angel-rescue",
                                         "DREVPLAY.DAT"), "rb").read()[:100] + tomas,
}

aldric, brisa, corvin, dagna, egil = players(5)
unknown = bytearray(aldric)
unknown[74:78] = b"\xde\xad\xbe\xef"  # bytes the module does not interpret
unknown[182:210] = bytes(range(1, 29))
unknown[0] = 255                       # a name length beyond its room
VARN_RECORD = {
    "aldric-then-brisa": aldric + brisa,
    "dagna-then-corvin": dagna + corvin,
    "unknown-bytes-then-egil": bytes(unknown) + egil,
    "negative-skills": sample.player_record(Skill_Death_Knight=-56, Uses_Mystical=-1,
                                            Married_To=-1, Gold=-5, Dead=5, Sex=5) + aldric,
}


def write(target, seeds):
    folder = os.path.join(CORPUS, target)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main():
    write("colour_door", {k: bytes([f]) + t for k, (f, t) in COLOUR_DOOR.items()})
    write("colour_local", {k: bytes([f, c, r]) + t for k, (f, c, r, t) in COLOUR_LOCAL.items()})
    write("node_file", NODE_FILE)
    write("config", CONFIG)
    write("igm_record", IGM_RECORD)
    write("varn_record", VARN_RECORD)
    return 0


if __name__ == "__main__":
    sys.exit(main())
