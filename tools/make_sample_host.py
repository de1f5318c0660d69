#!/usr/bin/env python3
"""Lays out a sample VARN installation with the Drevmoor module installed in it.

DIR/varn/ gets PLAYER.DAT (a handful of players), INFO.1 (local mode, record 0),
VARN.EXE, LOGNOW.TXT and MARRAGE.DAT; DIR/module/ gets drevmoor, drevedit and
DREVMOOR.DAT. Also imported by the whole-program tests, which use the helpers below
to write players, node files and configurations with chosen values:

    build(dir, drevmoor=None, drevedit=None)  -> Sample (root, varn, module, drevmoor, drevedit)
    player_record(**fields) -> bytes           one 236-byte PLAYER.DAT record
    decode_player(bytes) -> dict               the fields of one record (plus "raw")
    write_player(varn_dir, index, **fields)    record `index` of PLAYER.DAT; fields default
                                               to SAMPLE_PLAYERS[index] (or a level-1 player)
    read_player(varn_dir, index) -> dict
    write_info(varn_dir, node=1, record=0, fairy=False, minutes=60, port=0, ...)
    read_info(varn_dir, node=1) -> list of lines
    write_config(module_dir, varn_path, igm_path, sysop_varn_name=..., bbs_name=..., max_visits=3)
    stored_directory(path) -> str              a directory as INSTALL writes it into DREVMOOR.DAT
    write_marriage(varn_dir, file_name, record)  MARRAGE.DAT / MARBARD.DAT
    write_dos_lines(path, lines)               a text file of CR LF lines (cp437)
    news_header() -> list of lines             the first two lines of LOGNOW.TXT
    igm_record(**fields) -> bytes             one 100-byte DREVPLAY.DAT record (all else 0)
    write_igm_players(module_dir, records, name="DREVPLAY.DAT")  records: dicts of fields
                                               (a "raw" entry is the base the fields change)
    read_igm_players(module_dir, name="DREVPLAY.DAT") -> list of dicts (100-byte records)
    day_bytes(year, month, day) -> bytes       DREVTIME.DAT's six bytes for a day
    write_day(module_dir, year, month, day)    DREVTIME.DAT holding that day

Field names are those of the player record (Name, Real_Name, Hit_Points, ..., Player_Kills);
unknown field names are an error. Directories are given with or without a trailing "/".
"""

import argparse
import os
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PROJECT_ROOT = os.path.dirname(HERE)
DEFAULT_DIR = os.path.join(PROJECT_ROOT, "build", "sample")

PLAYER_SIZE = 236
IGM_SIZE = 100

# (offset, kind, capacity): kind is "text", "i8", "u8", "i16", "i32".
PLAYER_FIELDS = {
    "Name": (0, "text", 20),
    "Real_Name": (21, "text", 50),
    "Hit_Points": (72, "i16", 0),
    "Hit_Max": (78, "i16", 0),
    "Weapon_Num": (80, "i16", 0),
    "Weapon_Name": (82, "text", 22),
    "Forest_Fights": (105, "i16", 0),
    "Player_Fights": (107, "i16", 0),
    "Gold": (109, "i32", 0),
    "Bank": (113, "i32", 0),
    "Defense": (117, "i16", 0),
    "Strength": (119, "i16", 0),
    "Charm": (121, "i16", 0),
    "Level": (127, "i16", 0),
    "Armour_Name": (131, "text", 20),
    "Armour_Num": (152, "i16", 0),
    "Dead": (154, "u8", 0),
    "Gems": (156, "i16", 0),
    "Experience": (158, "i32", 0),
    "Sex": (162, "u8", 0),
    "Lays": (166, "i16", 0),
    "On_Now": (170, "u8", 0),
    "Skill_Class": (179, "u8", 0),
    "Horse": (180, "i16", 0),
    "Kids": (210, "i16", 0),
    "Games_Won": (212, "i16", 0),
    "Skill_Death_Knight": (214, "i8", 0),
    "Skill_Mystical": (215, "i8", 0),
    "Skill_Thieving": (216, "i8", 0),
    "Uses_Death_Knight": (217, "i8", 0),
    "Uses_Mystical": (218, "i8", 0),
    "Uses_Thieving": (219, "i8", 0),
    "Married_To": (221, "i16", 0),
    "Player_Kills": (227, "i16", 0),
}

IGM_FIELDS = {
    "Real_Name": (0, "text", 50),
    "Varn_Name": (51, "text", 20),
    "Player_Num": (72, "u8", 0),
    "Visits_Today": (73, "u8", 0),
    "HitMax_Today": (74, "i16", 0),
    "Strength_Today": (76, "i16", 0),
    "Defense_Today": (78, "i16", 0),
    "Charm_Today": (80, "i16", 0),
    "Forest_Today": (82, "i16", 0),
    "Gems_Today": (84, "i16", 0),
    "Adoptions_Today": (87, "u8", 0),
    "Gold_Today": (88, "i32", 0),
    "Exp_Today": (92, "i32", 0),
    "Fairy_Rescue_Today": (96, "u8", 0),
    "Angel_Rescue_Today": (97, "u8", 0),
    "Killed_Today": (98, "u8", 0),
    "Fairy_Granted_Today": (99, "u8", 0),
}

FORMATS = {"i8": "<b", "u8": "<B", "i16": "<h", "i32": "<i"}  # struct formats of the number kinds
DAY_FORMAT = "<HHH"  # DREVTIME.DAT: year, month, day

# A level-1 newcomer: the base of every record; the sample players change some fields.
BASE_PLAYER = {
    "Name": "Newcomer", "Real_Name": "New Caller", "Hit_Points": 20, "Hit_Max": 20,
    "Weapon_Num": 1, "Weapon_Name": "Stick", "Forest_Fights": 20, "Player_Fights": 3,
    "Gold": 100, "Bank": 0, "Defense": 1, "Strength": 10, "Charm": 1, "Level": 1,
    "Armour_Name": "Coat", "Armour_Num": 1, "Dead": 0, "Gems": 0, "Experience": 1,
    "Sex": 0, "Lays": 0, "On_Now": 0, "Skill_Class": 1, "Horse": 0, "Kids": 0,
    "Games_Won": 0, "Skill_Death_Knight": 0, "Skill_Mystical": 0, "Skill_Thieving": 0,
    "Uses_Death_Knight": 0, "Uses_Mystical": 0, "Uses_Thieving": 0, "Married_To": -1,
    "Player_Kills": 0,
}

# Record 0 is the visitor of INFO.1; he is married to VARN's barmaid (MARRAGE.DAT holds 0).
SAMPLE_PLAYERS = [
    dict(BASE_PLAYER, Name="Aldric", Real_Name="Tomas Brenner", Level=4, Experience=2350,
         Hit_Points=71, Hit_Max=78, Weapon_Num=4, Weapon_Name="Axe", Armour_Num=4,
         Armour_Name="Leather Vest", Strength=48, Defense=22, Charm=9, Gold=1850,
         Bank=12000, Gems=4, Forest_Fights=15, Player_Fights=3, Skill_Class=1,
         Skill_Death_Knight=12, Uses_Death_Knight=2, Kids=1, Lays=3, Player_Kills=1),
    dict(BASE_PLAYER, Name="Brisa", Real_Name="Helga Marsh", Sex=5, Level=1,
         Skill_Class=2, Skill_Mystical=1, Uses_Mystical=1, Charm=3),
    dict(BASE_PLAYER, Name="Corvin", Real_Name="Piet Oldham", Level=5, Experience=5600,
         Hit_Points=120, Hit_Max=120, Weapon_Num=5, Weapon_Name="Broad Sword",
         Armour_Num=5, Armour_Name="Bronze Armour", Strength=66, Defense=31, Charm=14,
         Gold=4200, Bank=30500, Gems=7, Skill_Class=3, Skill_Thieving=9, Uses_Thieving=3,
         Player_Kills=2),
    dict(BASE_PLAYER, Name="Dagna", Real_Name="Ilse Varga", Sex=5, Level=12,
         Experience=1250000, Hit_Points=1400, Hit_Max=1450, Weapon_Num=11,
         Weapon_Name="Lightning Blade", Armour_Num=10, Armour_Name="Mithril Plate",
         Strength=820, Defense=640, Charm=88, Gold=250000, Bank=3400000, Gems=61,
         Skill_Class=2, Skill_Mystical=40, Uses_Mystical=6, Horse=1, Kids=3, Lays=27,
         Player_Kills=19, Games_Won=1),
    dict(BASE_PLAYER, Name="Egil", Real_Name="Olaf Dunmore", Level=8, Experience=180000,
         Hit_Points=560, Hit_Max=600, Weapon_Num=8, Weapon_Name="Long Sword",
         Armour_Num=8, Armour_Name="Chain Mail", Strength=310, Defense=220, Charm=30,
         Gold=40000, Bank=120000, Gems=20, Skill_Class=1, Skill_Death_Knight=25,
         Uses_Death_Knight=1),
]

SYSOP_REAL_NAME = "MORGAN STILES"
SYSOP_VARN_NAME = "Gatekeeper"   # matches no sample player
BBS_NAME = "SAMPLE HOLLOW BBS"   # not the test board
MAX_VISITS = 3
MARKER = ".drev-sample"


def _dir(path):
    return path if path.endswith("/") else path + "/"


def _put(buf, fields, name, value):
    if name not in fields:
        raise KeyError("unknown field: " + name)
    offset, kind, capacity = fields[name]
    if kind == "text":
        data = value.encode("cp437") if isinstance(value, str) else bytes(value)
        data = data[:capacity]
        buf[offset] = len(data)
        buf[offset + 1:offset + 1 + capacity] = data + b"\0" * (capacity - len(data))
    else:
        if isinstance(value, bool):
            value = int(value)
        struct.pack_into(FORMATS[kind], buf, offset, value)


def _get(buf, fields, name):
    offset, kind, capacity = fields[name]
    if kind == "text":
        n = min(buf[offset], capacity)
        return bytes(buf[offset + 1:offset + 1 + n]).decode("cp437")
    return struct.unpack_from(FORMATS[kind], buf, offset)[0]


def player_record(base=None, **fields):
    """One PLAYER.DAT record: BASE_PLAYER (or `base`) with the given fields changed."""
    values = dict(BASE_PLAYER if base is None else base)
    values.update(fields)
    buf = bytearray(PLAYER_SIZE)
    for name, value in values.items():
        _put(buf, PLAYER_FIELDS, name, value)
    return bytes(buf)


def decode_player(raw):
    out = {name: _get(raw, PLAYER_FIELDS, name) for name in PLAYER_FIELDS}
    out["raw"] = bytes(raw)
    return out


def write_player(varn_dir, index, **fields):
    """Writes record `index` of PLAYER.DAT (the file grows with level-1 players as needed)."""
    path = os.path.join(varn_dir, "PLAYER.DAT")
    data = bytearray()
    if os.path.exists(path):
        with open(path, "rb") as f:
            data = bytearray(f.read())
    while len(data) < PLAYER_SIZE * (index + 1):
        data += player_record()
    base = SAMPLE_PLAYERS[index] if index < len(SAMPLE_PLAYERS) else BASE_PLAYER
    data[PLAYER_SIZE * index:PLAYER_SIZE * (index + 1)] = player_record(base, **fields)
    with open(path, "wb") as f:
        f.write(data)


def read_player(varn_dir, index):
    with open(os.path.join(varn_dir, "PLAYER.DAT"), "rb") as f:
        f.seek(PLAYER_SIZE * index)
        raw = f.read(PLAYER_SIZE)
    if len(raw) != PLAYER_SIZE:
        raise ValueError("PLAYER.DAT has no record %d" % index)
    return decode_player(raw)


def write_dos_lines(path, lines):
    """A DOS text file: each line in cp437, ended by CR LF."""
    with open(path, "wb") as f:
        f.write(b"".join(line.encode("cp437") + b"\r\n" for line in lines))


def info_lines(record=0, fairy=False, minutes=60, port=0, user_name=None, first_name=None,
               last_name=None, rip=False, clean=True, speed=38400):
    if user_name is None:
        user_name = SAMPLE_PLAYERS[record]["Real_Name"] if record < len(SAMPLE_PLAYERS) else "New Caller"
    parts = user_name.split(" ", 1)
    return [
        str(record),
        "0",
        "RIP " + ("YES" if rip else "NO"),
        "FAIRY " + ("YES" if fairy else "NO"),
        str(minutes),
        user_name,
        parts[0] if first_name is None else first_name,
        (parts[1] if len(parts) > 1 else "") if last_name is None else last_name,
        str(port),
        "0",
        str(speed),
        "ANSI",
        "",
        "CLEAN MODE " + ("ON" if clean else "OFF"),
    ]


def write_info(varn_dir, node=1, record=0, fairy=False, minutes=60, port=0, **more):
    """VARN's INFO.<node> for the player of PLAYER.DAT record `record`."""
    write_dos_lines(os.path.join(varn_dir, "INFO.%d" % node),
                     info_lines(record, fairy, minutes, port, **more))


def read_info(varn_dir, node=1):
    with open(os.path.join(varn_dir, "INFO.%d" % node), "rb") as f:
        return f.read().decode("cp437").split("\r\n")[:-1]


def stored_directory(path):
    """A directory as INSTALL writes it: a Linux one as given with its "/", a DOS one (a drive
    letter first) upper-cased with backslashes only and its backslash."""
    if len(path) >= 2 and path[1] == ":" and path[0].isalpha():
        dos = path.replace("/", "\\").upper()
        if len(dos) > 2 and dos[2] != "\\":
            dos = dos[:2] + "\\" + dos[2:]
        return dos if dos.endswith(("\\", ":")) else dos + "\\"
    return _dir(path)


def write_config(module_dir, varn_path, igm_path, sysop_real_name=SYSOP_REAL_NAME,
                 sysop_varn_name=SYSOP_VARN_NAME, bbs_name=BBS_NAME, max_visits=MAX_VISITS):
    """DREVMOOR.DAT as the install writes it: the directories in the form it stores them,
    the real name and the board's name upper-cased."""
    write_dos_lines(os.path.join(module_dir, "DREVMOOR.DAT"), [
        stored_directory(varn_path), stored_directory(igm_path), sysop_real_name.upper(),
        sysop_varn_name, bbs_name.upper(), str(max_visits)])


def write_marriage(varn_dir, file_name, record):
    """MARRAGE.DAT (the barmaid's husband) or MARBARD.DAT (the bard's wife): a record number."""
    write_dos_lines(os.path.join(varn_dir, file_name), [str(record)])


def news_header():
    return ["`2  The Daily Happenings....", "`0" + "-=" * 36 + "-"]


def igm_record(raw=None, **fields):
    """One DREVPLAY.DAT record: the given fields over `raw` (or 100 zero bytes)."""
    buf = bytearray(raw if raw is not None else bytes(IGM_SIZE))
    for name, value in fields.items():
        _put(buf, IGM_FIELDS, name, value)
    return bytes(buf)


def write_igm_players(module_dir, records, name="DREVPLAY.DAT"):
    with open(os.path.join(module_dir, name), "wb") as f:
        f.write(b"".join(igm_record(**r) for r in records))


def day_bytes(year, month, day):
    return struct.pack(DAY_FORMAT, year, month, day)


def write_day(module_dir, year, month, day):
    with open(os.path.join(module_dir, "DREVTIME.DAT"), "wb") as f:
        f.write(day_bytes(year, month, day))


def read_igm_players(module_dir, name="DREVPLAY.DAT"):
    with open(os.path.join(module_dir, name), "rb") as f:
        data = f.read()
    out = []
    for i in range(len(data) // IGM_SIZE):
        raw = data[i * IGM_SIZE:(i + 1) * IGM_SIZE]
        rec = {n: _get(raw, IGM_FIELDS, n) for n in IGM_FIELDS}
        rec["raw"] = raw
        out.append(rec)
    return out


class Sample:
    """Paths of a laid-out installation; varn and module end in "/"."""

    def __init__(self, root, drevmoor, drevedit):
        self.root = root
        self.varn = _dir(os.path.join(root, "varn"))
        self.module = _dir(os.path.join(root, "module"))
        self.drevmoor = drevmoor
        self.drevedit = drevedit

    def door_argv(self, node=1):
        return [self.drevmoor, "/N%d" % node, "/G" + self.varn]


def _default_exe(name):
    env = os.environ.get(name.upper())
    if env:
        return env
    path = os.path.join(PROJECT_ROOT, "build", name)
    return path if os.path.exists(path) else None


def build(directory=None, drevmoor=None, drevedit=None, max_visits=MAX_VISITS,
          bbs_name=BBS_NAME, sysop_varn_name=SYSOP_VARN_NAME):
    """Lays out a fresh installation in `directory` and returns a Sample. The directory must be
    empty, missing, or an earlier sample installation (which is replaced).

    The programs default to $DREVMOOR / $DREVEDIT, else build/drevmoor and build/drevedit of
    this project; a program that is not there is left out."""
    root = os.path.realpath(directory or DEFAULT_DIR)
    marker = os.path.join(root, MARKER)
    if os.path.isdir(root) and os.listdir(root):
        # Only a directory this tool laid out is emptied; anything else is left alone.
        if not os.path.exists(marker):
            raise FileExistsError("%s is not empty and is no sample installation" % root)
        shutil.rmtree(root)
    varn = os.path.join(root, "varn")
    module = os.path.join(root, "module")
    os.makedirs(varn)
    os.makedirs(module)
    with open(marker, "w") as f:
        f.write("laid out by tools/make_sample_host.py\n")

    with open(os.path.join(varn, "PLAYER.DAT"), "wb") as f:
        f.write(b"".join(player_record(p) for p in SAMPLE_PLAYERS))
    write_marriage(varn, "MARRAGE.DAT", 0)
    write_info(varn, node=1, record=0)
    with open(os.path.join(varn, "VARN.EXE"), "wb") as f:
        f.write(b"MZ" + bytes(62) + b"sample host game placeholder\r\n")
    write_dos_lines(os.path.join(varn, "LOGNOW.TXT"), news_header())

    copies = {}
    for name, given in (("drevmoor", drevmoor), ("drevedit", drevedit)):
        source = given or _default_exe(name)
        if given and not os.path.exists(given):
            raise FileNotFoundError(given)
        if source and os.path.exists(source):
            target = os.path.join(module, name)
            shutil.copy2(source, target)
            copies[name] = target
        else:
            copies[name] = None
    write_config(module, varn, module, sysop_varn_name=sysop_varn_name, bbs_name=bbs_name,
                 max_visits=max_visits)
    return Sample(root, copies["drevmoor"], copies["drevedit"])


def main(argv=None):
    parser = argparse.ArgumentParser(description="Lay out a sample VARN installation with DREVMOOR.")
    parser.add_argument("dir", nargs="?", default=DEFAULT_DIR,
                        help="where to lay it out (an earlier sample there is replaced); default build/sample")
    parser.add_argument("--drevmoor", help="the drevmoor program to copy (default build/drevmoor)")
    parser.add_argument("--drevedit", help="the drevedit program to copy (default build/drevedit)")
    args = parser.parse_args(argv)
    try:
        sample = build(args.dir, drevmoor=args.drevmoor, drevedit=args.drevedit)
    except OSError as e:
        print("make_sample_host: %s" % e, file=sys.stderr)
        return 1
    print("VARN directory:   " + sample.varn)
    print("module directory: " + sample.module)
    if sample.drevmoor:
        print("visit:            %s /N1 /G%s" % (sample.drevmoor, sample.varn))
    else:
        print("(no drevmoor program found; build first or give --drevmoor)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
